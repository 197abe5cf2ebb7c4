#pragma once
// The geometry of sprite shapes: their contours in sprite units, the boxes they cover, and
// the transforms of their copies (rotate, repeat, mirror) and of the sprites they use.

#include <vector>

#include "render/raster.h"
#include "render/sprite_library.h"
#include "render/sprite_shape.h"

namespace ms::sprites {

/// Segments of a full circle of this radius in pixels: smooth at any size, few when small.
int circleSegments(float radiusPx);

/// The contours of one shape in its local coordinates (sprite units, y up); pixelScale is the
/// pixels per local unit, used to pick the number of segments of curves. A text shape gives
/// the box its letters cover; a "use" shape gives nothing (its sprite's shapes paint).
raster::Path shapeContours(const SpriteShape& s, float pixelScale);

SpriteBounds contourBounds(const raster::Path& path);
/// The centre that rotation and radial paint default to.
Vec2 shapeCenter(const SpriteShape& s);
/// The instance transforms of a shape: rotate, then repeat, then mirror.
std::vector<Affine> instances(const SpriteShape& s);
/// Where a "use" shape puts the sprite it paints.
Affine useTransform(const SpriteShape& s);
raster::Path transformed(const raster::Path& path, const Affine& m);

/// Walks every painted piece of a shape list: f(shape, transform to target, layer). A "use"
/// shape with its own layer passes it on to the shapes it paints.
template <class F>
void forEachPiece(const std::vector<SpriteShape>& shapes, const Affine& m, int depth, int layer,
                  F&& f) {
  if (depth > 12) return;
  for (const SpriteShape& s : shapes) {
    const int own = layer != 0 ? layer : s.layer;
    for (const Affine& inst : instances(s)) {
      const Affine full = m * inst;
      if (s.kind == SpriteShape::Kind::Use) {
        if (s.used) forEachPiece(s.used->shapes, full * useTransform(s), depth + 1, own, f);
      } else {
        f(s, full, own);
      }
    }
  }
}

}  // namespace ms::sprites
