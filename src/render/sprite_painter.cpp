/*
 * Rasterises one sprite: paintSprite sizes the raster from the sprite's bounds, builds the map
 * from y-up sprite units to pixels that count downwards, and sends each placed piece through
 * paintPiece. The main layer is painted first, because the outline is grown from its alpha. The
 * ink then goes behind it, the "under" layer behind the ink and the "over" layer on top, and the
 * blur of the whole sprite comes last. Reordering these steps would change the silhouette or what
 * the blur covers.
 */
#include "render/sprite_painter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "render/sprite_geometry.h"
#include "render/sprite_text.h"

namespace ms::sprites {

namespace {

// The box is measured on the untransformed contour, and the gradient points found in it are then
// mapped by m, so a gradient follows its shape through placement and rotation. Since y points up
// here, the default linear gradient starts at maxY, the top.
raster::Paint makePaint(const SpriteShape& s, const raster::Path& local, const Affine& m) {
  raster::Paint paint;
  const SpriteBounds b = contourBounds(local);
  switch (s.paint) {
    case SpriteShape::PaintKind::Solid:
      paint.kind = raster::Paint::Kind::Solid;
      paint.color = s.color;
      break;
    case SpriteShape::PaintKind::Linear: {
      paint.kind = raster::Paint::Kind::Linear;
      paint.stops = s.stops;
      Vec2 from{(b.minX + b.maxX) / 2, b.maxY};
      Vec2 to{(b.minX + b.maxX) / 2, b.minY};
      if (s.horizontal)
        from = {b.minX, (b.minY + b.maxY) / 2}, to = {b.maxX, (b.minY + b.maxY) / 2};
      // Either key sets hasGradientEnds and replaces both box-derived ends, so an end that was not
      // given keeps its field's initial value.
      if (s.hasGradientEnds) from = s.gradientFrom, to = s.gradientTo;
      paint.from = m.apply(from);
      paint.to = m.apply(to);
      break;
    }
    case SpriteShape::PaintKind::Radial: {
      paint.kind = raster::Paint::Kind::Radial;
      paint.stops = s.stops;
      const Vec2 centre = s.hasRadialCenter ? s.radialCenter : shapeCenter(s);
      const float radius =
          s.radialRadius > 0 ? s.radialRadius : std::max(b.maxX - b.minX, b.maxY - b.minY) / 2;
      // A sprite drawn wider than tall keeps its gradient's rings on the shape: ellipses, so a
      // stretched glow fades out at every edge instead of being cut at the short one.
      paint.from = m.apply(centre);
      // Each axis takes its own scale from the transform: with a = 40, d = -20 and b = c = 0, a
      // radius of 0.5 becomes 20 pixels across and 10 down.
      paint.radius = radius * std::hypot(m.a, m.b);
      paint.radiusY = radius * std::hypot(m.c, m.d);
      break;
    }
  }
  return paint;
}

/// Resamples a w x h coverage mask to round(w * factor) columns (box filter), in place.
void squeezeWidth(std::vector<float>& mask, int& w, int h, float factor) {
  // With w = 3 and factor 0.5, 1.5 rounds to 2 columns and step is 1.5: the first output column
  // takes all of column 0 and half of column 1, divided by 1.5.
  const int out = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * factor)));
  std::vector<float> squeezed(static_cast<std::size_t>(out) * h, 0.0f);
  const float step = static_cast<float>(w) / static_cast<float>(out);
  for (int y = 0; y < h; ++y) {
    const float* row = mask.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < out; ++x) {
      const float x0 = static_cast<float>(x) * step;
      const float x1 = x0 + step;
      float sum = 0;
      for (int k = static_cast<int>(x0); k < w && static_cast<float>(k) < x1; ++k) {
        const float cover =
            std::min(x1, static_cast<float>(k + 1)) - std::max(x0, static_cast<float>(k));
        sum += row[k] * std::max(0.0f, cover);
      }
      squeezed[static_cast<std::size_t>(y) * out + x] = sum / step;
    }
  }
  mask = std::move(squeezed);
  // The width is the row stride of the mask, so both must change together.
  w = out;
}

/// Paints one shape piece into target (which the transform m maps into, in pixels).
void paintPiece(raster::Raster& target, const SpriteShape& s, const Affine& m, FontShelf& fonts) {
  const float scale = m.scale();
  raster::Raster* dst = &target;
  std::unique_ptr<raster::Raster> layer;
  if (s.blur > 0) {
    layer = std::make_unique<raster::Raster>(target.width(), target.height());
    dst = layer.get();
  }
  const raster::Path local = shapeContours(s, scale);
  const float opacity = std::clamp(s.opacity, 0.0f, 1.0f);
  // A blurred piece is painted at full strength into its own layer and gets its opacity once, when
  // that layer is composited. Applying it here too would turn 0.5 into 0.25.
  const float layerOpacity = layer ? 1.0f : opacity;
  if (s.kind == SpriteShape::Kind::Text) {
    const SpriteBounds box = contourBounds(local);
    const Vec2 topLeft = m.apply({box.minX, box.maxY});
    std::vector<float> mask;
    int w = 0;
    int h = 0;
    // A capped texture may be squeezed along one axis: the letters are set at the height the
    // box is drawn and then squeezed to its width, so the line fills the box and no letter
    // runs past the texture's edge.
    const float sx = std::hypot(m.a, m.b);
    const float sy = std::hypot(m.c, m.d);
    if (textMask(s, static_cast<int>(std::lround(s.textSize * sy)), s.tracking * sy, fonts, mask, w,
                 h)) {
      // At sx = 20 and sy = 40 the letters are set for 40 and squeezed by 0.5. Scales within a
      // thousandth of each other skip the resampling.
      if (std::abs(sx - sy) > 1e-3f * sy) squeezeWidth(mask, w, h, sx / sy);
      dst->fillMask(mask, w, h, static_cast<int>(std::lround(topLeft.x)),
                    static_cast<int>(std::lround(topLeft.y)), makePaint(s, local, m), layerOpacity);
    }
  } else if (s.fill) {
    dst->fill(transformed(local, m), makePaint(s, local, m), layerOpacity);
  }
  if (s.hasStroke && s.strokeWidth > 0 && s.kind != SpriteShape::Kind::Line &&
      s.kind != SpriteShape::Kind::Text) {
    raster::Paint ink;
    ink.color = s.stroke;
    raster::Path outline;
    for (const auto& c : local) {
      // The stroke is built in shape units and transformed afterwards, so it stretches with the
      // shape; only the segment count of its round parts depends on the pixel scale.
      raster::Path piece =
          raster::strokePolyline(c, s.strokeWidth, true, circleSegments(s.strokeWidth / 2 * scale));
      outline.insert(outline.end(), piece.begin(), piece.end());
    }
    dst->fill(transformed(outline, m), ink, layerOpacity);
  }
  if (layer) {
    layer->blur(s.blur * scale);
    target.composite(*layer, opacity);
  }
}

}  // namespace

SpriteImage paintSprite(const SpriteDef& sprite, float sx, float sy, FontShelf& fonts) {
  const SpriteBounds b = sprite.bounds;
  const int w = std::max(1, static_cast<int>(std::lround(b.width() * sx)));
  const int h = std::max(1, static_cast<int>(std::lround(b.height() * sy)));
  // The scale is recomputed from the rounded size so that the bounds fill the raster exactly: 1.5
  // units at 33 make 49.5, rounded to 50 pixels, so ex is 33.33. Bounds without extent keep the
  // requested scale, which avoids a division by zero.
  const float ex = b.width() > 0 ? static_cast<float>(w) / b.width() : sx;
  const float ey = b.height() > 0 ? static_cast<float>(h) / b.height() : sy;
  const Affine toPixels{ex, 0, 0, -ey, -b.minX * ex, b.maxY * ey};

  SpriteImage image{raster::Raster(w, h), b};
  // Shapes of the "under" and "over" layers skip the outline.
  auto paintLayer = [&](raster::Raster& into, int layer) {
    forEachPiece(sprite.shapes, toPixels, 0, 0,
                 [&](const SpriteShape& s, const Affine& m, int own) {
                   if (own == layer) paintPiece(into, s, m, fonts);
                 });
  };
  paintLayer(image.pixels, 0);
  // Outline and blur take one radius for both axes, the geometric mean of the scales: 40 and 10
  // give 20.
  const float unit = std::sqrt(ex * ey);
  if (sprite.outlineWidth > 0) {
    const std::vector<float> mask = image.pixels.dilatedAlpha(sprite.outlineWidth * unit);
    raster::Raster ink(w, h);
    const Color c = sprite.outlineColor;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Colours are stored multiplied by their alpha: red 1 with alpha 0.5 under a mask of 0.5
        // is stored as 0.25.
        const float a = mask[static_cast<std::size_t>(y) * w + x] * c.a;
        ink.at(x, y) = {c.r * a, c.g * a, c.b * a, a};
      }
    }
    ink.composite(image.pixels);
    image.pixels = std::move(ink);
  }
  // A second raster is allocated only if some piece belongs to the "under" layer.
  bool hasUnder = false;
  forEachPiece(sprite.shapes, toPixels, 0, 0,
               [&](const SpriteShape&, const Affine&, int own) { hasUnder |= own < 0; });
  if (hasUnder) {
    raster::Raster under(w, h);
    paintLayer(under, -1);
    under.composite(image.pixels);
    image.pixels = std::move(under);
  }
  paintLayer(image.pixels, 1);
  if (sprite.blur > 0) image.pixels.blur(sprite.blur * unit);
  return image;
}

}  // namespace ms::sprites
