"""Level 4, the factory: a sooty hall of presses, belts and furnaces. Riveted iron track,
machines behind it dropping parts, turning gears, furnace glow from below and sparks. One
pool of 18 blocks for every score; the longer blocks carry two or three obstacles."""

from content.chained import *  # noqa: F401,F403

TRACK_Y = -4.48
SKIN = Skin(top="l4_tile_top", body="l4_tile_body", deep="l4_tile_deep",
            ceiling="l4_tile_top", floor="l4_floor")
CHAINER = "NewBlock_4"


def machine(name, x, first):
    """A press hanging behind the track that drops a part every two seconds."""
    return obj(name, [x, 7.0], comps=[
        sprite("l4_press", sortingOrder=ORDER["near"] + 2),
        {"type": "BGStanok_1", "timeOn": first, "element": {"template": "MachinePart"}}])


def gear(name, x, y, size, speed):
    return obj(name, [x, y], comps=[sprite("l4_gear_near", size=[size, size],
                                           sortingOrder=ORDER["near"] + 1),
                                    {"type": "RotateMul", "speed": speed}])


def blocks():
    plans = [
        [("gap", 3)], [("spikes", 2)], [("gap", 3), ("spikes", 1)], [("step", 1, 7), ("saw",)],
        [("turret", 0.8), ("gap", 3)], [("falling",)], [("spikewall",), ("gap", 4)],
        [("pad",), ("spikes", 2)], [("shuttle",), ("gap", 3)],
        [("saw",)], [("step", 2, 5)], [("spikes", 2), ("gap", 4)], [("gap", 5), ("saw",)],
        [("falling",), ("spikes", 1)], [("pad",)], [("gap", 3), ("spikewall",)],
        [("turret", 1.2), ("spikes", 2), ("gap", 3)], [("saw",), ("gap", 4), ("spikes", 1)],
    ]
    out = []
    for n, plan in enumerate(plans, 1):
        length = block_length(4, f"Tile_L4_{n}")
        decor = [machine("Press_1", length * 0.3, 0.3 + 0.1 * (n % 5)),
                 gear("Gear_1", length * 0.65, 3.5, 3.0, 40 if n % 2 else -40)]
        if length > 30:
            decor.append(machine("Press_2", length * 0.8, 1.2))
        out.append(Course(f"Tile_L4_{n}", length, CHAINER, SKIN, plan, decor=decor,
                          element_at=length - 3.0 if len(plan) == 1 else None))
    return out


def pools():
    return {f"blockA_{n}": f"Tile_L4_{n}" for n in range(1, 19)}


def tiles():
    return [upper_piece_single("FactoryPipes", "l4_pipe", solid=True),
            footer("Footer_L4_1", skin=SKIN),
            footer("Footer_L4_2", tint=[0.9, 0.86, 0.82, 1], skin=SKIN)]


def ambient():
    """A part dropped by a machine: falls slowly, turning, behind the track; the tile end line
    removes it."""
    return [obj("MachinePart", tag="StarMulyazh", layer="Default", comps=[
        circle(0.3, trigger=True),
        sprite("l4_part", sortingOrder=ORDER["near"] + 3),
        {"type": "MeduzaMove", "speedMeduza": -2.5},
        {"type": "RotateMul", "speed": 140}])]


def camera_layers():
    kids = [obj("Sky", [0, 0, 10], comps=[sprite("l4_sky", fitView=True, sortingOrder=ORDER["sky"])]),
            obj("FurnaceGlow", [0, -9, 10], comps=[sprite("l4_furnace_glow", size=[40, 12],
                                                          sortingOrder=ORDER["sun"])])]

    def far(i):
        out = []
        for j, (x, y, size, speed) in enumerate([(-14, 1.5, 9, 10), (-4.5, -3.2, 6.4, -14),
                                                 (9, 2.0, 8, 11)]):
            out.append(obj(f"Gear_{j + 1}", [x + (i * 3.7) % 6, y], comps=[
                sprite("l4_gear_far", size=[size, size], sortingOrder=ORDER["far"]),
                {"type": "RotateMul", "speed": speed}]))
        return out

    def near(i):
        x = -18 + (i * 5.3) % 8
        return [obj("Furnace", [x, -6.5], comps=[sprite("l4_furnace", size=[5, 6],
                                                        sortingOrder=ORDER["near"])]),
                obj("Belt", [x + 12, -2.2], comps=[sprite("l4_belt", size=[6, 0.8],
                                                          sortingOrder=ORDER["near"])]),
                obj("Furnace_2", [x + 26, -7.0], comps=[sprite("l4_furnace", size=[4.2, 5],
                                                               sortingOrder=ORDER["near"])])]

    kids += layer_pieces("FarGears", far, -0.25)
    kids += layer_pieces("Machines", near, -0.5)
    kids.append(obj("Vignette", [0, 0, 10], comps=[sprite("l4_vignette", fitView=True,
                                                          sortingOrder=ORDER["vignette"])]))
    return kids


def world():
    t = tiles()
    return World(4, CHAINER, SKIN, TRACK_Y, "#1B1714", camera_layers(),
                 ((1.0, particles("#FFB347", 8, 1.5, 3.0, 6, 0.05, 50, 80)),
                  (-2.5, particles("#FF7A2F", 5, 1.8, 1.6, -0.8, 0.06, 70, 95)),
                  (3.0, particles("#8A7C6E", 2, 4, 0.3, 0, 0.12, 360, 180))),
                 ("single", t[:1]), t[1:], music="music_factory")


def main():
    write_templates("level4_blocks", [b.template() for b in blocks()])
    write_templates("level4_tiles", tiles() + ambient())
    write_scene("Level_4", scene(world(), blocks(), pools(), block_length(4, "StartTiles")))


if __name__ == "__main__":
    main()
    report_missing()
