"""Level 3, the city of mechanisms: a night skyline of towers with lit windows, chimneys and
cogs on their roofs under a pale moon; verdigris copper track over slate; clouds drifting
over the rooftops and steam. 18 blocks: nine early ones (score up to 500), then the middle
pool mixes in six B blocks, and above 1500 all nine B blocks, the last three the hardest."""

from content.chained import *  # noqa: F401,F403

TRACK_Y = -4.51
SKIN = Skin(top="l3_tile_top", body="l3_tile_body", deep="l3_tile_deep",
            ceiling="l3_tile_top", floor="l3_floor")
CHAINER = "NewBlock_3"


def blocks():
    def b(n, obstacles, **kw):
        name = f"Tile_L3_{n}"
        return Course(name, block_length(3, name), CHAINER, SKIN, obstacles, **kw)

    return [
        # early pool
        b(1, [("spikes", 1)], element_at=17.5),
        b(2, [("gap", 3)], element_at=18),
        b(3, [("step", 1, 8)]),
        b(4, [("gap", 3.5)], element_at=17.5),
        b(5, [("spikes", 2)], element_at=5.5),
        b(6, [("step", 2, 6)], element_at=18.5),
        b(7, [("saw",)], element_at=17.5),
        b(8, [("gap", 2.5)], element_at=18),
        b(9, [("spikewall",)]),
        # B blocks: middle pool from 501, all of them above 1500
        b(10, [("gap", 5)], element_at=17.5),
        b(11, [("turret", 1.0)], element_at=7.5),
        b(12, [("pad",)], element_at=18.5),
        b(13, [("falling",)]),
        b(14, [("shuttle",)], element_at=19),
        b(15, [("spikes", 2), ("gap", 3)], lead=4.0, tail=4.0),
        b(16, [("gap", 3), ("saw",)], lead=4.0, tail=4.0),
        b(17, [("saw",), ("spikes", 2)], lead=4.0, tail=4.0),
        b(18, [("spikes", 1), ("gap", 4)], lead=4.0, tail=4.0),
    ]


def pools():
    p = {f"blockA_{n}": f"Tile_L3_{n}" for n in range(1, 10)}
    p.update({f"blockB_{n}": f"Tile_L3_{n + 9}" for n in range(1, 10)})
    return p


def tiles():
    return [upper_piece_single("CityCables", "l3_cable", solid=False),
            footer("Footer_L3_1", skin=SKIN),
            footer("Footer_L3_2", tint=[0.88, 0.94, 0.94, 1], skin=SKIN)]


def ambient():
    """Clouds over the rooftops: drifting a sixth of a unit per second, removed with their
    body by the tile end line."""
    T = []
    for n in range(1, 6):
        T.append(obj(f"City_Cloud_{n}", tag="StarMulyazh", layer="Default", comps=[
            {"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0},
            box([1, 1], trigger=True),
            sprite(f"l3_cloud_{n}", sortingOrder=ORDER["mist"]),
            {"type": "ZvezdyMove"}]))
    return T


def camera_layers():
    kids = [obj("Sky", [0, 0, 10], comps=[sprite("l3_sky", fitView=True, sortingOrder=ORDER["sky"])]),
            obj("Moon", [8, 2.2, 10], comps=[sprite("l3_moon", size=[3, 3],
                                                    sortingOrder=ORDER["sun"])]),
            obj("Stars", [0, 3, 10], comps=[sprite("stars", size=[48, 10], tiled=True,
                                                   sortingOrder=ORDER["stars"])])]

    def towers(names, base_y, spread, seed):
        def build(i):
            out = []
            x = -21.0 + (i * 2.9 + seed) % 4
            j = 0
            while x < 21:
                name = names[(i * 3 + j) % len(names)]
                w, h = {"l3_tower_far_1": (3.2, 9), "l3_tower_far_2": (2.4, 7),
                        "l3_tower_far_3": (4.0, 11), "l3_tower_far_4": (2.8, 8),
                        "l3_tower_near_1": (3.6, 8), "l3_tower_near_2": (2.6, 6),
                        "l3_tower_near_3": (4.4, 9.5)}[name]
                order = ORDER["far"] if "far" in name else ORDER["near"]
                out.append(obj(f"Tower_{j + 1}", [x + w / 2, base_y + h / 2], comps=[
                    sprite(name, sortingOrder=order)]))
                x += w + spread
                j += 1
            return out
        return build

    kids += layer_pieces("FarTowers", towers(
        ["l3_tower_far_1", "l3_tower_far_2", "l3_tower_far_3", "l3_tower_far_4"], -8.5, 0.8, 0),
        -0.25)
    kids += layer_pieces("NearTowers", towers(
        ["l3_tower_near_1", "l3_tower_near_2", "l3_tower_near_3"], -9.5, 3.5, 1.5), -0.5)
    kids.append(obj("Mist", [0, -3.2, 10], comps=[sprite("mist", size=[48, 4],
                                                         sortingOrder=ORDER["mist"])]))
    kids.append(obj("Vignette", [0, 0, 10], comps=[sprite("l3_vignette", fitView=True,
                                                          sortingOrder=ORDER["vignette"])]))
    # The cloud spawner rides just beyond the right edge of the view.
    spawner = {"type": "NewCloudSpawn", "timeSpawnMin": 1.2, "timeSpawnMax": 3.0}
    for n in range(1, 6):
        spawner[f"cloud_{n}"] = {"template": f"City_Cloud_{n}"}
    kids.append(obj("CloudSpawner", [16, 0, 10], comps=[spawner]))
    return kids


def world():
    t = tiles()
    return World(3, CHAINER, SKIN, TRACK_Y, "#07121F", camera_layers(),
                 ((1.0, particles("#C8D8DC", 3, 4, 0.6, -0.4, 0.16, 40, 95)),
                  (-2.5, particles("#FFC766", 2, 2.5, 0.8, -0.2, 0.05, 360, 90)),
                  (3.0, particles("#9FC9BD", 2, 4, 0.3, 0, 0.08, 360, 180))),
                 ("single", t[:1]), t[1:], music="music_city")


def main():
    write_templates("level3_blocks", [b.template() for b in blocks()])
    write_templates("level3_tiles", tiles() + ambient())
    write_scene("Level_3", scene(world(), blocks(), pools(), block_length(3, "StartTiles")))


if __name__ == "__main__":
    main()
    report_missing()
