"""Level 1, the clockwork dusk: its 18 blocks (two pools split at score 1200), its upper and
floor tiles, its fixed opening and its look. Writes scenes/Level_1.json and
scenes/templates/{level1_blocks,tiles}.json."""

from content.pieces import *  # noqa: F401,F403
from content import pieces as P


def block(name):
    """A level-1 block as long as the chainer's distance table says."""
    return Block(name, block_length(1, name))


def level1_blocks():
    """The 18 blocks. Rules: every block starts with at least 3.5 u of ground at height 0 and
    ends with at least 3.9 u of it after its last obstacle, so a jump over the last obstacle can
    land on the start of any successor."""
    B = []
    # ---- early pool: one idea per block ----
    # A gap of 3 with keys over it.
    B.append(block("Tile_Light_1").ground(0, 8).ground(11, END)
             .keys([(8.6, 3.3), (9.5, 3.5), (10.4, 3.3)]).element(15.5, 1.2))
    # Spikes on flat ground, keys to run through.
    B.append(block("Tile_Light_2").ground(0, END).spikes(8, 2)
             .keys([(13.5, 1.0), (14.5, 1.0), (15.5, 1.0)]).element(9, 3.5))
    # A step up onto a raised run and back down.
    B.append(block("Tile_Light_3").ground(0, 7).ground(7, 14, 1).ground(14, END)
             .keys([(9.5, 2.0), (10.5, 2.0), (11.5, 2.0)]).element(18.5, 1.2))
    # Two short gaps.
    B.append(block("Tile_Light_4").ground(0, 6).ground(8.5, 13).ground(16, END)
             .keys([(7.25, 3.3), (14.5, 3.4)]).element(19.5, 1.2))
    # A short block with one narrow gap.
    B.append(block("Tile_Light_5").ground(0, 3.5).ground(5, END).key(4.25, 3.3))
    # A breather: flat, keys and an element.
    B.append(block("Tile_Light_6").ground(0, END)
             .keys([(1.5, 1.0), (2.5, 1.0), (3.5, 1.0)]).element(6, 1.2))
    # A saw rising out of a gap.
    B.append(block("Tile_Light_7").ground(0, 7).ground(11, END).saw(9, 0.0)
             .element(9, 3.9).keys([(14, 1.0), (15, 1.0)]))
    # Spikes just before a two-high wall: one jump clears both; then a drop.
    B.append(block("Tile_Light_8").ground(0, 8).spikes(4, 1).ground(8, 15, 2).ground(15, END)
             .keys([(10.5, 3.0), (11.5, 3.0), (12.5, 3.0)]).element(19, 1.2))
    # Step up, then jump a gap from the raised run.
    B.append(block("Tile_Light_9").ground(0, 5).ground(5, 11, 1).ground(14, END)
             .keys([(12, 3.8), (13, 3.6)]).element(17.5, 1.2))

    # ---- later pool: wider, combined and moving hazards ----
    # A wide gap (5.5), spikes soon after the landing.
    B.append(block("Tile_Medium_1").ground(0, 5).ground(10.5, END).spikes(14.5, 1)
             .keys([(6.5, 3.3), (7.75, 3.9), (9, 3.3)]).element(15, 3.5))
    # A turret at the end of a flat run: jump its bolts, then the turret itself.
    B.append(block("Tile_Medium_2").ground(0, END).turret(15, first=0.8)
             .keys([(6, 1.0), (7, 1.0)]).element(11, 3.5))
    # Falling blocks bridging a long pit.
    B.append(block("Tile_Medium_3").ground(0, 5).falling(7.5, 10).falling(12, 14.5)
             .ground(17, END).keys([(8.75, 1.0), (13.25, 1.0)]).element(19.5, 1.2))
    # A rolling star shuttling between a marker and a spike row.
    B.append(block("Tile_Medium_4").ground(0, END).shuttle(6, 11).spikes(15.5, 2)
             .keys([(3, 1.0), (4, 1.0)]).element(20, 1.2))
    # A jump pad over a pit too wide to jump, spikes after the landing.
    B.append(block("Tile_Medium_5").ground(0, 6).pad(5.2).ground(13.5, END)
             .spikes(17.5, 1).keys([(8, 7.2), (9.5, 7.0), (11, 6.4)]).element(21, 1.2))
    # A saw in a gap whose far side is raised.
    B.append(block("Tile_Medium_6").ground(0, 5).saw(7, 0.3).ground(9, 13, 1)
             .ground(13, END).keys([(10.5, 2.0), (11.5, 2.0)]).element(16, 1.2))
    # Two gaps around an island with spikes on it.
    B.append(block("Tile_Medium_7").ground(0, 3.5).ground(7.5, 12.5).spikes(9.5, 1)
             .ground(15.5, END).keys([(5.5, 3.3), (14, 3.3)]).element(11.75, 1.2))
    # A gap under a turret's fire.
    B.append(block("Tile_Medium_8").ground(0, 8).ground(10.5, END)
             .turret(16.3, first=1.2).keys([(9.25, 3.3)]).element(13, 3.5))
    # Spikes right before a two-high wall, a gap down from the raised run, a saw after it.
    B.append(block("Tile_Medium_9").ground(0, 6).spikes(3.5, 2).ground(6, 12, 2)
             .ground(15, END).saw(17, -0.3).keys([(8, 3.2), (9, 3.2), (13.5, 4.2)])
             .element(10.5, 3.2))
    return B


def with_portal_points(blocks):
    """Every block gets two portal spawn points, on the flat ground that every block starts and
    ends with, so that the portal stands in the first block cloned once the portal delay has
    run out."""
    for b in blocks:
        b.portals([(1.8, 0.0), (b.length - 2.0, 0.0)])
    return blocks


# The blocks in the LevelInterface's pool slots blockA_1 .. blockA_9 and blockB_1 .. blockB_9.
# Up to a score of 1200 the track draws from blockA_1 .. 9; above it from blockB_1, 2, 3, 5, 6, 7
# and blockA_4, 8, 9 (src/track/block_chainers.cpp), so blockB_4, 8 and 9 appear in no run.
EARLY_SLOTS = ["Tile_Light_1", "Tile_Light_2", "Tile_Light_3", "Tile_Light_4", "Tile_Light_5",
               "Tile_Light_6", "Tile_Light_7", "Tile_Light_8", "Tile_Light_9"]
LATER_SLOTS = ["Tile_Medium_1", "Tile_Medium_2", "Tile_Medium_3", "Tile_Medium_4",
               "Tile_Medium_5", "Tile_Medium_6", "Tile_Medium_7", "Tile_Medium_8",
               "Tile_Medium_9"]


# ---------------------------------------------------------------------------------------------
# other templates



# ---------------------------------------------------------------------------------------------
# tile rows

UPPER_WIDTHS = {"BgTiles_1": 5.94, "BgTiles_2": 4.95, "BgTiles_3": 5.94, "BgTiles_4": 3.96}


def tiles():
    T = []
    gear = lambda x: obj("Gear", [x, -1.45], comps=[sprite("gear_near", size=[1.4, 1.4],
                                                            sortingOrder=ORDER["ceiling"] - 1)])
    T.append(upper_tile("BgTiles_1", UPPER_WIDTHS["BgTiles_1"]))
    T.append(upper_tile("BgTiles_2", UPPER_WIDTHS["BgTiles_2"], gear(2.5)))
    T.append(upper_tile("BgTiles_3", UPPER_WIDTHS["BgTiles_3"]))
    T.append(upper_tile("BgTiles_4", UPPER_WIDTHS["BgTiles_4"], gear(1.2)))
    T.append(footer("Footer_1"))
    T.append(footer("Footer_2", tint=[0.86, 0.86, 0.95, 1]))
    return T


# ---------------------------------------------------------------------------------------------
# the scene


def opening_tile(name, x, top, w, chain=None):
    """An opening floor tile: root at its top-left corner (the layout sets these positions).
    With `chain`, the root carries those components and the solid ground is a child."""
    h = top + 8.5
    rows = ground_rows(w, h)
    if chain:
        return obj(name, [x, top], tag="TileGround", layer="Ground", comps=chain, children=[
            obj("Ground", [w / 2, -h / 2], tag="TileGround", layer="Ground", comps=[box([w, h])],
                children=rows)])
    return obj(name, [x, top], tag="TileGround", layer="Ground",
               comps=[box([w, h], [w / 2, -h / 2])],
               children=[obj("Rows", [w / 2, -h / 2], children=rows)])


def camera_layers():
    """Background layers riding on the camera, back to front."""
    kids = []
    kids.append(obj("Sky", [0, 0, 10], comps=[sprite("sky", fitView=True,
                                                     sortingOrder=ORDER["sky"])]))
    kids.append(obj("SunGlow", [6, -4.5, 10], comps=[sprite("sun_glow", size=[22, 9],
                                                              sortingOrder=ORDER["sun"])]))
    kids.append(obj("Stars", [0, 3, 10], comps=[sprite("stars", size=[48, 10], tiled=True,
                                                        sortingOrder=ORDER["stars"])]))
    # Far and near gears at 0.25 and 0.5 of the track's apparent speed.
    far = [(-14, 1.5, 9.5), (-1, -3.0, 7.0), (11, 2.2, 8.0)]
    near = [(-12, -4.6, 6.0), (2.5, -1.0, 4.5), (14, -4.0, 5.5)]
    return kids + parallax_layers([
        ("FarGears", far, -0.25, "gear_far", ORDER["far"]),
        ("NearGears", near, -0.5, "gear_near", ORDER["near"])])


def scene():
    objs = [camera(camera_layers()), services()]
    blocks = block_fields("blockA", EARLY_SLOTS)
    blocks.update(block_fields("blockB", LATER_SLOTS))
    tile_fields = {"footer_1": {"template": "Footer_1"}, "footer_2": {"template": "Footer_2"}}
    tile_fields.update(block_fields("bgTale", [f"BgTiles_{n}" for n in range(1, 5)]))
    tile_fields.update(portal_fields())
    objs.append(level_interface(blocks, tile_fields))
    objs.append(level_music(["music_level_1", "music_level_1b", "music_level_1c"]))
    objs.append(run_sounds())
    objs.append(runner("PlayerController"))
    objs += lines()
    # Ambient sparks, embers and dust ahead of the runner.
    objs += carriers(
        (1.0, particles("#FFD23F", 4, 3, 0.8, -0.1, 0.07, 360, 90)),
        (-2.5, particles("#F2A65A", 3, 2.5, 1.2, -0.4, 0.06, 60, 100)),
        (3.0, particles("#C3B6E6", 2, 4, 0.4, 0, 0.1, 360, 180)))

    # The opening (GenerationLevel_1 puts each in its place; these are the first-visit spots,
    # except t05, which stands where the return opening wants it).
    p_names = ["BgTiles_1", "BgTiles_1", "BgTiles_2", "BgTiles_1", "BgTiles_1", "BgTiles_4",
               "BgTiles_1"]
    p_x = [-24.29, -18.3496, -12.41, -7.46, -1.520051, 4.42, 8.38, 14.32067]
    for i, t in enumerate(p_names):
        objs.append({"template": t, "name": f"p0{i + 1}", "position": [p_x[i], 6]})
    # The last upper tile carries a row name, so the upper row chains on from it.
    objs.append({"template": "BgTiles_1", "name": "BgTiles_1", "position": [p_x[7], 6]})

    t_x = [-24.22583, -18.2858, -12.3461, -6.4063]
    for i, x in enumerate(t_x):
        objs.append(opening_tile(f"t0{i + 1}", x, -4.5, 5.94))
    objs.append(opening_tile("t05", 1.5, -4.5, 5.94))  # return-opening spot
    objs.append(opening_tile("t06", 9.4286, -4.5, 5.94))
    # t07 ends the opening and starts the block chain: its name is a row of the distance table
    # (7.95 on, i.e. a 2 u gap after its 5.94 u of ground).
    objs.append(opening_tile("Tile_Light_6", 15.3685, -4.5, 5.94, chain=[
        box([3, 1], [1.5, -3], trigger=True), {"type": "NewBlock"}]))
    objs.append(opening_tile("t08", 4.483819, -3.51, 4.95))
    objs.append(obj("vitrina_2", [19.89, 2.48], tag="StarMulyazh", layer="Default",
                    comps=[box([3, 4], trigger=True),
                           sprite("showcase", size=[2.4, 3.3], sortingOrder=ORDER["showcase"])]))
    objs.append(obj("star", [3.931433, 1.31228], tag="StarMulyazh", layer="Default",
                    comps=[circle(0.6, trigger=True),
                           sprite("star_big", size=[1.6, 1.6], sortingOrder=ORDER["pickup"])]))
    for i, (x, y) in enumerate([(4.50746, -1.226536), (5.25, -0.65), (6.04, -0.2),
                                (6.96, -0.01)]):
        objs.append({"template": "Key", "name": f"key0{i + 1}", "position": [x, y]})
    objs.append(obj("particle", [19.89, 0.2], tag="StarMulyazh", layer="Default",
                    comps=[box([0.5, 0.5], trigger=True),
                           {"type": "ParticleSystem", "startColor": "#FFD23F", "rate": 6,
                            "lifetime": 2.5, "speed": 0.6, "gravity": -0.2, "size": 0.08,
                            "spread": 360, "direction": 90}]))
    gen = {"type": "GenerationLevel_1"}
    for i in range(1, 8):
        gen[f"p0{i}"] = {"object": f"p0{i}"}
    gen["p08"] = {"object": "BgTiles_1"}
    for i in range(1, 7):
        gen[f"t0{i}"] = {"object": f"t0{i}"}
    gen["t07"] = {"object": "Tile_Light_6"}
    gen["t08"] = {"object": "t08"}
    gen["vitrina_2"] = {"object": "vitrina_2"}
    gen["star"] = {"object": "star"}
    for i in range(1, 5):
        gen[f"key0{i}"] = {"object": f"key0{i}"}
    gen["particle"] = {"object": "particle"}
    objs.append(obj("GenerationLevel_1", comps=[gen]))

    # The floor row: plain pieces under the opening, then the first chaining piece.
    for i, x in enumerate([-35.5, -25, -14.5, -4, 6.5]):
        objs.append(footer(f"Floor_0{i + 1}", chain=False, pos=[x, -9.47]))
    objs.append({"template": "Footer_1", "name": "Footer_1", "position": [17, -9.47]})

    objs += screens()
    return {"gravity": [0, -29.43], "objects": objs}


def main():
    write_templates("level1_blocks",
                    [b.template() for b in with_portal_points(level1_blocks())])
    write_templates("tiles", tiles())
    write_scene("Level_1", scene())


if __name__ == "__main__":
    main()
    report_missing()
