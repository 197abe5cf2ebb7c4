"""The bonus level "BonusPortalLevel_1", behind the portal: the inside of a great clock, gold and
ivory on royal blue. Laid out by hand (it does not chain): about 33 seconds of running, rich in
keys, with gaps, spikes, saws and a turret, ending at the glowing exit (PortalOut), which leads
back to level 1. Writes scenes/BonusPortalLevel_1.json."""

from content.pieces import *  # noqa: F401,F403
from content import pieces as P

GOLD = "#FFD86B"
IVORY = "#FFF6DE"
ROYAL = "#1B2A6B"

CLOCK = Skin(top="bonus_tile_top", body="bonus_tile_body", deep="bonus_tile_deep",
             ceiling="bonus_tile_ceiling", floor="bonus_floor")

TRACK_X = -20.0  # world x of the track's local 0; the runner starts at local 3
TRACK_Y = -4.5  # world y of the ground line (local 0), as in level 1
EXIT_X = 335.0  # local x of the exit: 332 u of running, about 33 s at the runner's speed
END_X = 360.0  # the ground runs on past the exit
PIECE = 20.0  # long rows are drawn in pieces of at most this length

# Jump of the runner: 13.5 u/s up against 29.43 u/s^2; its centre runs 0.8 above the ground.
JUMP, GRAVITY, CENTRE = JUMP_FORCE, 29.43, 0.8


def arc(x0, n, step=1.0, top=0.0):
    """Keys along the path of a jump taken at x0 from ground whose top is `top`."""
    pts = []
    for i in range(n):
        t = (x0 + 1.0 + i * step - x0) / MOVE_SPEED
        pts.append((x0 + 1.0 + i * step, top + CENTRE + JUMP * t - GRAVITY * t * t / 2))
    return pts


def row(x0, n, y=1.0, step=1.0):
    """A row of keys to run through (y above the local ground line)."""
    return [(x0 + i * step, y) for i in range(n)]


def track():
    """The run, as one block of pieces (the Block helper names them); each stretch is a short
    idea with keys to gather, and the hazards grow towards the exit."""
    t = Block("Track", END_X, skin=CLOCK)
    # A welcome: a flat run through a long row of keys.
    t.ground(0, 30).keys(row(10, 6, step=1.5))
    # A gap with an arc of keys over it, then keys in the air over a spike strip.
    t.keys(arc(28.5, 5, 1.5)).ground(33, 52).spikes(40, 2).keys(arc(37, 5, 1.5))
    # Up a step and along a raised run lined with keys, back down.
    t.ground(52, 66, 1).keys(row(55, 5, 2.0, 2.0)).ground(66, 80)
    # Two short gaps in a row, an arc over each.
    t.keys(arc(77.5, 4, 1.5)).ground(83, 92).keys(arc(89.5, 4, 1.5)).ground(95, 112)
    # A saw rising from a gap, keys crowning its top.
    t.saw(114, 0.0).keys([(112.5, 3.2), (113.5, 3.7), (114.5, 3.8), (115.5, 3.6)])
    t.ground(117, 134).keys(row(121, 4, step=2.0))
    # Spikes, a two-high wall with keys along its top, a drop.
    t.spikes(136, 1).ground(134, 140).ground(140, 150, 2).keys(row(142, 4, 3.0, 2.0))
    t.ground(150, 168).keys(row(156, 4, step=2.0))
    # A turret at the end of a flat run: keys to gather while jumping its bolts.
    t.ground(168, 196).turret(192, first=1.0, stop=170.5).keys(arc(178, 5, 1.5))
    # A wide gap (5) with a long arc of keys.
    t.keys(arc(195.5, 6, 1.3)).ground(201, 222).spikes(210, 2).keys(arc(207, 5, 1.5))
    # A saw between two raised runs.
    t.ground(222, 232, 1).saw(234.5, 0.6).ground(237, 247, 1).keys(row(224, 3, 2.0, 2.0))
    t.keys(row(239, 3, 2.0, 2.0)).ground(247, 262)
    # A staircase of keys over spikes, two jumps.
    t.spikes(251, 1).keys(arc(248, 4, 1.5)).spikes(258, 1).keys(arc(255, 4, 1.5))
    t.ground(262, 272).keys(arc(269.5, 5, 1.5)).ground(275, 290)
    # The last stretch: a row of keys to the exit, a final spike strip to jump.
    t.keys(row(278, 4, step=2.0)).spikes(292, 2).ground(290, 310).keys(arc(289, 5, 1.5))
    t.ground(310, END_X).keys(row(312, 10, step=2.0))
    return t


def spans(x0, x1):
    """[x0, x1] cut into pieces no longer than PIECE."""
    out = []
    while x1 - x0 > 1e-6:
        w = min(PIECE, x1 - x0)
        out.append((x0, x0 + w))
        x0 += w
    return out


def ceiling():
    """The ceiling row over the whole run: world y 4.5 to 5.5, solid up to 7.5."""
    pieces = []
    for i, (a, b) in enumerate(spans(-20, END_X + 20)):
        w = b - a
        pieces.append(obj(f"Ceiling_{i + 1}", [a + w / 2, 0], tag="BG_Tile", layer="Ceiling",
                          comps=[box([w, 3])], children=[
            obj("Rail", [0, -1], comps=[sprite(CLOCK.ceiling, size=r([w, 1]), tiled=True,
                                                sortingOrder=ORDER["ceiling"])]),
            obj("Back", [0, 0.5], comps=[sprite(CLOCK.deep, size=r([w, 2]), tiled=True,
                                                 sortingOrder=ORDER["ceiling"])])]))
    return obj("Ceiling", [TRACK_X, 6], children=pieces)


def floor_row():
    """The floor row under the whole run (top at world -8.5) with a spike bed on it: a fall into
    a pit ends the bonus run."""
    pieces = []
    for i, (a, b) in enumerate(spans(-20, END_X + 20)):
        w = b - a
        pieces.append(obj(f"Floor_{i + 1}", [a + w / 2, 0], tag="Footer", layer="Ground",
                          comps=[box([w, 1])], children=[
            obj("Tiles", comps=[sprite(CLOCK.floor, size=r([w, 1]), tiled=True,
                                       sortingOrder=ORDER["floor"])])]))
        pieces.append(obj(f"SpikeBed_{i + 1}", [a + w / 2, 0.875], tag="DeathCol",
                          layer="Hazard",
                          comps=[box([w, 0.5], [0, -0.125], trigger=True),
                                 sprite("spikes", size=r([w, 0.75]), tiled=True,
                                        sortingOrder=ORDER["spikes"])]))
    return obj("Floor", [TRACK_X, -9.0], children=pieces)


def exit_portal():
    """The exit: an upright glowing oval on the ground; leaving its trigger ends the run."""
    return obj("PortalOut", [TRACK_X + EXIT_X, TRACK_Y], layer="Trigger",
               comps=[box([1.4, 6], [0, 3], trigger=True), {"type": "PortalOut"}],
               children=[
                   obj("Glow", [0, 2.2], comps=[sprite("bonus_exit", size=[3.0, 4.4],
                                                       sortingOrder=ORDER["showcase"])]),
                   obj("Sparks", [0, 2.0], comps=[particles(IVORY, 24, 1.5, 1.8, -0.8, 0.09,
                                                            360, 90)])])


def camera_layers():
    """Inside the clock, back to front: the blue of the case, great clock faces, gold gears far
    and blue gears near."""
    kids = [obj("Sky", [0, 0, 10], comps=[sprite("bonus_sky", fitView=True,
                                                 sortingOrder=ORDER["sky"])])]
    faces = [(-8, 0.5, 13.0), (13, -1.5, 9.0)]
    far = [(-15, 2.8, 6.0), (2, -4.2, 7.5), (12, 3.0, 5.0)]
    near = [(-11, -5.0, 5.5), (4, 1.8, 3.6), (15, -4.6, 6.5)]
    return kids + parallax_layers([
        ("ClockFaces", faces, -0.12, "bonus_clockface", ORDER["far"] - 2),
        ("FarGears", far, -0.25, "bonus_gear_far", ORDER["far"]),
        ("NearGears", near, -0.5, "bonus_gear_near", ORDER["near"])], mist=None)


def controller():
    return obj("LevelInterface", comps=[{
        "type": "LevelBonusInterface",
        "soundManager": {"template": "SoundManager"},
        "audioOver": "defeat",
        "textPause": {"object": "PauseCanvas/TextPause"},
        "bgBlack": {"object": "BgBlack"},
        "deathParticle": {"template": "DeathParticle"},
        "camera": {"object": "Main Camera"},
        "pause": False,
        "scoreText": {"object": "HUD/ScoreText"},
        "keysText": {"object": "HUD/KeysText"}}])


def bonus_runner():
    o = runner("PlayerControllerBonus", x=TRACK_X + 3)
    ctl = o["components"][-1]
    ctl["levelBonusInterface"] = ctl.pop("levelInterface")
    return o


def bonus_screens():
    """Score and keys (no countdown, no element set), a title, the pause label (moved into view
    while paused) and the dimmer."""
    h = hud()
    h["children"] = [c for c in h["children"] if c["name"] not in ("Countdown", "Elements")]
    h["children"].append(obj("Title", comps=[{"type": "Canvas", "anchor": "Top"}], children=[
        panel("TitlePanel", [0, -78], [500, 108]),
        label("TitleText", [0, -78], "THE GREAT CLOCK", 40, GOLD)]))
    return [
        h,
        obj("PauseCanvas", layer="UI",
            comps=[{"type": "Canvas", "anchor": "Center", "sortingOrder": 40}],
            children=[pause_panel([0, 0], GOLD, active=False,
                                  buttons=("Resume", "LevelChoice"))]),
        obj("BgBlack", [0, 2000, 0], layer="UI",
            comps=[{"type": "Canvas", "screenSpace": False, "sortingOrder": 200}],
            children=[obj("Image", comps=[image("bonus_dimmer", color=[1, 1, 1, 0],
                                                size=[80, 40])])]),
    ]


def scene():
    objs = [camera(camera_layers(), background="#0C1440"), services(), controller(),
            bonus_runner()]
    objs.append(obj("Track", [TRACK_X, TRACK_Y], children=track().pieces))
    objs += [ceiling(), floor_row(), exit_portal(), level_music(["music_great_clock"]),
             run_sounds()]
    # Gold sparkles drifting with the run.
    objs += carriers(
        (1.0, particles(GOLD, 5, 3, 0.6, -0.1, 0.07, 360, 90)),
        (-2.5, particles(IVORY, 3, 2.5, 1.0, -0.3, 0.06, 60, 100)),
        (3.0, particles(GOLD, 2, 4, 0.4, 0, 0.1, 360, 180)))
    objs += bonus_screens()
    return {"gravity": [0, -GRAVITY], "objects": objs}


def main():
    write_scene("BonusPortalLevel_1", scene())


if __name__ == "__main__":
    main()
    report_missing()
