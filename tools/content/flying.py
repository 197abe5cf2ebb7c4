"""What the two flying levels (5, the ocean; 6, the dump) share: the flyer, the pinned camera,
obstacle pieces and the level's frame.

Geometry of a flying level (world units):
  * The runner flies between the fall limit (y -5, below it the run is lost) and the ceiling
    (y 6.1, a held climb is put back there). The camera does not follow the runner's height:
    it is pinned 6 u ahead of it at y CAM_Y, so the view (15 u high) always shows the whole
    band, with the head-up display above the ceiling.
  * A block's root sits at the chainer's height (level 5: y 1; level 6: the template's own
    height); pieces are written in world heights and placed relative to the root.
  * Every block leaves its first and last ENDS units open between y -3 and 4, so that any
    block can follow any other.
  * Walls are solid (tag TileGround, layer Ground): the runner slides along them or is held
    up against a face; what kills is tagged DeathCol.
  * Every block carries a solid ceiling over its whole length whose underside is where the
    flyer's top is at 6.1: a held climb stops there, and so does the rise that a flyer keeps
    for a moment after letting go at the top (the clamp works only while held).
"""

import glob
import os
import re

from content import pieces as P
from content.pieces import (ORDER, MOVE_SPEED, RUNNER_X, SCENES, CONTROLLERS, MISSING, obj, box,
                            circle, sprite, r, key, element, lines, level_interface, services,
                            screens, label)

CEILING = 6.1
FALL_LIMIT = -5.0
CAM_Y = 1.5          # view from y -6 to 9: the head-up display sits above the ceiling
CAM_AHEAD = 6.0      # FollowCameraX keeps the camera this far ahead of the runner
ENDS = 4.0
TOP = 10.5           # walls from above reach this high (out of sight, above the ceiling)
BOTTOM = -8.0        # walls from below reach this low (under the fall limit)
RUNNER_RADIUS = 0.5
# A hanging wall's deadly face: how far it stands out of the wall, and how far above the
# wall's bottom it starts (a flyer grazing the bottom corner slides under it).
FACE_PROUD = 0.12
FACE_MARGIN = 0.3

# Flight tuning: a climb of 7 u/s and gravity at half the game's (14.7 u/s^2) let the flyer
# cross the band in about 1.6 s up and 1.2 s down while it covers 10 u/s.
FLY_FORCE = 7.0
FLY_GRAVITY_SCALE = 0.5


def solid(size):
    """A solid box without friction: the flyer slides along walls and the ceiling at its own
    speed."""
    c = box(size)
    c["friction"] = 0
    return c


def known_behaviours():
    """Behaviour names the game registers (read from the registration files), so that a level
    uses a behaviour only once it exists."""
    names = set()
    src = os.path.join(SCENES, "..", "src")
    for f in glob.glob(os.path.join(src, "*", "register.cpp")):
        with open(f) as fh:
            names.update(re.findall(r'add<\w+>\("(\w+)"\)', fh.read()))
    return names


BEHAVIOURS = known_behaviours()


def behaviour(name, **fields):
    """A behaviour component, or None while the game does not have it yet."""
    if name not in BEHAVIOURS:
        MISSING.add("behaviour:" + name)
        return None
    c = {"type": name}
    c.update(fields)
    return c


def comps(*items):
    return [c for c in items if c is not None]


class FlyBlock:
    """A flying-level block: walls from above and below, hazards, keys worth 20 and an
    element, all given in world heights; `root_y` is where the block's root stands."""

    def __init__(self, name, length, chainer, root_y, skin):
        self.name = name
        self.length = length
        self.chainer = chainer
        self.root_y = root_y
        self.skin = skin
        self.pieces = []
        self.counts = {}
        # Open spans per x for the content checks: (x0, x1, low, high) of each solid piece.
        self.walls = []

    def _n(self, kind):
        self.counts[kind] = self.counts.get(kind, 0) + 1
        return f"{kind}_{self.counts[kind]}"

    def _y(self, y):
        return y - self.root_y

    def wall(self, x0, x1, y0, y1, sprite_name=None):
        assert x0 >= ENDS - 1e-6 and x1 <= self.length - ENDS + 1e-6, (self.name, x0, x1)
        w, h = x1 - x0, y1 - y0
        self.walls.append((x0, x1, y0, y1))
        spr = sprite_name or self.skin["wall"]
        self.pieces.append(obj(self._n("Wall"), [x0 + w / 2, self._y(y0 + h / 2)],
                               tag="TileGround", layer="Ground",
                               comps=[solid([w, h]),
                                      sprite(spr, size=r([w + 0.3, h + 0.3]),
                                             sortingOrder=ORDER["track"])]))
        return self

    def below(self, x0, x1, top, sprite_name=None):
        """A wall rising from out of sight below up to `top`."""
        return self.wall(x0, x1, BOTTOM, top, sprite_name)

    def above(self, x0, x1, bottom, sprite_name=None):
        """A wall hanging from out of sight above down to `bottom`. Its leading face is deadly:
        a flyer held at the ceiling would otherwise be pinned against it with the world
        standing still (a wall from below lets a sinking flyer slide down to the fall limit)."""
        self.wall(x0, x1, bottom, TOP, sprite_name or self.skin.get("wall_above"))
        return self.deadly_face(x0, bottom + FACE_MARGIN, TOP)

    def deadly_face(self, x, y0, y1):
        """A thin deadly strip standing just proud of a wall's left face, from y0 to y1."""
        h = y1 - y0
        self.pieces.append(obj(self._n("Face"), [x, self._y(y0 + h / 2)], tag="DeathCol",
                               layer="Hazard",
                               comps=[box([2 * FACE_PROUD, h], trigger=True)]))
        return self

    def gate(self, x0, x1, low, high):
        """A passage from `low` to `high` between a wall below and a wall above."""
        assert high - low >= 3.0, (self.name, "gaps are at least 3 u high")
        return self.below(x0, x1, low).above(x0, x1, high)

    def hazard(self, x, y, radius=0.55, anchor=None, spin=None):
        """A deadly round hazard (a mine, a saw) at (x, y); `anchor` is the height its chain
        or post runs to; `spin` (a component) turns its body, not its chain."""
        assert ENDS <= x <= self.length - ENDS, (self.name, x)
        kids = []
        if anchor is not None:
            length = abs(anchor - y)
            mid = (anchor - y) / 2
            kids.append(obj("Chain", [0, mid], comps=[
                sprite(self.skin["chain"], size=r([0.2, length]), tiled=True,
                       sortingOrder=ORDER["spikes"] - 1)]))
        size = self.skin.get("hazard_size", 1.3) * radius / 0.55
        body = [sprite(self.skin["hazard"], size=r([size, size]), sortingOrder=ORDER["spikes"])]
        kids.append(obj("Body", comps=comps(*body, spin)))
        self.pieces.append(obj(self._n("Hazard"), [x, self._y(y)], tag="DeathCol",
                               layer="Hazard", comps=[circle(radius, trigger=True)],
                               children=kids))
        return self

    def key(self, x, y):
        self.pieces.append(key(self._n("Key20"), x, self._y(y), "Key_20"))
        return self

    def keys(self, points):
        for x, y in points:
            self.key(x, y)
        return self

    def element(self, x, y):
        self.pieces.append(element(self._n("ElementPoint"), x, self._y(y)))
        return self

    def decor(self, name, x, y, comps_, children=None):
        self.pieces.append(obj(self._n(name), [x, self._y(y)], comps=comps_, children=children))
        return self

    def template(self):
        return obj(self.name, [0, self.root_y], tag="TileGround", layer="Ground",
                   comps=[P.chain_trigger(self.length, self._y(-2)), {"type": self.chainer}],
                   children=ceilings(self.length, self.skin["ceiling"], self.root_y)
                   + self.pieces)


def pinned_camera(layers, background):
    """The camera, pinned ahead of the runner at a fixed height."""
    return obj("Main Camera", [RUNNER_X + CAM_AHEAD, CAM_Y, -10],
               comps=[{"type": "Camera", "height": 15, "background": background},
                      {"type": "FollowCameraX"}],
               children=layers)


def flyer(controller, sprite_name, anim_controller, extra=None, children=None, rotation=None):
    """The runner "timen" with a hold-to-fly controller; it starts mid-band."""
    anim = {"type": "Animator"}
    if anim_controller in CONTROLLERS:
        anim["controller"] = anim_controller
    else:
        MISSING.add("controller:" + anim_controller)
    ctl = {"type": controller, "levelInterface": {"object": "LevelInterface"},
           "jumpForce": FLY_FORCE, "moveSpeed": MOVE_SPEED}
    if extra:
        ctl.update(extra)
    o = obj("timen", [RUNNER_X, 0.5], tag="Player", layer="Player", comps=[
        {"type": "Rigidbody2D", "bodyType": "Dynamic", "gravityScale": FLY_GRAVITY_SCALE,
         "freezeRotation": True},
        # One round collider: the tilt turns the body, a circle stays the same shape.
        circle(RUNNER_RADIUS),
        anim,
        sprite(sprite_name, sortingOrder=ORDER["runner"]),
        ctl], children=children)
    if rotation is not None:
        o["rotation"] = rotation
    return o


CEILING_H = 2.0


def ceiling(x0, x1, sprite_name, root_y=0.0, name="Ceiling"):
    """A solid ceiling from x0 to x1 whose underside meets the flyer's top at 6.1; its face
    is drawn along the underside."""
    w = x1 - x0
    under = CEILING + RUNNER_RADIUS
    return obj(name, [x0 + w / 2, under + CEILING_H / 2 - root_y], tag="TileGround",
               layer="Ceiling", comps=[solid([w, CEILING_H])],
               children=[obj("Face", [0, -CEILING_H / 2 + 0.2],
                             comps=[sprite(sprite_name, size=r([w, 0.5]), tiled=True,
                                           sortingOrder=ORDER["ceiling"])])])


CEILING_PIECE = 10.0  # a block's ceiling comes in pieces this long


def ceilings(length, sprite_name, root_y):
    """A block's ceiling from 0 to its length, in pieces of CEILING_PIECE (the last one what is
    left): the tile end line removes each piece on its own as it reaches it, so no piece
    vanishes while its far end is still in view."""
    starts = [x * CEILING_PIECE for x in range(int(-(-length // CEILING_PIECE)))]
    return [ceiling(x0, min(x0 + CEILING_PIECE, length), sprite_name, root_y,
                    name="Ceiling" if i == 0 else f"Ceiling_{i + 1}")
            for i, x0 in enumerate(starts)]


def hint(text):
    """The first seconds' hint at the bottom of the screen."""
    return obj("HintCanvas", layer="UI",
               comps=[{"type": "Canvas", "anchor": "Bottom", "sortingOrder": 15},
                      {"type": "DestroyObject", "destroyAfter": 6}],
               children=[P.panel("HintPanel", [0, 60], [680, 58], radius=29),
                         label("Hint", [0, 60], text, 30, "#EDE6FF", bold=False)])


def flying_scene(camera, runner, blocks, tile_fields, first_block, first_y, ceiling_sprite,
                 music, extra=(), carriers_=()):
    objs = [camera, services()]
    objs.append(level_interface(blocks, tile_fields))
    # The level's music and the run's sounds, once the shared pieces offer them.
    if hasattr(P, "level_music"):
        objs.append(P.level_music(music))
    else:
        MISSING.add("pieces.level_music")
    if hasattr(P, "run_sounds"):
        # Keys and elements sound; a climb is no jump (its speed stays under the threshold).
        objs.append(P.run_sounds(jump_speed=FLY_FORCE + 1))
    objs.append(runner)
    objs += lines()
    objs += list(carriers_)
    objs.append({"template": first_block, "name": first_block, "position": [0, first_y]})
    # Open water (or air) before the first block, under the same ceiling: pieces of 10 u that
    # the tile end line removes one by one once the runner is far past them.
    for i, x in enumerate(range(-50, 0, 10)):
        objs.append(ceiling(x, x + 10, ceiling_sprite, name=f"OpeningCeiling_{i + 1}"))
    objs += list(extra)
    objs += screens()
    objs.append(hint("Hold to rise  -  let go to sink"))
    return {"gravity": [0, -29.43], "objects": objs}
