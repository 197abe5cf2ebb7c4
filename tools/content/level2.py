"""Level 2, the world of watches: a warm evening inside a watchmaker's case. Rose-gold track
over dark walnut, huge clock faces with sweeping hands far behind, balance wheels and
hairsprings near. 15 blocks: nine early ones (score up to 1500) and six harder ones."""

from content.chained import *  # noqa: F401,F403

TRACK_Y = -4.51
SKIN = Skin(top="l2_tile_top", body="l2_tile_body", deep="l2_tile_deep",
            ceiling="l2_tile_ceiling", floor="l2_floor")
CHAINER = "NewBlock_2"


def blocks():
    def b(n, obstacles, **kw):
        name = f"Tile_L2_{n}"
        return Course(name, block_length(2, name), CHAINER, SKIN, obstacles, **kw)

    return [
        # early: one idea per block
        b(1, [("gap", 3)], element_at=18),
        b(2, [("spikes", 2)], element_at=17.5),
        b(3, [("step", 1, 7)], element_at=18),
        b(4, [("saw",)], element_at=17),
        b(5, [("gap", 4)]),
        b(6, [("spikes", 1)], element_at=5.5),
        b(7, [("spikewall",)]),
        b(8, [("gap", 2.5)], element_at=18),
        b(9, [("step", 2, 5)], element_at=18.5),
        # later: wider, combined, moving
        b(10, [("gap", 5)], element_at=17),
        b(11, [("turret", 0.8)], element_at=8),
        b(12, [("falling",)]),
        b(13, [("pad",)], element_at=18.5),
        b(14, [("spikes", 2), ("gap", 3)], lead=4.0, tail=4.0),
        b(15, [("saw",), ("spikes", 1)], lead=4.0, tail=4.0),
    ]


def pools():
    p = {f"blockA_{n}": f"Tile_L2_{n}" for n in range(1, 10)}
    p.update({f"blockB_{n}": f"Tile_L2_{n + 9}" for n in range(1, 7)})
    return p


def tiles():
    hair = lambda x: obj("Hairspring", [x, -1.5], comps=[
        sprite("l2_hairspring", size=[1.2, 1.2], sortingOrder=ORDER["ceiling"] - 1),
        {"type": "RotateMul", "speed": 25}])
    return [upper_piece_level2("Block_up_1", 5.94, SKIN),
            upper_piece_level2("Block_up_2", 5.94, SKIN, hair(2.2)),
            upper_piece_level2("Block_up_3", 5.94, SKIN, hair(4.1)),
            footer("Footer_L2_1", skin=SKIN),
            footer("Footer_L2_2", tint=[0.92, 0.86, 0.84, 1], skin=SKIN)]


def camera_layers():
    kids = [obj("Sky", [0, 0, 10], comps=[sprite("l2_sky", fitView=True, sortingOrder=ORDER["sky"])]),
            obj("Glow", [4, -5, 10], comps=[sprite("l2_glow", size=[26, 10],
                                                     sortingOrder=ORDER["sun"])])]

    def faces(i):
        out = []
        for j, (x, y, size) in enumerate([(-12, 1.0, 11), (3, -2.0, 8), (15, 2.0, 9)]):
            x += (i * 4.3) % 7
            hands = [obj("Hour", comps=[sprite("l2_hand_hour", size=r([size * 0.5, size * 0.5]),
                                               sortingOrder=ORDER["far"] + 1),
                                        {"type": "RotateMul", "speed": -2 - j}]),
                     obj("Minute", comps=[sprite("l2_hand_minute", size=r([size * 0.78, size * 0.78]),
                                                 sortingOrder=ORDER["far"] + 2),
                                          {"type": "RotateMul", "speed": -12 - 3 * j}])]
            out.append(obj(f"Face_{j + 1}", [x, y], comps=[
                sprite("l2_clock_far", size=[size, size], sortingOrder=ORDER["far"])],
                children=hands))
        return out

    def wheels(i):
        out = []
        for j, (x, y, size, speed) in enumerate([(-10, -4.5, 5, 35), (4, -0.5, 3.5, -50),
                                                 (14, -4.2, 4.5, 28)]):
            x += (i * 3.1) % 6
            out.append(obj(f"Wheel_{j + 1}", [x, y], comps=[
                sprite("l2_balance", size=[size, size], sortingOrder=ORDER["near"]),
                {"type": "RotateMul", "speed": speed}]))
            out.append(obj(f"Spring_{j + 1}", [x + size * 0.55, y + size * 0.4], comps=[
                sprite("l2_hairspring", size=r([size * 0.6, size * 0.6]),
                       sortingOrder=ORDER["near"] + 1)]))
        return out

    kids += layer_pieces("Faces", faces, -0.25)
    kids += layer_pieces("Wheels", wheels, -0.5)
    kids.append(obj("Vignette", [0, 0, 10], comps=[sprite("l2_vignette", fitView=True,
                                                          sortingOrder=ORDER["vignette"])]))
    return kids


def world():
    t = tiles()
    return World(2, CHAINER, SKIN, TRACK_Y, "#2A0E1E", camera_layers(),
                 ((1.0, particles("#FFD7A8", 5, 3.5, 0.5, -0.05, 0.06, 360, 90)),
                  (-2.5, particles("#F2A65A", 3, 2.5, 1.0, -0.3, 0.05, 60, 100)),
                  (3.0, particles("#E8A98A", 2, 4, 0.3, 0, 0.09, 360, 180))),
                 ("level2", t[:3]), t[3:], music="music_watches")


def main():
    write_templates("level2_blocks", [b.template() for b in blocks()])
    write_templates("level2_tiles", tiles())
    write_scene("Level_2", scene(world(), blocks(), pools(), block_length(2, "StartTiles")))


if __name__ == "__main__":
    main()
    report_missing()
