"""Level 5, the bottomless ocean: the jet runner between basalt stones and sea mines, fish
shoals, jellyfish, bubbles and light from above. Ten blocks "kamen_1" .. "kamen_10", each as
long as its distance, every one placed with its root at y 1. Writes scenes/Level_5.json and
scenes/templates/level5_blocks.json."""

from content.pieces import (ORDER, MOVE_SPEED, RUNNER_X, obj, sprite, r, write_templates,
                            write_scene, write_shared, report_missing, block_fields, carriers,
                            particles, key, block_length)
from content.flying import (FlyBlock, BOTTOM, TOP, CAM_Y, behaviour, comps, pinned_camera,
                            flyer, flying_scene)

ROOT_Y = 1.0
SKIN = {"wall": "ocean_rock", "hazard": "ocean_mine", "chain": "ocean_chain",
        "ceiling": "ocean_surface"}


def stone(name):
    return FlyBlock(name, block_length(5, name), "NewBlock_5", ROOT_Y, SKIN)


def weed(b, x, top):
    return b.decor("Weed", x, top + 0.9, [sprite("ocean_weed", sortingOrder=ORDER["track"] - 1)])


def jelly(b, x, y, speed):
    return b.decor("Jelly", x, y, comps(sprite("ocean_jelly", sortingOrder=ORDER["near"] + 5),
                                        behaviour("MeduzaMove", speedMeduza=speed)))


def blocks():
    B = []
    # Three gates, middle, low, high.
    b = stone("kamen_1").gate(6, 9, -1, 3.5).gate(15, 18, -3.5, 1).gate(24, 28, 1, 5)
    b.keys([(7.5, 1.25), (16.5, -1.25), (26, 3)]).element(21, 1)
    weed(b, 16, -3.5)
    B.append(jelly(b, 12, 4.5, -0.25))
    # A field of moored mines with lanes between them.
    b = stone("kamen_2").below(14, 19, -3.8)
    for x, y in [(8, 2.5), (12, -2), (17, 4), (21, 0), (25, -3.2), (29, 3)]:
        b.hazard(x, y, anchor=BOTTOM if y < 1 else TOP)
    b.keys([(8, -1), (12, 2.5), (17, 0.5), (21, 4), (25, 1)]).element(29, -0.5)
    weed(b, 17.5, -3.8)
    B.append(b)
    # A middle tunnel, then a low one with a mine at its mouth.
    b = stone("kamen_3").gate(6, 14, 0, 4.5).gate(19, 27, -3, 1.5).hazard(17, 4, anchor=TOP)
    b.keys([(8, 2.25), (10.5, 2.25), (13, 2.25), (21, -0.75), (23.5, -0.75), (26, -0.75)])
    b.element(17, 0)
    B.append(b)
    # Over a reef, under an overhang, over a reef.
    b = stone("kamen_4").below(6, 10, 1).above(16, 21, 0.5).below(26, 29, 2)
    b.hazard(13, 5, anchor=TOP).keys([(8, 3), (18.5, -1.5), (27.5, 4)]).element(13, -2)
    weed(b, 7, 1)
    weed(b, 27, 2)
    B.append(jelly(b, 22, -3, 0.3))
    # A gate, a mine mid-water, a high gate, a mine that pushes down, a low gate.
    b = stone("kamen_5").gate(6, 10, -2, 2.5).hazard(14, 0.25, anchor=BOTTOM)
    b.gate(18, 22, 1, 5).hazard(25, 3.8, anchor=TOP).gate(26.5, 29, -2.5, 1.5)
    b.keys([(8, 0.25), (14, 3), (20, 3), (27.75, -0.5)]).element(14, -3)
    B.append(b)
    # A breather: one wide gate and a mine below.
    b = stone("kamen_6").gate(8, 12, -1.5, 3).hazard(17, -2.5, anchor=BOTTOM)
    b.keys([(6, 1), (10, 0.75), (14, 1.5), (17, 1.5), (20, 1)]).element(17, 4)
    B.append(jelly(b, 15, 3, -0.2))
    # A reef below and an overhang above, offset.
    b = stone("kamen_7").below(7, 12, -1).above(14, 19, 2.5)
    b.keys([(9.5, 1), (16.5, 0), (19.5, 0.5)]).element(13, 4)
    weed(b, 9, -1)
    B.append(b)
    # Mine pairs: thread between them, then over or under a lone one, then a gate.
    b = stone("kamen_8").hazard(10, 4.2, anchor=TOP).hazard(10, -2.2, anchor=BOTTOM)
    b.hazard(17, 1, anchor=BOTTOM).gate(24, 30, -1, 3)
    b.keys([(10, 1), (17, 4), (27, 1)]).element(21, 0.5)
    B.append(jelly(b, 14, -3.5, 0.3))
    # Low tunnel, high tunnel, a mine between them.
    b = stone("kamen_9").gate(6, 12, -4, 0).hazard(16, -3, anchor=BOTTOM).gate(20, 27, 1.5, 5.5)
    b.keys([(8, -2), (10, -2), (16, 1), (22, 3.5), (25, 3.5)]).element(30, 1)
    B.append(b)
    # A high gate, a mine, a low gate with a mine over its exit.
    b = stone("kamen_10").gate(6, 10, 0.5, 5).hazard(14, -0.5, anchor=BOTTOM)
    b.gate(18, 23, -3, 1.5).hazard(24.5, 4, anchor=TOP)
    b.keys([(8, 2.75), (14, 3), (20.5, -0.75)]).element(26, 0)
    B.append(b)
    return B


# ---------------------------------------------------------------------------------------------
# fish

FISH = [  # (sprite, scale, min speed, max speed)
    ("ocean_fish_silver", 1.0, 3, 6), ("ocean_fish_silver", 0.8, 4, 7),
    ("ocean_fish_coral", 1.0, 2, 5), ("ocean_fish_silver", 1.2, 3, 5),
    ("ocean_fish_coral", 0.8, 3, 6), ("ocean_fish_silver", 0.9, 5, 8),
    ("ocean_fish_big", 1.0, 1, 3), ("ocean_fish_coral", 1.4, 2, 4),
    ("ocean_fish_big", 0.8, 2, 4), ("ocean_fish_silver", 1.5, 4, 6),
    ("ocean_fish_big", 1.3, 1, 2)]


def fish():
    """Eleven fish templates (shoals of three small ones or one big one), swimming left."""
    T = []
    for n, (spr, scale, lo, hi) in enumerate(FISH, 1):
        big = spr == "ocean_fish_big"
        offsets = [(0, 0)] if big else [(0, 0), (0.7, 0.35), (0.9, -0.3)]
        kids = [obj(f"Fish_{i + 1}", [dx, dy, 0],
                    comps=[sprite(spr, sortingOrder=ORDER["near"] + 8 + n % 2)])
                for i, (dx, dy) in enumerate(offsets)]
        T.append(obj(f"OceanFish_{n}", scale=[scale, scale, 1],
                     comps=comps(behaviour("FishMove", speedMoveFishMin=lo,
                                           speedMoveFishMax=hi)),
                     children=kids))
    return T


def fish_spawner():
    """Rides with the camera just beyond the right edge of the view."""
    fields = {f"fish_{n}": {"template": f"OceanFish_{n}"} for n in range(1, 12)}
    fields.update({"timeSpawnMin": 1.2, "timeSpawnMax": 3.0})
    return obj("FishSpawn", [16, 0, 0], comps=comps(behaviour("NewFishSpawn", **fields)))


# ---------------------------------------------------------------------------------------------
# the scene


def camera_layers():
    kids = [obj("Water", [0, 0, 10], comps=[sprite("ocean_water", fitView=True,
                                                   sortingOrder=ORDER["sky"])]),
            obj("Shafts", [2, 2, 10], comps=[sprite("ocean_shafts", size=[30, 17],
                                                    sortingOrder=ORDER["sun"])])]
    # Sunken gears far behind, drifting at a quarter of the runner's speed, wrapping forward.
    piece_w = 127 / 3
    gears = [(-14, -2.5, 9), (0, 3, 6), (12, -4, 7.5)]
    for i in range(3):
        children = [obj(f"Gear_{j + 1}", [gx + (i * 3.7) % 6, gy - CAM_Y],
                        comps=[sprite("ocean_far_gear", size=r([s, s]),
                                      sortingOrder=ORDER["far"])])
                    for j, (gx, gy, s) in enumerate(gears)]
        kids.append(obj(f"FarGears_{i + 1}", [i * piece_w - piece_w, 0, 10],
                        comps=[{"type": "Paralax", "speedMove": -0.25 * MOVE_SPEED},
                               {"type": "NewBGLevel6"}], children=children))
    kids.append(fish_spawner())
    kids.append(obj("Vignette", [0, 0, 10], comps=[sprite("vignette", fitView=True,
                                                          sortingOrder=ORDER["vignette"])]))
    return kids


def jet():
    """The jet under the runner's tank: bubbles and flame, coloured and paced by the runner."""
    return obj("Jet", [-0.35, -0.55, 0], comps=[
        particles("#DAB37280", 90, 0.45, 4.5, -1.0, 0.3, 24, 245),
        # No sprite of its own: it only sets where the particles are drawn, behind the runner.
        {"type": "SpriteRenderer", "sortingOrder": ORDER["runner"] - 1}])


def scene():
    camera = pinned_camera(camera_layers(), "#020915")
    runner = flyer("PlayerControllerGravitation2", "jet_rise", "timen_jet",
                   extra={"jetpack": {"object": "timen/Jet"}}, children=[jet()])
    pool = block_fields("blockA", [f"kamen_{n}" for n in range(1, 11)])
    bubbles = carriers(
        (-1.0, particles("#CFEFFF", 5, 4, 0.6, -0.6, 0.08, 40, 90)),
        (-4.5, particles("#9FD9F0", 4, 4.5, 0.8, -0.8, 0.06, 30, 95)),
        (2.0, particles("#B7A6FF", 2, 5, 0.3, -0.2, 0.1, 360, 90)))
    # Open water before the first stone, with a welcome of keys.
    welcome = [key(f"Welcome_{i + 1}", x, y, "Key_20")
               for i, (x, y) in enumerate([(-9, 1), (-7, 1.8), (-5, 2.4), (-3, 2.4)])]
    return flying_scene(camera, runner, pool, {}, "kamen_6", ROOT_Y, SKIN["ceiling"],
                        ["music_ocean"], extra=welcome,
                        carriers_=bubbles)


def main():
    write_shared()
    B = blocks()
    write_templates("level5_blocks", [b.template() for b in B] + fish())
    write_scene("Level_5", scene())


if __name__ == "__main__":
    main()
    report_missing()
