"""What the chained levels (2 to 4) share: blocks composed from obstacles, the "StartTiles"
opening, rows of upper and floor tiles started in the scene, and the scene around them. A
level module gives its look (a World) and its block list."""

import copy

from content.pieces import *  # noqa: F401,F403

# Level 1's tuning: the double-jump runner keeps the same run speed and jump.
GAP_KEYS_RISE = 3.3


class Course(Block):
    """A block laid out as obstacles on flat ground: `lead` units of ground, then obstacles
    spaced evenly, then ground to the block's end. Every obstacle keeps the ground at height 0
    on both of its sides; keys mark the line of the jump over it, and a high key worth 20
    rewards the air jump."""

    def __init__(self, name, length, chainer, skin, obstacles, lead=4.0, tail=4.5,
                 element_at=None, decor=None, high_keys=True):
        super().__init__(name, length, chainer, skin)
        widths = [obstacle_width(o) for o in obstacles]
        free = length - lead - tail - sum(widths)
        between = free / (len(obstacles) - 1) if len(obstacles) > 1 else 0.0
        assert free >= 0 and (len(obstacles) < 2 or between >= 3.0), (name, free, between)
        x = lead if len(obstacles) > 1 else lead + free / 2
        ground_from = 0.0
        for o, w in zip(obstacles, widths):
            ground_from = self._obstacle(o, x, ground_from, high_keys)
            x += w + between
        self.ground(ground_from, length)
        if element_at is not None:
            self.element(element_at, 1.2)
        for d in decor or []:
            self.add(d)

    def _obstacle(self, o, x, ground_from, high_keys):
        """Lays obstacle `o` starting at x; returns where the ground after it starts."""
        kind = o[0]
        if kind == "gap":
            w = o[1]
            self.ground(ground_from, x)
            mid = x + w / 2
            self.keys([(mid - 0.9, GAP_KEYS_RISE), (mid, GAP_KEYS_RISE + 0.3),
                       (mid + 0.9, GAP_KEYS_RISE)])
            if high_keys:
                self.key20(mid + 2.2, 5.6)
            return x + w
        if kind == "spikes":
            w = o[1]
            self.spikes(x, w)
            self.keys([(x + w / 2, 3.2)])
            if high_keys:
                self.key20(x + w / 2 + 1.6, 5.8)
            return ground_from
        if kind == "step":
            h, w = o[1], o[2]
            self.ground(ground_from, x)
            self.ground(x, x + w, h)
            self.keys([(x + w / 2 - 1, h + 1.0), (x + w / 2, h + 1.0), (x + w / 2 + 1, h + 1.0)])
            return x + w
        if kind == "spikewall":
            # Spikes right before a two-high wall: one jump clears both; then a drop.
            self.spikes(x, 1)
            self.ground(ground_from, x + 4)
            self.ground(x + 4, x + 10, 2)
            self.keys([(x + 6, 3.0), (x + 7, 3.0), (x + 8, 3.0)])
            if high_keys:
                self.key20(x + 5.5, 6.6)
            return x + 10
        if kind == "saw":
            # A saw rising out of a four-wide gap.
            self.ground(ground_from, x)
            self.saw(x + 2, 0.0)
            self.key(x + 2, 3.9)
            return x + 4
        if kind == "pad":
            # A jump pad before a pit too wide to jump.
            self.ground(ground_from, x + 1.5)
            self.pad(x + 0.7)
            self.keys([(x + 3.8, 7.2), (x + 5.3, 7.0), (x + 6.8, 6.4)])
            return x + 9.0
        if kind == "turret":
            self.turret(x + 2.5, first=o[1] if len(o) > 1 else 1.0, stop=x - 6.5)
            self.keys([(x - 3, 1.0), (x - 2, 1.0)])
            return ground_from
        if kind == "falling":
            self.ground(ground_from, x)
            self.falling(x + 2.5, x + 5).falling(x + 7, x + 9.5)
            self.keys([(x + 3.75, 1.0), (x + 8.25, 1.0)])
            return x + 12
        if kind == "shuttle":
            self.shuttle(x, x + 5)
            self.spikes(x + 9.5, 2)
            return ground_from
        raise ValueError(kind)


def obstacle_width(o):
    kind = o[0]
    return {"gap": lambda: o[1], "spikes": lambda: o[1], "step": lambda: o[2],
            "spikewall": lambda: 10, "saw": lambda: 4, "pad": lambda: 9.0,
            "turret": lambda: 3.5, "falling": lambda: 12, "shuttle": lambda: 11.5}[kind]()


def start_tiles(length, chainer, skin, track_y, x0=-12.0, trigger_to=14.0):
    """The block that starts the chain: stands in the scene and is removed by the background
    end line (by its name; its root carries no tag the tile end line removes). Its trigger
    reaches past where the front marker starts, so the marker leaves it soon after the start."""
    b = Block("StartTiles", length, chainer, skin)
    b.ground(0, length)
    b.keys([(6, 1.0), (7, 1.0), (8, 1.0)])
    t = b.template()
    t["tag"] = "Untagged"
    t["components"][0] = box([trigger_to, 1], [trigger_to / 2, -3], trigger=True)
    t["position"] = r([x0, track_y])
    return t


def shifted(o, dx, dy):
    o = dict(o)
    p = o.get("position", [0, 0])
    o["position"] = r([p[0] + dx, p[1] + dy] + list(p[2:]))
    return o


class World:
    """A chained level's look and tuning."""

    def __init__(self, level, chainer, skin, track_y, background, camera_layers, carriers,
                 upper, floors, extra=None, music="music_level_1"):
        self.level = level
        self.chainer = chainer
        self.skin = skin
        self.track_y = track_y
        self.background = background
        self.camera_layers = camera_layers
        self.carriers = carriers
        self.upper = upper      # (kind, [(template name, object)...]) see upper_row()
        self.floors = floors    # [footer template objects]
        self.extra = extra or []
        self.music = music


def upper_row(world):
    """The upper row's opening in the scene: plain copies, then the piece that chains on."""
    kind, templates = world.upper
    names = [t["name"] for t in templates]
    objs = []
    if kind == "level2":
        x, w, y = -30.0, 5.94, 5.77
        for i in range(6):
            objs.append({"template": names[i % len(names)], "name": f"Up_0{i + 1}",
                         "position": r([x + i * w, y])})
        objs.append({"template": names[0], "name": names[0], "position": r([x + 6 * w, y])})
    else:  # one repeated piece 20.08 wide at 4.17
        objs.append({"template": names[0], "name": "Up_01", "position": [-34.1, 4.17]})
        objs.append({"template": names[0], "name": "Up_02", "position": [-14.02, 4.17]})
        objs.append({"template": names[0], "name": names[0], "position": [6.06, 4.17]})
    return objs


def plain_floor(template, name, x):
    """A copy of a floor template without its chaining step: the opening's pieces lie under the
    start, and only the row's last piece chains the next one on (as in level 1)."""
    f = copy.deepcopy(template)
    f["name"] = name
    f["position"] = [x, -9.47]
    f["components"] = [c for c in f.get("components", []) if c.get("type") != "NewDno"]
    return f


def floor_row(world):
    objs = []
    for i, x in enumerate([-35.5, -25, -14.5, -4, 6.5]):
        objs.append(plain_floor(world.floors[i % 2], f"Floor_0{i + 1}", x))
    name = world.floors[0]["name"]
    objs.append({"template": name, "name": name, "position": [17, -9.47]})
    return objs


def scene(world, blocks, pools, start_length):
    """The level scene: `pools` maps the controller's template fields to block names."""
    objs = [camera(world.camera_layers, world.background), services()]
    fields = {k: {"template": v} for k, v in pools.items()}
    tile_fields = {"footer_1": {"template": world.floors[0]["name"]},
                   "footer_2": {"template": world.floors[1]["name"]}}
    kind, templates = world.upper
    if kind == "level2":
        for n in range(1, 5):
            tile_fields[f"bgTale_lvl_2_{n}"] = {"template": templates[(n - 1) % len(templates)]["name"]}
    else:
        tile_fields["bgTale_1"] = {"template": templates[0]["name"]}
    objs.append(level_interface(fields, tile_fields))
    objs.append(runner("PlayerControllerDouble", y=world.track_y + 0.8))
    objs += lines()
    objs += carriers(*world.carriers)
    # The opening: ground behind the start, then the chain's first block.
    objs.append(shifted(ground("OpeningGround", -45, -12, skin=world.skin), 0, world.track_y))
    objs.append(start_tiles(start_length, world.chainer, world.skin, world.track_y))
    objs += upper_row(world)
    objs += floor_row(world)
    objs.append(level_music([world.music]))
    objs.append(run_sounds())
    objs += world.extra
    objs += screens()
    return {"gravity": [0, -29.43], "objects": objs}


def upper_piece_level2(name, w, skin, decor=None):
    """An upper piece of level 2's row (NewBGTalesLevel2): root at its left edge, y 5.77."""
    return upper_tile(name, w, decor, chainer="NewBGTalesLevel2", skin=skin)


def upper_piece_single(name, sprite_name, solid, order=None):
    """A 20.08 wide upper piece (NewBGTalesLevel4): root at its left edge, y 4.17; the strip
    is drawn from a sprite; `solid` adds a ceiling box along its top."""
    w = 20.08
    kids = [obj("Strip", [w / 2, 0.4], comps=[sprite(sprite_name,
                                                     sortingOrder=order or ORDER["ceiling"])])]
    if solid:
        kids.append(obj("Ceiling", [w / 2, 1.33], tag="BG_Tile", layer="Ceiling",
                        comps=[box([w, 1])]))
    return obj(name, tag="BG_Tile", layer="Ceiling",
               comps=[box([0.5, 1], [0.35, 0], trigger=True), {"type": "NewBGTalesLevel4"}],
               children=kids)


def layer_pieces(name, children_of, factor, order_hint=None):
    """Three 42.33 u camera-borne pieces of a parallax layer (as level 1's gears): children_of(i)
    gives piece i's children."""
    piece_w = 127 / 3
    out = []
    for i in range(3):
        out.append(obj(f"{name}_{i + 1}", [i * piece_w - piece_w, 0, 10],
                       comps=[{"type": "Paralax", "speedMove": factor * MOVE_SPEED},
                              {"type": "NewBGLevel6"}], children=children_of(i)))
    return out
