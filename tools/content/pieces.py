"""The pieces every level is made of: scene-file helpers, track pieces, the shared templates
(pickups, hazards, effects), the head-up display, the pause and defeat screens, the runner, the
marker lines and the carriers. A level module (level1.py, level2.py, ...) holds only its blocks
and its look and calls these.

Geometry conventions (world units):
  * A track block's root is its left edge at the ground line: the chainer places it at the
    level's track height (about y -4.5), where the normal ground top lies; local y 0 is that
    top, local y -4 the floor row's top (world -8.5). Blocks begin and end with ground at
    local y 0.
  * Ground pieces carry their solid box on the piece object itself (tag TileGround, layer
    Ground) and draw rows of tile sprites on children.
  * The chaining trigger of a block sits on its root, inside the ground (local y -3), and covers
    the first half of the block: the front marker leaves it when the runner is about
    16.14 - L/2 short of the block's end, so the successor is created at least L/2 - 1.66 u
    beyond the right edge of a 16:9 view.

Sprite names are used only when a sprites/*.json file defines them (a missing name is a load
error), so running a generator again after new sprites land fills them in.
"""

import glob
import math
import json
import os
import re

ROOT = os.environ.get("MS_ROOT") or os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                 "..", "..")
SCENES = os.path.join(ROOT, "scenes")

# ---------------------------------------------------------------------------------------------
# sprites that exist


CHAIN_TABLES = os.path.join(ROOT, "src", "track", "block_chainers.cpp")
# A ground piece that runs to the end of its block.
END = "end"


def block_lengths():
    """Every block's length by level and name, read from the chainers' distance tables in
    src/track/block_chainers.cpp (kLevel1Distances ...): the one place a block's length is
    spelt. {1: {"Tile_Light_1": 19.83, ...}, ..., 6: {...}}; "StartTiles" is per level."""
    with open(CHAIN_TABLES) as f:
        text = f.read()
    out = {}
    for level, body in re.findall(r"kLevel(\d)Distances\[\] = \{(.*?)\n\};", text, re.S):
        rows = re.findall(r'\{(?:"([^"]+)"|names::(\w+)),\s*([0-9.]+)f?\}', body)
        out[int(level)] = {name or constant: float(value) for name, constant, value in rows}
    assert sorted(out) == [1, 2, 3, 4, 5, 6], ("distance tables not found", CHAIN_TABLES)
    return out


BLOCK_LENGTHS = block_lengths()


def block_length(level, name):
    return BLOCK_LENGTHS[level][name]


def known_sprites():
    names = set()
    for f in glob.glob(os.path.join(SCENES, "sprites", "*.json")):
        with open(f) as fh:
            j = json.load(fh)
        names.update(j.get("sprites", {}).keys())
    return names


def known_controllers():
    names = set()
    for f in glob.glob(os.path.join(SCENES, "sprites", "*.json")):
        with open(f) as fh:
            j = json.load(fh)
        names.update(j.get("controllers", {}).keys())
    return names


def known_clips():
    names = set()
    for f in glob.glob(os.path.join(SCENES, "clips", "*.json")):
        with open(f) as fh:
            j = json.load(fh)
        names.update(j.get("clips", {}).keys())
    return names


SPRITES = known_sprites()
CONTROLLERS = known_controllers()
CLIPS = known_clips()
MISSING = set()


def sprite(name, **fields):
    """A SpriteRenderer; the sprite field is left out while the sprite does not exist."""
    if fields.get("sortingOrder") == 0:
        del fields["sortingOrder"]
    c = {"type": "SpriteRenderer"}
    if name in SPRITES:
        c["sprite"] = name
    else:
        MISSING.add(name)
    c.update(fields)
    return c


def image(name, **fields):
    c = {"type": "Image"}
    if name and name in SPRITES:
        c["sprite"] = name
    elif name:
        MISSING.add(name)
    c.update(fields)
    return c


def r(v, n=4):
    """Rounds for tidy files."""
    if isinstance(v, (list, tuple)):
        return [r(x, n) for x in v]
    f = round(float(v), n)
    return int(f) if f == int(f) else f


def obj(name, pos=None, tag=None, layer=None, comps=None, children=None, active=None, scale=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = r(pos)
    if scale is not None:
        o["scale"] = scale
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def box(size, offset=None, trigger=False):
    c = {"type": "BoxCollider2D", "size": r(size)}
    if offset is not None and (offset[0] != 0 or offset[1] != 0):
        c["offset"] = r(offset)
    if trigger:
        c["isTrigger"] = True
    return c


def circle(radius, offset=None, trigger=False):
    c = {"type": "CircleCollider2D", "radius": r(radius)}
    if offset is not None and (offset[0] != 0 or offset[1] != 0):
        c["offset"] = r(offset)
    if trigger:
        c["isTrigger"] = True
    return c


# Draw order, back to front (the art's layer order).
ORDER = {
    "sky": -100, "sun": -95, "stars": -90, "far": -80, "near": -70, "mist": -60,
    "floor": -20, "spikes": -10, "track": 0, "pad": 1, "ceiling": 5, "showcase": 6,
    "turret": 10, "pickup": 20, "runner": 30, "vignette": 100,
}

# ---------------------------------------------------------------------------------------------
# track pieces (local to a block root whose y 0 is the ground top)

# ---------------------------------------------------------------------------------------------
# track pieces (local to a block root whose y 0 is the ground top)

GROUND_BOTTOM = -4.0  # local y of the floor row's top (world -8.5)


class Skin:
    """The sprites a level draws its track with."""

    def __init__(self, top="tile_top", body="tile_body", deep="tile_body_deep",
                 ceiling="tile_ceiling", floor="floor_tile", spikes="spikes", saw="saw",
                 saw_post="saw_post"):
        self.top = top
        self.body = body
        self.deep = deep
        self.ceiling = ceiling
        self.floor = floor
        self.spikes = spikes
        self.saw = saw
        self.saw_post = saw_post


BRASS = Skin()


def ground(name, x0, x1, top=0.0, skin=BRASS):
    """Solid ground from x0 to x1 with its top at local y `top`, down to the floor row."""
    w = x1 - x0
    h = top - GROUND_BOTTOM
    cx = x0 + w / 2
    cy = top - h / 2
    rows = [obj("Top", [0, h / 2 - 0.5], comps=[sprite(skin.top, size=r([w, 1]), tiled=True,
                                                        sortingOrder=ORDER["track"])])]
    if h > 1:
        rows.append(obj("Body", [0, h / 2 - 1.5],
                        comps=[sprite(skin.body, size=r([w, 1]), tiled=True,
                                      sortingOrder=ORDER["track"])]))
    if h > 2:
        deep = h - 2
        rows.append(obj("Deep", [0, -h / 2 + deep / 2],
                        comps=[sprite(skin.deep, size=r([w, deep]), tiled=True,
                                      sortingOrder=ORDER["track"])]))
    return obj(name, [cx, cy], tag="TileGround", layer="Ground", comps=[box([w, h])],
               children=rows)


def spikes(name, x0, width, top=0.0, skin=BRASS):
    """A strip of spikes `width` u long (whole units: the sprite holds two spikes per unit)
    standing on ground whose top is `top`."""
    w = width
    return obj(name, [x0 + w / 2, top + 0.375], tag="DeathCol", layer="Hazard",
               comps=[box([w - 0.1, 0.5], [0, -0.1], trigger=True),
                      sprite(skin.spikes, size=r([w, 0.75]), tiled=True,
                             sortingOrder=ORDER["spikes"])])


def saw(name, x, y, post=True, skin=BRASS):
    """A saw of radius 1.2 (deadly radius 1.0) centred at (x, y), on a post down to the floor."""
    children = []
    if post:
        length = y - GROUND_BOTTOM
        children.append(obj("Post", [0, -length / 2],
                            comps=[sprite(skin.saw_post, size=r([0.24, length]),
                                          sortingOrder=ORDER["spikes"] - 1)]))
    return obj(name, [x, y], tag="DeathCol", layer="Hazard",
               comps=[circle(1.0, trigger=True),
                      sprite(skin.saw, size=[2.4, 2.4], sortingOrder=ORDER["spikes"])],
               children=children)


def key(name, x, y, template="Key"):
    return {"template": template, "name": name, "position": r([x, y])}

def element(name, x, y):
    return {"template": "ElementPoint", "name": name, "position": r([x, y])}


def turret(name, x, top=0.0, first=1.0):
    """A turret on the ground firing bolts to the left every 2 s (the first after `first`)."""
    return {"template": "Turret", "name": name, "position": r([x, top + 0.4]),
            "components": [{"type": "Turell_1", "timeShoot": first}]}


def bolt_stop(name, x, top=0.0):
    """Where the bolts of a turret end (tag StarDeath)."""
    return obj(name, [x, top + 1.5], tag="StarDeath", layer="Hazard",
               comps=[box([0.3, 3], trigger=True)])


def shuttle(name, x, top=0.0, speed=0.05):
    return {"template": "StarShuttle", "name": name, "position": r([x, top + 0.6]),
            "components": [{"type": "StarMove", "speedMove": speed}]}


def finish(name, x, top=0.0):
    """The left end of a shuttle's path: sends it back to the right."""
    return obj(name, [x, top + 0.75], tag="Finish", layer="Hazard",
               comps=[box([0.3, 1.5], trigger=True),
                      sprite("saw_post", size=[0.35, 1.5], sortingOrder=ORDER["spikes"])])


def falling(name, x0, x1, top=0.0, delay=0.5):
    w = x1 - x0
    return {"template": "FallingBlock", "name": name, "position": r([x0 + w / 2, top - 0.3]),
            "components": [{"type": "FallingBlock", "time": delay}]}


def pad(name, x, top=0.0):
    return {"template": "JumpPad", "name": name, "position": r([x, top + 0.25])}


def portal_point(name, x, top=0.0):
    """A portal spawn point standing on ground whose top is `top` (the portal stands on it). It
    has no collider; it goes with its block."""
    return obj(name, [x, top], tag="TileGround", comps=[{"type": "PortalThis"}])


# How far before its end a block's trigger may start at the earliest. The tile end line runs
# 36.45 behind the runner and removes a block (root and all) when it meets the root's trigger;
# starting the trigger 25 before the block's end keeps that moment until the whole block is at
# least 11.45 behind the runner, out of view even in a 21:9 window.
KEEP_BEHIND = 25.0


def chain_trigger(length, y):
    """A block's trigger: the front marker leaving it at half the block's length creates the
    successor; on long blocks it starts late enough that the block never vanishes in view."""
    right = length / 2
    left = length - KEEP_BEHIND
    if left <= 0:
        return box([right, 1], [right / 2, y], trigger=True)
    return box(r([right - left, 1]), r([(left + right) / 2, y]), trigger=True)


class Block:
    """A block template: its pieces, named one kind after another ("Ground_1", "Key_2"), and a
    root that carries the level's chainer and the chaining trigger."""

    def __init__(self, name, length, chainer="NewBlock", skin=BRASS):
        self.name = name
        self.length = length
        self.chainer = chainer
        self.skin = skin
        self.pieces = []
        self.counts = {}

    def _n(self, kind):
        self.counts[kind] = self.counts.get(kind, 0) + 1
        return f"{kind}_{self.counts[kind]}"

    def ground(self, x0, x1, top=0.0):
        if x1 == END:
            x1 = self.length
        # Ground longer than the end line's margin is laid in two pieces (split on a whole unit,
        # where the tiles meet), so that neither vanishes in view.
        if x1 - x0 > KEEP_BEHIND:
            mid = x0 + math.floor((x1 - x0) / 2)
            return self.ground(x0, mid, top).ground(mid, x1, top)
        self.pieces.append(ground(self._n("Ground"), x0, x1, top, self.skin))
        return self

    def spikes(self, x0, width, top=0.0):
        self.pieces.append(spikes(self._n("Spikes"), x0, width, top, self.skin))
        return self

    def saw(self, x, y):
        self.pieces.append(saw(self._n("Saw"), x, y, skin=self.skin))
        return self

    def key(self, x, y):
        self.pieces.append(key(self._n("Key"), x, y))
        return self

    def keys(self, points):
        for x, y in points:
            self.key(x, y)
        return self

    def key20(self, x, y):
        """A key worth 20 points (tag "Key_20")."""
        self.pieces.append(key(self._n("Key20"), x, y, "Key_20"))
        return self

    def keys20(self, points):
        for x, y in points:
            self.key20(x, y)
        return self

    def add(self, piece):
        """Any other piece (decor, machines); its name must be unique in the block."""
        self.pieces.append(piece)
        return self

    def element(self, x, y):
        self.pieces.append(element(self._n("ElementPoint"), x, y))
        return self

    def turret(self, x, top=0.0, first=1.0, stop=0.6):
        self.pieces.append(bolt_stop(self._n("BoltStop"), stop))
        self.pieces.append(turret(self._n("Turret"), x, top, first))
        return self

    def shuttle(self, left, x, top=0.0, speed=0.05):
        self.pieces.append(finish(self._n("Finish"), left, top))
        self.pieces.append(shuttle(self._n("Shuttle"), x, top, speed))
        return self

    def falling(self, x0, x1, top=0.0, delay=0.5):
        assert abs(x1 - x0 - 2.5) < 1e-6, "falling blocks are 2.5 u wide"
        self.pieces.append(falling(self._n("FallingBlock"), x0, x1, top, delay))
        return self

    def pad(self, x, top=0.0):
        self.pieces.append(pad(self._n("JumpPad"), x, top))
        return self

    def portals(self, points):
        """Portal spawn points on ground whose top is at local y `top`, as (x, top) pairs; the
        first one in the block decides for the block when it is created."""
        for x, top in points:
            self.pieces.append(portal_point(self._n("PortalPoint"), x, top))
        return self

    def template(self):
        return obj(self.name, tag="TileGround", layer="Ground",
                   comps=[chain_trigger(self.length, -3), {"type": self.chainer}],
                   children=self.pieces)


# ---------------------------------------------------------------------------------------------
# shared templates

def pickups():
    T = []
    T.append(obj("ScoreUp", comps=[{"type": "EffectUp", "text": {"object": "Canvas/Text"}}],
                 children=[obj("Canvas", comps=[{"type": "Canvas", "screenSpace": False,
                                                 "sortingOrder": ORDER["runner"] + 5}],
                               children=[obj("Text", comps=[{
                                   "type": "TextLabel", "text": "", "color": "#FFF3DA",
                                   "size": 0.7, "bold": True, "outline": "#1A0E08",
                                   "outlineWidth": 0.06}])])]))
    T.append(obj("Key", tag="Key", layer="Pickup",
                 comps=[circle(0.35, trigger=True),
                        sprite("key", sortingOrder=ORDER["pickup"]),
                        {"type": "EffectScore", "scoreUpPrefab": {"template": "ScoreUp"},
                         "textScor": 10}]))
    # A key worth 20 points: bigger, with a second halo.
    T.append(obj("Key_20", tag="Key_20", layer="Pickup", scale=[1.3, 1.3, 1],
                 comps=[circle(0.35, trigger=True),
                        sprite("key", sortingOrder=ORDER["pickup"]),
                        {"type": "EffectScore", "scoreUpPrefab": {"template": "ScoreUp"},
                         "textScor": 20}],
                 children=[obj("Halo", comps=[sprite("element_socket", size=[0.9, 0.9],
                                                     color=[1, 0.86, 0.35, 0.55],
                                                     sortingOrder=ORDER["pickup"] - 1)])]))
    for n in range(1, 6):
        T.append(obj(f"Element_{n}", tag="Element", layer="Pickup",
                     comps=[circle(0.4, trigger=True),
                            sprite(f"element_{n}", sortingOrder=ORDER["pickup"]),
                            {"type": "EffectScore", "scoreUpPrefab": {"template": "ScoreUp"},
                             "textScor": 20}]))
    elem = {"type": "Element"}
    for n in range(1, 6):
        elem[f"element_{n}"] = {"template": f"Element_{n}"}
    # The spawn point has no collider: after start it bears an element's name itself. It draws
    # nothing, so nothing is left where the element was taken.
    T.append(obj("ElementPoint", tag="Element", comps=[elem]))
    return T


def hazards():
    T = []
    T.append(obj("Bolt", tag="DeathCol", layer="Hazard",
                 comps=[{"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0,
                         "velocity": [-12, 0]},
                        box([0.6, 0.24], trigger=True),
                        sprite("bolt", sortingOrder=ORDER["turret"]),
                        {"type": "StarImpulse", "impulse": -0.2}]))
    T.append(obj("Turret", tag="DeathCol", layer="Hazard",
                 comps=[box([1.0, 0.7], trigger=True),
                        sprite("turret", sortingOrder=ORDER["turret"]),
                        {"type": "Turell_1", "timeShoot": 1.0,
                         "starShoot": {"template": "Bolt"}}]))
    T.append(obj("StarShuttle", tag="DeathCol", layer="Hazard",
                 comps=[{"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0},
                        circle(0.5, trigger=True),
                        sprite("star_shuttle", sortingOrder=ORDER["turret"]),
                        {"type": "StarMove", "speedMove": 0.05, "speedRotate": 5}]))
    # The trigger that notices the runner sits on the body's own object; the slab it stands on is
    # a child (one object holds one collider of each type).
    T.append(obj("FallingBlock", tag="TileGround", layer="Ground",
                 comps=[{"type": "Rigidbody2D", "bodyType": "Dynamic", "gravityScale": 0,
                         "mass": 1000, "freezeRotation": True},
                        box([2.5, 1.0], [0, 0.3], trigger=True),
                        {"type": "FallingBlock", "time": 0.5}],
                 children=[obj("Slab", tag="TileGround", layer="Ground",
                               comps=[box([2.5, 0.6]),
                                      sprite("falling_block", size=[2.5, 0.6],
                                             sortingOrder=ORDER["track"])])]))
    T.append(obj("JumpPad", tag="Tramplin", layer="Hazard",
                 comps=[box([1.0, 0.6], [0, -0.2], trigger=True),
                        sprite("jump_pad", sortingOrder=ORDER["pad"]),
                        {"type": "Tramplin"}]))
    return T


PORTAL_HEIGHT = 3.6  # the portal's trigger reaches this far above the ground it stands on


def portals():
    """The portal that a spawn point places (its root on the ground, the trigger standing up
    from it and catching a runner that jumps through as well) and the window its entry shows:
    a flash of the bonus world over the screen while the bonus level loads. The portal is
    decor for the clean-up line, which removes it once the runner has left it behind."""
    T = []
    T.append(obj("Portal", tag="StarMulyazh", layer="Trigger",
                 comps=[box([1.4, PORTAL_HEIGHT], [0, PORTAL_HEIGHT / 2], trigger=True),
                        {"type": "PortalIn"}],
                 children=[
                     obj("Swirl", [0, 1.9], comps=[sprite("portal", size=[2.8, 3.8],
                                                          sortingOrder=ORDER["showcase"])]),
                     obj("Sparks", [0, 1.6], comps=[{
                         "type": "ParticleSystem", "startColor": "#FFD86B", "rate": 14,
                         "lifetime": 1.2, "speed": 1.4, "gravity": -0.6, "size": 0.08,
                         "spread": 360, "direction": 90}])]))
    T.append(obj("PortalWindow", layer="UI",
                 comps=[{"type": "Canvas", "anchor": "Center", "sortingOrder": 60}],
                 children=[
                     obj("Flash", comps=[image("bonus_window", color=[1, 1, 1, 1],
                                               size=[2400, 1400])]),
                     label("Text", [0, 0], "INTO THE GREAT CLOCK", 96, "#1B2A6B")]))
    return T


def portal_fields():
    """The run controller's fields for the portal and its window."""
    return {"openPortal": {"template": "Portal"}, "portalWindow": {"template": "PortalWindow"}}


def effects():
    T = []
    # Every one-shot sound is a clone of this player; SoundManager sets its volume from the store.
    T.append(obj("SoundManager", comps=[{"type": "AudioSource", "volume": 1},
                                        {"type": "SoundManager"}]))
    # A level's music player (MusicLevel clones it): silent until MusicManager sets its volume.
    T.append(obj("MusicPlayer", comps=[{"type": "AudioSource", "volume": 0, "loop": True},
                                       {"type": "MusicManager"}]))
    T.append(obj("DeathParticle", comps=[
        {"type": "ParticleSystem", "startColor": "#F2A65A", "rate": 0, "lifetime": 0.9,
         "speed": 7, "gravity": 9, "size": 0.18, "spread": 360, "direction": 90, "burst": 48},
        {"type": "DestroyObject", "destroyAfter": 1.5}]))
    return T


# ---------------------------------------------------------------------------------------------
# the scene



# ---------------------------------------------------------------------------------------------
# tile rows


def upper_tile(name, w, decor=None, chainer="NewBGTales", skin=BRASS):
    """A ceiling piece: root at its left edge, y 6; the visible row spans world 4.5 to 5.5."""
    children = [
        obj("Ceiling", [w / 2, 0], tag="BG_Tile", layer="Ceiling", comps=[box([w, 3])], children=[
            obj("Rail", [0, -1], comps=[sprite(skin.ceiling, size=r([w, 1]), tiled=True,
                                                sortingOrder=ORDER["ceiling"])]),
            obj("Back", [0, 0.5], comps=[sprite(skin.deep, size=r([w, 2]), tiled=True,
                                                 sortingOrder=ORDER["ceiling"])]),
        ]),
    ]
    if decor:
        children.append(decor)
    return obj(name, tag="BG_Tile", layer="Ceiling",
               comps=[box([0.5, 1], [0.35, 0], trigger=True), {"type": chainer}],
               children=children)


FOOTER_W = 10.5


def footer(name, tint=None, chain=True, pos=None, skin=BRASS):
    """A floor-row piece: root at its left edge, y -9.47; floor top at -8.5 with a spike bed
    on it (hidden behind the ground, deadly in every pit)."""
    floor_sprite = sprite(skin.floor, size=[FOOTER_W, 1], tiled=True,
                          sortingOrder=ORDER["floor"])
    if tint:
        floor_sprite["color"] = tint
    comps = [box([1.5, 0.5], [1.0, 0.47], trigger=True)]
    if chain:
        comps.append({"type": "NewDno"})
    return obj(name, pos, tag="Footer", layer="Ground", comps=comps, children=[
        obj("Floor", [FOOTER_W / 2, 0.47], tag="Footer", layer="Ground",
            comps=[box([FOOTER_W, 1]), floor_sprite]),
        obj("SpikeBed", [FOOTER_W / 2, 1.345], tag="DeathCol", layer="Hazard",
            comps=[box([FOOTER_W, 0.5], [0, -0.125], trigger=True),
                   sprite(skin.spikes, size=[FOOTER_W, 0.75], tiled=True,
                          sortingOrder=ORDER["spikes"])]),
    ])


def ground_rows(w, h, skin=BRASS):
    rows = [obj("Top", [0, h / 2 - 0.5], comps=[sprite(skin.top, size=r([w, 1]), tiled=True,
                                                        sortingOrder=ORDER["track"])])]
    rows.append(obj("Body", [0, h / 2 - 1.5], comps=[sprite(skin.body, size=r([w, 1]),
                                                             tiled=True,
                                                             sortingOrder=ORDER["track"])]))
    deep = h - 2
    rows.append(obj("Deep", [0, -h / 2 + deep / 2],
                    comps=[sprite(skin.deep, size=r([w, deep]), tiled=True,
                                  sortingOrder=ORDER["track"])]))
    return rows


# ---------------------------------------------------------------------------------------------
# the runner, the camera and the run's moving parts

RUNNER_X = -17.0
RUNNER_Y = -3.7  # standing on ground whose top is -4.5 (bottom of the circle 0.8 below)
MOVE_SPEED = 10.0
JUMP_FORCE = 13.5
# The trailing lines move at the runner's speed; their followers only ever pull them back.
LINE_SPEED = MOVE_SPEED
CAM_DAMPING = 4.0
# Steady lag of the eased camera is moveSpeed / damping; 4.45 puts the runner 8.9 u from the
# left edge of a 26.7 u wide view; the eased target is offset.y + 2.5 above the runner, which
# puts the view centre at y -2 (y -9.5 to 5.5) while the runner stands on the track.
CAM_OFFSET = [4.45 + MOVE_SPEED / CAM_DAMPING, -0.8]


def camera(layers, background="#0D0B26"):
    return obj("Main Camera", [RUNNER_X + CAM_OFFSET[0], -2, -10],
               comps=[{"type": "Camera", "height": 15, "background": background},
                      {"type": "CameraFollow2D", "damping": CAM_DAMPING,
                       "offset": r(CAM_OFFSET), "faceLeft": False}],
               children=layers)


def services():
    return obj("PlayServicesManager", comps=[{"type": "PlayServicesManager"}])


def level_interface(blocks, tiles, defeat_clip="defeat"):
    """The run controller with its screens wired in; `blocks` and `tiles` are its template
    fields (pools of the block chainer, then the tile rows' templates)."""
    li = {"type": "LevelInterface",
          "soundManager": {"template": "SoundManager"},
          "textPause": {"object": "PauseCanvas/TextPause"},
          "bgBlack": {"object": "BgBlack"},
          "deathParticle": {"template": "DeathParticle"},
          "textTimeSplash": {"object": "SplashTimeUp/Canvas/Text"},
          "camera": {"object": "Main Camera"}}
    if defeat_clip in CLIPS:
        li["audioOver"] = defeat_clip
    else:
        MISSING.add("clip:" + defeat_clip)
    for n in range(1, 6):
        li[f"element{n}UI"] = {"object": f"HUD/Elements/Socket_{n}/Element_{n}UI"}
    li["pause"] = True
    li.update(blocks)
    li.update({
        "scoreText": {"object": "HUD/ScoreText"},
        "keysText": {"object": "HUD/KeysText"},
        "timerText": {"object": "HUD/Countdown/TimerText"},
        "textScoreAll": {"object": "DefeatCanvas/TextScoreAll"},
        "textScoreBest": {"object": "DefeatCanvas/TextScoreBest"},
        "textScore": {"object": "DefeatCanvas/TextScore"},
    })
    li.update(tiles)
    li.update({"score": 0, "_timerDeath": 59, "speedMoveAll": 2,
               "defeatCanvas": {"object": "DefeatCanvas"}, "uICanvas": {"object": "HUD"},
               "splashTimeUp": {"object": "SplashTimeUp"}})
    return obj("LevelInterface", comps=[li])


def level_music(tracks, quality=None):
    """The level's music: MusicLevel draws one of the first `quality` tracks (all by default)."""
    known = [t for t in tracks if t in CLIPS]
    MISSING.update("clip:" + t for t in tracks if t not in CLIPS)
    return obj("Music", comps=[{"type": "MusicLevel", "musicManager": {"template": "MusicPlayer"},
                                "music": known,
                                "quality": len(known) if quality is None else quality}])


# The run's own sounds (jump, key, element, completed set) through the one sound template; a
# rise of the runner's upward speed past jumpSpeed is a jump (the level's jump force is 13.5).
RUN_SOUNDS = {"jumpClip": "jump", "keyClip": "key", "elementClip": "element",
              "setClip": "set_complete"}


def run_sounds(jump_speed=6.0):
    comp = {"type": "RunSounds", "soundManager": {"template": "SoundManager"},
            "jumpSpeed": jump_speed}
    for field, clip in RUN_SOUNDS.items():
        if clip in CLIPS:
            comp[field] = clip
        else:
            MISSING.add("clip:" + clip)
    return obj("RunSounds", comps=[comp])


def block_fields(prefix, names):
    """Template fields prefix_1 .. prefix_N pointing at the named templates."""
    return {f"{prefix}_{n}": {"template": name} for n, name in enumerate(names, 1)}


def runner(controller="PlayerController", x=RUNNER_X, y=RUNNER_Y, jump_force=JUMP_FORCE):
    runner_comps = [
        {"type": "Rigidbody2D", "bodyType": "Dynamic", "gravityScale": 1,
         "freezeRotation": True},
        # The circle comes first: it is the collider that stands on the ground (and the one the
        # controller tests); its rounded bottom rolls over seams between ground boxes.
        circle(0.4, [0, -0.4]),
        box([0.8, 1.2], [0, 0.2]),
    ]
    anim = {"type": "Animator"}
    if "timen" in CONTROLLERS:
        anim["controller"] = "timen"
    else:
        MISSING.add("controller:timen")
    runner_comps.append(anim)
    runner_comps.append(sprite("timen_run_1", sortingOrder=ORDER["runner"]))
    runner_comps.append({"type": controller,
                         "levelInterface": {"object": "LevelInterface"},
                         "jumpForce": jump_force, "moveSpeed": MOVE_SPEED,
                         "whatIsGround": ["Ground"]})
    return obj("timen", [x, y], tag="Player", layer="Player", comps=runner_comps)


def lines():
    """The four marker lines."""
    def line(name, dx, follower, extra=None, speed=0.0):
        rb = {"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0}
        if speed:
            rb["velocity"] = [speed, 0]
        comps = [rb, box([0.2, 40], trigger=True), {"type": follower}]
        if extra:
            comps.append({"type": extra})
        return obj(name, [RUNNER_X + dx, -2], layer="Line", comps=comps)

    return [line("NewLineAll", 16.14, "NewLineSRPT"),
            line("NewLineBackground", -10.1, "NewLineBGSRPT", speed=LINE_SPEED),
            line("EndLineTiles", -36.45, "EndLineSRPT", "DestroyObjects", speed=LINE_SPEED),
            line("EndLineBackground", -56, "EndBGSRPT", "DestroyBackground", speed=LINE_SPEED)]


def particles(color, rate, lifetime, speed, gravity, size, spread, direction):
    return {"type": "ParticleSystem", "startColor": color, "rate": rate, "lifetime": lifetime,
            "speed": speed, "gravity": gravity, "size": size, "spread": spread,
            "direction": direction}


def carriers(near, low, far):
    """The three carriers moving with the run ("SpawnEnemy", "SpawnEnemy_2", "SpawnEnemyBig"),
    each with an ambient emitter ahead of the runner (given as particle systems at their
    heights). Their bodies ride high above the ceiling so that they meet no trigger of the
    track."""
    def carrier(name, dx, emitter_y, ps):
        return obj(name, [RUNNER_X + dx, 14], layer="Default", comps=[
            {"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0,
             "velocity": [MOVE_SPEED, 0]},
            box([0.2, 0.2], trigger=True),
            {"type": "MoveX", "moveSpeed": MOVE_SPEED}],
            children=[obj("Emitter", [0, emitter_y - 14], comps=[ps])])

    return [carrier("SpawnEnemy", 12, near[0], near[1]),
            carrier("SpawnEnemy_2", 6, low[0], low[1]),
            carrier("SpawnEnemyBig", 16, far[0], far[1])]


def parallax_layers(layers, mist="mist", vignette="vignette"):
    """Camera-borne layers: each entry of `layers` is (name, gears, speed factor, sprite, order)
    with gears as (x, y, size); every layer is three 42.33 u pieces drifting left relative to the
    camera and leaping 127 u ahead once far behind."""
    kids = []
    piece_w = 127 / 3
    for layer, gears, factor, spr, order in layers:
        speed = factor * MOVE_SPEED
        for i in range(3):
            shift = i * piece_w
            children = []
            for j, (gx, gy, size) in enumerate(gears):
                # Pieces differ by where their gears sit, not by their sizes: every size of a
                # gear is a texture of its own.
                children.append(obj(f"Gear_{j + 1}", [gx + (i * 3.7) % 6, gy],
                                    comps=[sprite(spr, size=r([size, size]), sortingOrder=order)]))
            kids.append(obj(f"{layer}_{i + 1}", [shift - piece_w, 0, 10],
                            comps=[{"type": "Paralax", "speedMove": speed},
                                   {"type": "NewBGLevel6"}], children=children))
    if mist:
        kids.append(obj("Mist", [0, -3.2, 10], comps=[sprite(mist, size=[48, 4],
                                                             sortingOrder=ORDER["mist"])]))
    kids.append(obj("Vignette", [0, 0, 10], comps=[sprite(vignette, fitView=True,
                                                          sortingOrder=ORDER["vignette"])]))
    return kids


# ---------------------------------------------------------------------------------------------
# screens

def label(name, pos, text, size, color, align="Center", bold=True, comps=None, children=None,
          active=None, max_width=None):
    c = [{"type": "TextLabel", "text": text, "color": color, "size": size, "align": align,
          "bold": bold}]
    if max_width:
        c[0]["maxWidth"] = max_width
    if comps:
        c = comps + c
    return obj(name, pos, comps=c, children=children, active=active)


PANEL = "#181236B3"


def panel(name, pos, size, radius=22, children=None, sprite_name="hud_panel"):
    color = PANEL if sprite_name not in SPRITES else [1, 1, 1, 1]
    return obj(name, pos, comps=[image(sprite_name, color=color, size=size, cornerRadius=radius)],
               children=children)


def hud():
    # Positions: reference pixels from the canvas anchor, x right, y up.
    left = [
        # The values keep 14 px from their panel's right edge: five digits of score and four
        # of keys at full size, longer counts drawn smaller.
        panel("ScorePanel", [157, -78], [250, 108]),
        label("ScoreCaption", [60, -52], "SCORE", 22, "#D9B56A", "Left"),
        label("ScoreText", [58, -96], "0", 52, "#FFF3DA", "Left", max_width=210),
        panel("KeysPanel", [436, -78], [276, 108]),
        label("KeysCaption", [326, -52], "KEYS", 22, "#D9B56A", "Left"),
        obj("KeyIcon", [352, -96], comps=[image("hud_key_icon", size=[58, 30])]),
        label("KeysText", [402, -96], "0", 52, "#FFD23F", "Left", max_width=146),
    ]
    top = [
        panel("TimerPanel", [0, -80], [280, 120], radius=28, sprite_name="hud_panel_timer"),
        label("TimerText", [0, -80], "0:59", 86, "#FFF3DA"),
    ]
    xs = [-446, -366, -286, -206, -126]
    right = [panel("ElementsPanel", [-286, -78], [428, 108])]
    for n, x in enumerate(xs, 1):
        right.append(obj(f"Socket_{n}", [x, -78], comps=[image("element_socket", size=[68, 68])],
                         children=[obj(f"Element_{n}UI", [0, 0], comps=[
                             image(f"element_{n}", color=[0.22, 0.22, 0.22, 1], size=[46, 46])])]))
    return obj("HUD", layer="UI", comps=[{"type": "Canvas", "anchor": "TopLeft",
                                          "sortingOrder": 10}],
               children=left + [
                   obj("Countdown", comps=[{"type": "Canvas", "anchor": "Top"}], children=top),
                   obj("Elements", comps=[{"type": "Canvas", "anchor": "TopRight"}],
                       children=right)])


def menu_button(name, member, text, pos, size=(300, 92), text_size=44):
    """A button of the menu family on a canvas: its Button is the hit box, its child "Text" the
    label that hover, exit and click colour."""
    return obj(name, pos, comps=[
        image("button_panel", size=list(size)), {"type": "Button", "size": list(size)},
        {"type": member, "soundManager": {"template": "SoundManager"}, "audioOver": "hover",
         "audioClick": "click"},
        {"type": "HoverPanel", "hoverSprite": "button_panel_hover"}],
        children=[label("Text", [0, 0], text, text_size, [0.61, 0.494, 0.117, 1])])


def defeat_canvas():
    rows = []
    for i, (caption, name) in enumerate((("SCORE", "TextScore"), ("BEST", "TextScoreBest"),
                                         ("TOTAL", "TextScoreAll"))):
        y = 80 - i * 100
        rows.append(label(f"{name}Caption", [-300, y], caption, 44, "#D9B56A", "Left"))
        rows.append(label(name, [300, y], "0", 64, "#FFF3DA", "Right"))
    return obj("DefeatCanvas", layer="UI", comps=[{"type": "Canvas", "anchor": "Center",
                                                   "sortingOrder": 30}],
               children=[obj("Shade", [0, -65], comps=[image("panel_shade", size=[2200, 1500])]),
                         obj("Panel", [0, -45], comps=[image("screen_panel", size=[960, 720])]),
                         obj("Title", [0, 215], comps=[image("defeat_title", size=[760, 106])])
                         ] + rows + [
                   menu_button("Restart", "BtnRestart", "Run again", [-290, -225], (270, 84),
                               40),
                   menu_button("BackWin", "BtnBackWin", "Worlds", [0, -225], (270, 84), 40),
                   menu_button("ExitWin", "BtnExitLWin", "Exit", [290, -225], (270, 84), 40),
                   label("Hint", [0, -310], "or press R to run again", 28, "#C3B6E6",
                         bold=False),
                   label("NewBest", [-150, -20], "NEW BEST!", 28, "#FFD45A", "Left",
                         active=False)])


def pause_button(name, member, text, pos):
    """A button of the pause panel: the menu buttons' look, its own behaviour."""
    size = [360, 84]
    return obj(name, pos, comps=[
        image("button_panel", size=size), {"type": "Button", "size": size},
        {"type": member, "soundManager": {"template": "SoundManager"}, "audioOver": "hover",
         "audioClick": "click"},
        {"type": "HoverPanel", "hoverSprite": "button_panel_hover"}],
        children=[label("Text", [0, 0], text, 40, [0.61, 0.494, 0.117, 1])])


PAUSE_BUTTONS = {"Resume": ("PauseResume", "Resume"), "Restart": ("PauseRestart", "Restart"),
                 "LevelChoice": ("PauseLevelChoice", "Level choice")}


def pause_buttons(top, names=("Resume", "Restart", "LevelChoice")):
    """The pause panel's buttons (resume, restart, back to the level choice), stacked from
    `top` down."""
    return [pause_button(name, PAUSE_BUTTONS[name][0], PAUSE_BUTTONS[name][1],
                         [0, top - 100 * i]) for i, name in enumerate(names)]


def pause_panel(pos, hint_color, active=None, buttons=("Resume", "Restart", "LevelChoice")):
    """The pause panel: a brass frame with the title, its rule, its buttons (names of
    PAUSE_BUTTONS) and the hint; the run shows and hides it as its pause label."""
    half = 200 + 50 * len(buttons) - (20 if buttons else 0)
    return obj("TextPause", pos, active=active, children=[
        obj("Shade", [0, -20], comps=[image("panel_shade", size=[1500, 2 * half + 600])]),
        obj("Panel", [0, 0], comps=[image("screen_panel", size=[560, 2 * half])]),
        obj("Title", [0, half - 130], comps=[image("pause_title", size=[470, 120])]),
        obj("Rule", [0, half - 212], comps=[image("title_rule", size=[420, 36])])] + (
        pause_buttons(half - 290, buttons)) + [
        label("Hint", [0, 90 - half], "Esc to resume", 32, hint_color, bold=False)])


def screens():
    """The head-up display, the pause label, the time splash, the dimmer and the defeat
    screen."""
    return [
        hud(),
        obj("PauseCanvas", layer="UI",
            comps=[{"type": "Canvas", "anchor": "Center", "sortingOrder": 40}],
            children=[pause_panel([0, 0], "#C3B6E6", active=False)]),
        obj("SplashTimeUp", layer="UI", active=False, children=[
            obj("Canvas", comps=[{"type": "Canvas", "anchor": "Center", "sortingOrder": 20}],
                children=[label("Text", [0, 200], "+30 s", 110, "#FFD45A")])]),
        obj("BgBlack", [0, 2000, 0], layer="UI",
            comps=[{"type": "Canvas", "screenSpace": False, "sortingOrder": 200}],
            children=[obj("Image", comps=[image("sky", color=[1, 1, 1, 0],
                                                size=[80, 40])])]),
        defeat_canvas(),
        obj("DefeatIntro", comps=[{"type": "DefeatIntro", "canvas": {"object": "DefeatCanvas"},
                                   "textScore": {"object": "DefeatCanvas/TextScore"},
                                   "newBest": {"object": "DefeatCanvas/NewBest"}}]),
    ]


# ---------------------------------------------------------------------------------------------
# writing

def dump(value, indent=0, width=100, prefix=0):
    """JSON with short objects and lists kept on one line. `prefix` is what already stands on
    the line before the value (a key)."""
    one = json.dumps(value, separators=(", ", ": "))
    if indent + prefix + len(one) <= width or not isinstance(value, (dict, list)) or not value:
        return one
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dump(v, indent + 2, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    for k, v in value.items():
        key = json.dumps(k) + ": "
        items.append(pad + key + dump(v, indent + 2, width, len(key)))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


WRITTEN = []  # the files written, for the closing line of the scripts


def write(path, value):
    with open(path, "w") as fh:
        fh.write(dump(value) + "\n")
    WRITTEN.append(path)


def write_templates(name, templates):
    write(os.path.join(SCENES, "templates", name + ".json"), {"templates": templates})


def write_scene(name, scene):
    write(os.path.join(SCENES, name + ".json"), scene)


def write_shared():
    """The templates every level shares."""
    os.makedirs(os.path.join(SCENES, "templates"), exist_ok=True)
    write_templates("pickups", pickups())
    write_templates("hazards", hazards())
    write_templates("effects", effects())
    write_templates("portals", portals())


def report_missing():
    if MISSING:
        print("left out (not defined yet):", ", ".join(sorted(MISSING)))
