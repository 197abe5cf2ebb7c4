#!/usr/bin/env python3
"""Generates the level-1 content: scenes/Level_1.json and scenes/templates/*.json.

Run it from anywhere (it writes into the repository it sits in); the JSON files it writes are the content. Sprite names are used
only when a sprites/*.json file defines them (a missing name is a load error), so running it
again after new sprites land fills them in.

Geometry conventions (world units):
  * A track block's root is its left edge at the ground line: the chainer places it at
    y -4.5, where the normal ground top lies; local y 0 is that top, local y -4 the floor row's
    top (world -8.5). Blocks begin and end with ground at local y 0.
  * Ground pieces carry their solid box on the piece object itself (tag TileGround, layer
    Ground) and draw rows of tile sprites on children.
  * The chaining trigger of a block sits on its root, inside the ground (local y -3), and covers
    the first half of the block: the front marker leaves it when the runner is about
    16.14 - L/2 short of the block's end, so the successor is created at least L/2 - 1.66 u
    beyond the right edge of a 16:9 view.
"""

import glob
import json
import os
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENES = os.path.join(ROOT, "scenes")

# ---------------------------------------------------------------------------------------------
# sprites that exist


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
    "turret": 10, "socket": 19, "pickup": 20, "runner": 30, "vignette": 100,
}

# ---------------------------------------------------------------------------------------------
# track pieces (local to a block root whose y 0 is the ground top)

GROUND_BOTTOM = -4.0  # local y of the floor row's top (world -8.5)


def ground(name, x0, x1, top=0.0):
    """Solid ground from x0 to x1 with its top at local y `top`, down to the floor row."""
    w = x1 - x0
    h = top - GROUND_BOTTOM
    cx = x0 + w / 2
    cy = top - h / 2
    rows = [obj("Top", [0, h / 2 - 0.5], comps=[sprite("tile_top", size=r([w, 1]), tiled=True,
                                                        sortingOrder=ORDER["track"])])]
    if h > 1:
        rows.append(obj("Body", [0, h / 2 - 1.5],
                        comps=[sprite("tile_body", size=r([w, 1]), tiled=True,
                                      sortingOrder=ORDER["track"])]))
    if h > 2:
        deep = h - 2
        rows.append(obj("Deep", [0, -h / 2 + deep / 2],
                        comps=[sprite("tile_body_deep", size=r([w, deep]), tiled=True,
                                      sortingOrder=ORDER["track"])]))
    return obj(name, [cx, cy], tag="TileGround", layer="Ground", comps=[box([w, h])],
               children=rows)


def spikes(name, x0, width, top=0.0):
    """A strip of spikes `width` u long (whole units: the sprite holds two spikes per unit)
    standing on ground whose top is `top`."""
    w = width
    return obj(name, [x0 + w / 2, top + 0.375], tag="DeathCol", layer="Hazard",
               comps=[box([w - 0.1, 0.5], [0, -0.1], trigger=True),
                      sprite("spikes", size=r([w, 0.75]), tiled=True,
                             sortingOrder=ORDER["spikes"])])


def saw(name, x, y, post=True):
    """A saw of radius 1.2 (deadly radius 1.0) centred at (x, y), on a post down to the floor."""
    children = []
    if post:
        length = y - GROUND_BOTTOM
        children.append(obj("Post", [0, -length / 2],
                            comps=[sprite("saw_post", size=r([0.24, length]),
                                          sortingOrder=ORDER["spikes"] - 1)]))
    return obj(name, [x, y], tag="DeathCol", layer="Hazard",
               comps=[circle(1.0, trigger=True),
                      sprite("saw", size=[2.4, 2.4], sortingOrder=ORDER["spikes"])],
               children=children)


def key(name, x, y):
    return {"template": "Key", "name": name, "position": r([x, y])}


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


class Block:
    def __init__(self, name, length):
        self.name = name
        self.length = length
        self.pieces = []
        self.counts = {}

    def _n(self, kind):
        self.counts[kind] = self.counts.get(kind, 0) + 1
        return f"{kind}_{self.counts[kind]}"

    def ground(self, x0, x1, top=0.0):
        self.pieces.append(ground(self._n("Ground"), x0, x1, top))
        return self

    def spikes(self, x0, width, top=0.0):
        self.pieces.append(spikes(self._n("Spikes"), x0, width, top))
        return self

    def saw(self, x, y):
        self.pieces.append(saw(self._n("Saw"), x, y))
        return self

    def key(self, x, y):
        self.pieces.append(key(self._n("Key"), x, y))
        return self

    def keys(self, points):
        for x, y in points:
            self.key(x, y)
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

    def template(self):
        half = self.length / 2
        return obj(self.name, tag="TileGround", layer="Ground",
                   comps=[box([half, 1], [half / 2, -3], trigger=True), {"type": "NewBlock"}],
                   children=self.pieces)


def level1_blocks():
    """The 18 blocks. Rules: every block starts with at least 3.5 u of ground at height 0 and
    ends with at least 3.9 u of it after its last obstacle, so a jump over the last obstacle can
    land on the start of any successor."""
    B = []
    # ---- early pool: one idea per block ----
    # A gap of 3 with keys over it.
    B.append(Block("Tile_Light_1", 19.83).ground(0, 8).ground(11, 19.83)
             .keys([(8.6, 3.3), (9.5, 3.5), (10.4, 3.3)]).element(15.5, 1.2))
    # Spikes on flat ground, keys to run through.
    B.append(Block("Tile_Light_2", 19.81).ground(0, 19.81).spikes(8, 2)
             .keys([(13.5, 1.0), (14.5, 1.0), (15.5, 1.0)]).element(9, 3.5))
    # A step up onto a raised run and back down.
    B.append(Block("Tile_Light_3", 22.86).ground(0, 7).ground(7, 14, 1).ground(14, 22.86)
             .keys([(9.5, 2.0), (10.5, 2.0), (11.5, 2.0)]).element(18.5, 1.2))
    # Two short gaps.
    B.append(Block("Tile_Light_4", 22.8).ground(0, 6).ground(8.5, 13).ground(16, 22.8)
             .keys([(7.25, 3.3), (14.5, 3.4)]).element(19.5, 1.2))
    # A short block with one narrow gap.
    B.append(Block("Tile_Light_5", 8.96).ground(0, 3.5).ground(5, 8.96).key(4.25, 3.3))
    # A breather: flat, keys and an element.
    B.append(Block("Tile_Light_6", 7.95).ground(0, 7.95)
             .keys([(1.5, 1.0), (2.5, 1.0), (3.5, 1.0)]).element(6, 1.2))
    # A saw rising out of a gap.
    B.append(Block("Tile_Light_7", 19.83).ground(0, 7).ground(11, 19.83).saw(9, 0.0)
             .element(9, 3.9).keys([(14, 1.0), (15, 1.0)]))
    # Spikes just before a two-high wall: one jump clears both; then a drop.
    B.append(Block("Tile_Light_8", 23).ground(0, 8).spikes(4, 1).ground(8, 15, 2).ground(15, 23)
             .keys([(10.5, 3.0), (11.5, 3.0), (12.5, 3.0)]).element(19, 1.2))
    # Step up, then jump a gap from the raised run.
    B.append(Block("Tile_Light_9", 21).ground(0, 5).ground(5, 11, 1).ground(14, 21)
             .keys([(12, 3.8), (13, 3.6)]).element(17.5, 1.2))

    # ---- later pool: wider, combined and moving hazards ----
    # A wide gap (5.5), spikes soon after the landing.
    B.append(Block("Tile_Medium_1", 19.83).ground(0, 5).ground(10.5, 19.83).spikes(14.5, 1)
             .keys([(6.5, 3.3), (7.75, 3.9), (9, 3.3)]).element(15, 3.5))
    # A turret at the end of a flat run: jump its bolts, then the turret itself.
    B.append(Block("Tile_Medium_2", 19.83).ground(0, 19.83).turret(15, first=0.8)
             .keys([(6, 1.0), (7, 1.0)]).element(11, 3.5))
    # Falling blocks bridging a long pit.
    B.append(Block("Tile_Medium_3", 22.8).ground(0, 5).falling(7.5, 10).falling(12, 14.5)
             .ground(17, 22.8).keys([(8.75, 1.0), (13.25, 1.0)]).element(19.5, 1.2))
    # A rolling star shuttling between a marker and a spike row.
    B.append(Block("Tile_Medium_4", 22.85).ground(0, 22.85).shuttle(6, 11).spikes(15.5, 2)
             .keys([(3, 1.0), (4, 1.0)]).element(20, 1.2))
    # A jump pad over a pit too wide to jump, spikes after the landing.
    B.append(Block("Tile_Medium_5", 22.85).ground(0, 6).pad(5.2).ground(13.5, 22.85)
             .spikes(17.5, 1).keys([(8, 7.2), (9.5, 7.0), (11, 6.4)]).element(21, 1.2))
    # A saw in a gap whose far side is raised.
    B.append(Block("Tile_Medium_6", 18.84).ground(0, 5).saw(7, 0.3).ground(9, 13, 1)
             .ground(13, 18.84).keys([(10.5, 2.0), (11.5, 2.0)]).element(16, 1.2))
    # Two gaps around an island with spikes on it.
    B.append(Block("Tile_Medium_7", 19.83).ground(0, 3.5).ground(7.5, 12.5).spikes(9.5, 1)
             .ground(15.5, 19.83).keys([(5.5, 3.3), (14, 3.3)]).element(11.75, 1.2))
    # A gap under a turret's fire.
    B.append(Block("Tile_Medium_8", 20.82).ground(0, 8).ground(10.5, 20.82)
             .turret(16.3, first=1.2).keys([(9.25, 3.3)]).element(13, 3.5))
    # Spikes right before a two-high wall, a gap down from the raised run, a saw after it.
    B.append(Block("Tile_Medium_9", 22).ground(0, 6).spikes(3.5, 2).ground(6, 12, 2)
             .ground(15, 22).saw(17, -0.3).keys([(8, 3.2), (9, 3.2), (13.5, 4.2)])
             .element(10.5, 3.2))
    return B


# ---------------------------------------------------------------------------------------------
# other templates


def pickups():
    T = []
    T.append(obj("ScoreUp", comps=[{"type": "EffectUp", "text": {"object": "Canvas/Text"}}],
                 children=[obj("Canvas", comps=[{"type": "Canvas", "screenSpace": False,
                                                 "sortingOrder": ORDER["runner"] + 5}],
                               children=[obj("Text", comps=[{
                                   "type": "TextLabel", "text": "", "color": "#FFF3DA",
                                   "size": 0.7, "bold": True}])])]))
    T.append(obj("Key", tag="Key", layer="Pickup",
                 comps=[circle(0.35, trigger=True),
                        sprite("key", sortingOrder=ORDER["pickup"]),
                        {"type": "EffectScore", "scoreUpPrefab": {"template": "ScoreUp"},
                         "textScor": 10}]))
    for n in range(1, 6):
        T.append(obj(f"Element_{n}", tag="Element", layer="Pickup",
                     comps=[circle(0.4, trigger=True),
                            sprite(f"element_{n}", sortingOrder=ORDER["pickup"]),
                            {"type": "EffectScore", "scoreUpPrefab": {"template": "ScoreUp"},
                             "textScor": 20}]))
    elem = {"type": "Element"}
    for n in range(1, 6):
        elem[f"element_{n}"] = {"template": f"Element_{n}"}
    # The spawn point has no collider: after start it bears an element's name itself.
    T.append(obj("ElementPoint", tag="Element",
                 comps=[elem, sprite("element_socket", sortingOrder=ORDER["socket"])]))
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


UPPER_WIDTHS = {"BgTiles_1": 5.94, "BgTiles_2": 4.95, "BgTiles_3": 5.94, "BgTiles_4": 3.96}


def upper_tile(name, w, decor=None):
    """A ceiling piece: root at its left edge, y 6; the visible row spans world 4.5 to 5.5."""
    children = [
        obj("Ceiling", [w / 2, 0], tag="BG_Tile", layer="Ceiling", comps=[box([w, 3])], children=[
            obj("Rail", [0, -1], comps=[sprite("tile_ceiling", size=r([w, 1]), tiled=True,
                                                sortingOrder=ORDER["ceiling"])]),
            obj("Back", [0, 0.5], comps=[sprite("tile_body_deep", size=r([w, 2]), tiled=True,
                                                 sortingOrder=ORDER["ceiling"])]),
        ]),
    ]
    if decor:
        children.append(decor)
    return obj(name, tag="BG_Tile", layer="Ceiling",
               comps=[box([0.5, 1], [0.35, 0], trigger=True), {"type": "NewBGTales"}],
               children=children)


FOOTER_W = 10.5


def footer(name, tint=None, chain=True, pos=None):
    """A floor-row piece: root at its left edge, y -9.47; floor top at -8.5 with a spike bed
    on it (hidden behind the ground, deadly in every pit)."""
    floor_sprite = sprite("floor_tile", size=[FOOTER_W, 1], tiled=True,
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
                   sprite("spikes", size=[FOOTER_W, 0.75], tiled=True,
                          sortingOrder=ORDER["spikes"])]),
    ])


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


def effects():
    T = []
    T.append(obj("SoundManager", comps=[{"type": "AudioSource", "volume": 1}]))
    T.append(obj("DeathParticle", comps=[
        {"type": "ParticleSystem", "startColor": "#F2A65A", "rate": 0, "lifetime": 0.9,
         "speed": 7, "gravity": 9, "size": 0.18, "spread": 360, "direction": 90, "burst": 48},
        {"type": "DestroyObject", "destroyAfter": 1.5}]))
    return T


# ---------------------------------------------------------------------------------------------
# the scene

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


def ground_rows(w, h):
    rows = [obj("Top", [0, h / 2 - 0.5], comps=[sprite("tile_top", size=r([w, 1]), tiled=True,
                                                        sortingOrder=ORDER["track"])])]
    rows.append(obj("Body", [0, h / 2 - 1.5], comps=[sprite("tile_body", size=r([w, 1]),
                                                             tiled=True,
                                                             sortingOrder=ORDER["track"])]))
    deep = h - 2
    rows.append(obj("Deep", [0, -h / 2 + deep / 2],
                    comps=[sprite("tile_body_deep", size=r([w, deep]), tiled=True,
                                  sortingOrder=ORDER["track"])]))
    return rows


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
    # Far and near gears: three 42.33 u pieces per layer drifting left relative to the camera
    # (0.25 and 0.5 of the track's apparent speed) and leaping 127 u ahead once far behind.
    far = [(-14, 1.5, 9.5), (-1, -3.0, 7.0), (11, 2.2, 8.0)]
    near = [(-12, -4.6, 6.0), (2.5, -1.0, 4.5), (14, -4.0, 5.5)]
    for layer, gears, speed, spr, order, piece_w in (
            ("FarGears", far, -0.25 * MOVE_SPEED, "gear_far", ORDER["far"],
             127 / 3),
            ("NearGears", near, -0.5 * MOVE_SPEED, "gear_near", ORDER["near"], 127 / 3)):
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
    kids.append(obj("Mist", [0, -3.2, 10], comps=[sprite("mist", size=[48, 4],
                                                         sortingOrder=ORDER["mist"])]))
    kids.append(obj("Vignette", [0, 0, 10], comps=[sprite("vignette", fitView=True,
                                                          sortingOrder=ORDER["vignette"])]))
    return kids


def label(name, pos, text, size, color, align="Center", bold=True, comps=None, children=None,
          active=None):
    c = [{"type": "TextLabel", "text": text, "color": color, "size": size, "align": align,
          "bold": bold}]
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
        panel("ScorePanel", [157, -78], [250, 108]),
        label("ScoreCaption", [60, -52], "SCORE", 22, "#D9B56A", "Left"),
        label("ScoreText", [58, -96], "0", 52, "#FFF3DA", "Left"),
        panel("KeysPanel", [398, -78], [200, 108]),
        label("KeysCaption", [326, -52], "KEYS", 22, "#D9B56A", "Left"),
        obj("KeyIcon", [352, -96], comps=[image("hud_key_icon", size=[58, 30])]),
        label("KeysText", [394, -96], "0", 52, "#FFD23F", "Left"),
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


def defeat_canvas():
    rows = []
    for i, (caption, name) in enumerate((("SCORE", "TextScore"), ("BEST", "TextScoreBest"),
                                         ("TOTAL", "TextScoreAll"))):
        y = 80 - i * 100
        rows.append(label(f"{name}Caption", [-300, y], caption, 44, "#D9B56A", "Left"))
        rows.append(label(name, [300, y], "0", 64, "#FFF3DA", "Right"))
    return obj("DefeatCanvas", layer="UI", comps=[{"type": "Canvas", "anchor": "Center",
                                                   "sortingOrder": 30}],
               children=[panel("Panel", [0, -10], [900, 640], radius=28),
                         label("Title", [0, 215], "TIME STOPPED", 88, "#FFD45A")] + rows + [
                   label("Hint", [0, -250], "Press R to run again", 32, "#C3B6E6",
                         bold=False)])


def scene():
    objs = []
    objs.append(obj("Main Camera", [RUNNER_X + CAM_OFFSET[0], -2, -10],
                    comps=[{"type": "Camera", "height": 15, "background": "#0D0B26"},
                           {"type": "CameraFollow2D", "damping": CAM_DAMPING,
                            "offset": r(CAM_OFFSET), "faceLeft": False}],
                    children=camera_layers()))
    objs.append(obj("PlayServicesManager", comps=[{"type": "PlayServicesManager"}]))

    li = {"type": "LevelInterface",
          "soundManager": {"template": "SoundManager"},
          "textPause": {"object": "PauseCanvas/TextPause"},
          "bgBlack": {"object": "BgBlack"},
          "deathParticle": {"template": "DeathParticle"},
          "textTimeSplash": {"object": "SplashTimeUp/Canvas/Text"},
          "camera": {"object": "Main Camera"}}
    if "defeat" in CLIPS:
        li["audioOver"] = "defeat"
    else:
        MISSING.add("clip:defeat")
    for n in range(1, 6):
        li[f"element{n}UI"] = {"object": f"HUD/Elements/Socket_{n}/Element_{n}UI"}
    li["pause"] = True
    for n in range(1, 10):
        li[f"blockA_{n}"] = {"template": f"Tile_Light_{n}"}
    for n in range(1, 10):
        li[f"blockB_{n}"] = {"template": f"Tile_Medium_{n}"}
    li.update({
        "scoreText": {"object": "HUD/ScoreText"},
        "keysText": {"object": "HUD/KeysText"},
        "timerText": {"object": "HUD/Countdown/TimerText"},
        "textScoreAll": {"object": "DefeatCanvas/TextScoreAll"},
        "textScoreBest": {"object": "DefeatCanvas/TextScoreBest"},
        "textScore": {"object": "DefeatCanvas/TextScore"},
        "footer_1": {"template": "Footer_1"},
        "footer_2": {"template": "Footer_2"},
    })
    for n in range(1, 5):
        li[f"bgTale_{n}"] = {"template": f"BgTiles_{n}"}
    li.update({"score": 0, "_timerDeath": 59, "speedMoveAll": 2,
               "defeatCanvas": {"object": "DefeatCanvas"}, "uICanvas": {"object": "HUD"},
               "splashTimeUp": {"object": "SplashTimeUp"}})
    objs.append(obj("LevelInterface", comps=[li]))

    # The runner.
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
    runner_comps.append({"type": "PlayerController",
                         "levelInterface": {"object": "LevelInterface"},
                         "jumpForce": JUMP_FORCE, "moveSpeed": MOVE_SPEED,
                         "whatIsGround": ["Ground"]})
    objs.append(obj("timen", [RUNNER_X, RUNNER_Y], tag="Player", layer="Player",
                    comps=runner_comps))

    # Marker lines.
    def line(name, dx, follower, extra=None, speed=0.0):
        rb = {"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0}
        if speed:
            rb["velocity"] = [speed, 0]
        comps = [rb, box([0.2, 40], trigger=True), {"type": follower}]
        if extra:
            comps.append({"type": extra})
        return obj(name, [RUNNER_X + dx, -2], layer="Line", comps=comps)

    objs.append(line("NewLineAll", 16.14, "NewLineSRPT"))
    objs.append(line("NewLineBackground", -10.1, "NewLineBGSRPT", speed=LINE_SPEED))
    objs.append(line("EndLineTiles", -36.45, "EndLineSRPT", "DestroyObjects", speed=LINE_SPEED))
    objs.append(line("EndLineBackground", -56, "EndBGSRPT", "DestroyBackground",
                     speed=LINE_SPEED))

    # Carriers moving with the run: ambient sparks, embers and dust ahead of the runner. Their
    # bodies ride high above the ceiling so that they meet no trigger of the track.
    def carrier(name, dx, emitter_y, ps):
        return obj(name, [RUNNER_X + dx, 14], layer="Default", comps=[
            {"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0,
             "velocity": [MOVE_SPEED, 0]},
            box([0.2, 0.2], trigger=True),
            {"type": "MoveX", "moveSpeed": MOVE_SPEED}],
            children=[obj("Emitter", [0, emitter_y - 14], comps=[ps])])

    objs.append(carrier("SpawnEnemy", 12, 1.0, {
        "type": "ParticleSystem", "startColor": "#FFD23F", "rate": 4, "lifetime": 3,
        "speed": 0.8, "gravity": -0.1, "size": 0.07, "spread": 360, "direction": 90}))
    objs.append(carrier("SpawnEnemy_2", 6, -2.5, {
        "type": "ParticleSystem", "startColor": "#F2A65A", "rate": 3, "lifetime": 2.5,
        "speed": 1.2, "gravity": -0.4, "size": 0.06, "spread": 60, "direction": 100}))
    objs.append(carrier("SpawnEnemyBig", 16, 3.0, {
        "type": "ParticleSystem", "startColor": "#C3B6E6", "rate": 2, "lifetime": 4,
        "speed": 0.4, "gravity": 0, "size": 0.1, "spread": 360, "direction": 180}))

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

    # Screens.
    objs.append(hud())
    objs.append(obj("PauseCanvas", layer="UI",
                    comps=[{"type": "Canvas", "anchor": "Center", "sortingOrder": 40}],
                    children=[label("TextPause", [0, 40], "PAUSED", 140, "#FFF3DA", active=False,
                                    children=[label("Hint", [0, -150], "Esc to resume", 36,
                                                    "#C3B6E6", bold=False)])]))
    objs.append(obj("SplashTimeUp", layer="UI", active=False, children=[
        obj("Canvas", comps=[{"type": "Canvas", "anchor": "Center", "sortingOrder": 20}],
            children=[label("Text", [0, 200], "+30 s", 110, "#FFD45A")])]))
    objs.append(obj("BgBlack", [0, 2000, 0], layer="UI",
                    comps=[{"type": "Canvas", "screenSpace": False, "sortingOrder": 200}],
                    children=[obj("Image", comps=[image("sky", color=[1, 1, 1, 0],
                                                        size=[80, 40])])]))
    objs.append(defeat_canvas())
    return {"gravity": [0, -29.43], "objects": objs}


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


def write(path, value):
    with open(path, "w") as fh:
        fh.write(dump(value) + "\n")


def main():
    tdir = os.path.join(SCENES, "templates")
    os.makedirs(tdir, exist_ok=True)
    write(os.path.join(tdir, "level1_blocks.json"),
          {"templates": [b.template() for b in level1_blocks()]})
    write(os.path.join(tdir, "pickups.json"), {"templates": pickups()})
    write(os.path.join(tdir, "hazards.json"), {"templates": hazards()})
    write(os.path.join(tdir, "tiles.json"), {"templates": tiles()})
    write(os.path.join(tdir, "effects.json"), {"templates": effects()})
    write(os.path.join(SCENES, "Level_1.json"), scene())
    if MISSING:
        print("left out (not defined yet):", ", ".join(sorted(MISSING)))


if __name__ == "__main__":
    main()
