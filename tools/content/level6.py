"""Level 6, the dump of mechanisms: the tilting flyer over heaps of rusted iron and under junk
hanging from cranes, between broken saw blades, under a smoggy dusk. Ten blocks "Kucha_1" ..
"Kucha_10", 25 u apart; each template stands at its own height, which is the height its heap
or its passage is built around. Writes scenes/Level_6.json and
scenes/templates/level6_blocks.json."""

from content.pieces import (ORDER, MOVE_SPEED, obj, sprite, r, write_templates, write_scene,
                            write_shared, report_missing, block_fields, carriers, particles, key,
                            block_length)
from content.flying import (FlyBlock, BOTTOM, TOP, CAM_Y, behaviour, comps, pinned_camera,
                            flyer, flying_scene)

# The height of each template: the chainer keeps it for every copy.
HEIGHTS = {"Kucha_1": -2, "Kucha_2": 0, "Kucha_3": 1, "Kucha_4": -1, "Kucha_5": 2,
           "Kucha_6": -3, "Kucha_7": 0.5, "Kucha_8": -1.5, "Kucha_9": 1.5, "Kucha_10": 0}
SKIN = {"wall": "dump_heap", "wall_above": "dump_hang", "hazard": "saw", "chain": "saw_post", "hazard_size": 1.32,
        "ceiling": "tile_ceiling"}


def heap(name):
    b = FlyBlock(name, block_length(6, name), "NewBlock_6", HEIGHTS[name], SKIN)
    b.h = HEIGHTS[name]
    return b


def saw(b, x, y, anchor):
    """A broken saw blade of deadly radius 1 on a post, turning when the game can turn it."""
    return b.hazard(x, y, radius=1.0, anchor=anchor, spin=behaviour("RotateMul", speed=-240))


def blocks():
    B = []
    # A heap at the template's height with a saw on it; junk hanging after it.
    b = heap("Kucha_1")
    h = b.h
    b.below(7, 12, h).above(15, 19, h + 4.5)
    saw(b, 9.5, h + 0.2, BOTTOM)
    b.keys([(9.5, h + 2.8), (13.5, h + 2), (17, h + 2.5)]).element(17, h + 1)
    B.append(b)
    # A passage through a crane's load, a hanging saw, a low heap.
    b = heap("Kucha_2")
    h = b.h
    b.gate(8, 12, h - 1.5, h + 2).below(18, 21, h - 3)
    saw(b, 15.5, h + 4.5, TOP)
    b.keys([(10, h + 0.25), (15.5, h + 1.5), (19.5, h - 1)]).element(15.5, h - 2)
    B.append(b)
    # Over a heap, then down under hanging junk.
    b = heap("Kucha_3")
    h = b.h
    b.below(6, 11, h).above(16, 20, h - 0.5)
    b.keys([(8.5, h + 2), (13.5, h + 0.5), (18, h - 2.5)]).element(18, h - 4)
    B.append(b)
    # Low passage, a hanging saw, high passage.
    b = heap("Kucha_4")
    h = b.h
    b.gate(6, 10, h - 1.5, h + 2).gate(17, 21, h + 1.5, h + 5.5)
    saw(b, 13.5, h + 4, TOP)
    b.keys([(8, h + 0.25), (13.5, h + 1.5), (19, h + 3.5)]).element(13.5, h)
    B.append(b)
    # The great heap: fly high along its top.
    b = heap("Kucha_5")
    h = b.h
    b.below(7, 18, h)
    saw(b, 20, h - 3.2, BOTTOM)
    b.keys([(9, h + 2), (11.5, h + 2.3), (14, h + 2.3), (16.5, h + 2)]).element(12.5, h + 3.5)
    B.append(b)
    # A low tunnel under a long crane load, a saw in its floor.
    b = heap("Kucha_6")
    h = b.h
    b.below(5, 8, h - 0.5).above(8, 18, h + 4.5)
    saw(b, 13, h - 1.3, BOTTOM)
    b.keys([(10, h + 2), (13, h + 2.5), (16, h + 2)]).element(19.5, h + 3)
    B.append(b)
    # A slalom of saws: high, low, high.
    b = heap("Kucha_7")
    h = b.h
    saw(b, 8, h + 3, TOP)
    saw(b, 13, h - 2, BOTTOM)
    saw(b, 18, h + 3, TOP)
    b.keys([(8, h - 0.5), (13, h + 1.5), (18, h - 0.5)]).element(10.5, h + 1)
    B.append(b)
    # Low gate, climb, high gate.
    b = heap("Kucha_8")
    h = b.h
    b.gate(6, 11, h - 2.5, h + 1).gate(16, 21, h + 2.5, h + 6)
    b.keys([(8.5, h - 0.75), (13.5, h + 2), (18.5, h + 4.25)]).element(13.5, h + 4.5)
    B.append(b)
    # A gate, a saw rising from the heaps, a lower gate.
    b = heap("Kucha_9")
    h = b.h
    b.gate(6, 9, h - 1.5, h + 2.5).gate(17, 21, h - 2.5, h + 1)
    saw(b, 13, h - 1.5, BOTTOM)
    b.keys([(7.5, h + 0.5), (13, h + 2), (19, h - 0.75)]).element(13, h + 3.8)
    B.append(b)
    # Two heaps with hanging junk between them.
    b = heap("Kucha_10")
    h = b.h
    b.below(6, 9, h - 1.5).above(11, 15, h + 2.5).below(17, 21, h - 1)
    b.keys([(7.5, h + 1), (13, h + 0.5), (19, h + 1.5)]).element(13, h - 2)
    B.append(b)
    return B


# ---------------------------------------------------------------------------------------------
# the scene


def heap_layer(name, spr, heaps, factor, order, y):
    """Camera-borne silhouettes drifting left and leaping 127 u ahead once far behind (three
    pieces of 42.33 u)."""
    kids = []
    piece_w = 127 / 3
    for i in range(3):
        children = [obj(f"Heap_{j + 1}", [hx + (i * 4.1) % 7, y - CAM_Y + hy],
                        comps=[sprite(spr, size=r([w, w * 0.4]), sortingOrder=order)])
                    for j, (hx, hy, w) in enumerate(heaps)]
        kids.append(obj(f"{name}_{i + 1}", [i * piece_w - piece_w, 0, 10],
                        comps=[{"type": "Paralax", "speedMove": factor * MOVE_SPEED},
                               {"type": "NewBGLevel6"}], children=children))
    return kids


def camera_layers():
    kids = [obj("Sky", [0, 0, 10], comps=[sprite("dump_sky", fitView=True,
                                                 sortingOrder=ORDER["sky"])])]
    kids += heap_layer("FarHeaps", "dump_far_heap", [(-15, 0, 16), (0, 0.5, 12), (14, -0.3, 14)],
                       -0.25, ORDER["far"], -4)
    kids += heap_layer("NearHeaps", "dump_near_heap", [(-10, 0, 14), (8, 0.4, 18)],
                       -0.5, ORDER["near"], -5.5)
    kids.append(obj("Smog", [0, -1, 10], comps=[sprite("dump_smog", size=[48, 6],
                                                       sortingOrder=ORDER["mist"])]))
    kids.append(obj("Vignette", [0, 0, 10], comps=[sprite("vignette", fitView=True,
                                                          sortingOrder=ORDER["vignette"])]))
    return kids


def scene():
    camera = pinned_camera(camera_layers(), "#2B2A1F")
    # The body starts tilted at -120 degrees, where the flyer's tilt starts.
    runner = flyer("PlayerControllerGravitation", "glider_sink", "timen_glider",
                   rotation=-120)
    pool = block_fields("blockA", [f"Kucha_{n}" for n in range(1, 11)])
    embers = carriers(
        (-1.0, particles("#FFB060", 3, 3, 0.6, -0.2, 0.06, 360, 90)),
        (-4.5, particles("#C9B15A", 4, 4, 0.5, -0.3, 0.12, 60, 100)),
        (2.5, particles("#9AA3A8", 2, 5, 0.3, 0, 0.1, 360, 180)))
    welcome = [key(f"Welcome_{i + 1}", x, y, "Key_20")
               for i, (x, y) in enumerate([(-9, 1), (-7, 1.8), (-5, 2.4), (-3, 2.4)])]
    return flying_scene(camera, runner, pool, {}, "Kucha_2", HEIGHTS["Kucha_2"], SKIN["ceiling"],
                        ["music_dump"],
                        extra=welcome, carriers_=embers)


def main():
    write_shared()
    write_templates("level6_blocks", [b.template() for b in blocks()])
    write_scene("Level_6", scene())


if __name__ == "__main__":
    main()
    report_missing()
