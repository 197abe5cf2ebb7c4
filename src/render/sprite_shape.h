#pragma once
// One parsed shape of a sprite (see the format in sprite_library.h) and the affine transform
// that places shapes; shared by the sprite file reader, the geometry and the painter.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/math.h"
#include "render/raster.h"

namespace ms {

struct SpriteDef;

/// One parsed shape.
struct SpriteShape {
  enum class Kind { Rect, Ellipse, Ring, Polygon, Star, Gear, Line, Use, Text };
  Kind kind = Kind::Rect;
  Vec2 center;
  Vec2 extent;  // rect: w, h; ellipse: rx, ry; ring/star/gear: outer, inner
  float radius = 0;
  bool arc = false;
  float from = 0, to = 360;
  std::vector<Vec2> points;
  int count = 5;
  float tip = 0.3f, base = 0.55f, hook = 0, rim = 0, hub = 0, hole = 0, spokeWidth = 0.1f;
  int spokes = 0;
  float width = 0.05f;
  bool closed = false;
  std::string use;
  const SpriteDef* used = nullptr;
  Vec2 useScale{1, 1};
  std::string text;
  float textSize = 1;
  bool bold = true;
  float tracking = 0;
  // Measured when the library finishes, per unit of size.
  std::string fontFile;
  float textWidth = 0;
  float textAscent = 0;
  float textHeight = 0;
  float textCap = 0;

  enum class PaintKind { Solid, Linear, Radial };
  PaintKind paint = PaintKind::Solid;
  Color color;
  std::vector<raster::GradientStop> stops;
  bool horizontal = false;
  bool hasGradientEnds = false;
  Vec2 gradientFrom, gradientTo;
  bool hasRadialCenter = false;
  Vec2 radialCenter;
  float radialRadius = -1;
  bool fill = true;
  float opacity = 1;
  float blur = 0;
  bool hasStroke = false;
  Color stroke;
  float strokeWidth = 0.03f;

  float rotate = 0;
  bool hasPivot = false;
  Vec2 pivot;
  int repeatCount = 1;
  Vec2 repeatStep;
  float repeatAngle = 0;
  Vec2 repeatPivot;
  char mirror = 0;  // 0, 'x' or 'y'
  int layer = 0;    // -1 under the outline, 0 with it, 1 over it
};

namespace sprites {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDeg = kPi / 180.0f;

/// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  float scale() const { return std::sqrt(std::abs(a * d - b * c)); }
  friend Affine operator*(const Affine& l, const Affine& r) {
    return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b,          l.a * r.c + l.c * r.d,
            l.b * r.c + l.d * r.d, l.a * r.tx + l.c * r.ty + l.tx, l.b * r.tx + l.d * r.ty + l.ty};
  }
  static Affine translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine scaling(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine rotate(float degrees, Vec2 pivot) {
    const float r = degrees * kDeg;
    const float cs = std::cos(r);
    const float sn = std::sin(r);
    return translate(pivot) * Affine{cs, sn, -sn, cs, 0, 0} * translate({-pivot.x, -pivot.y});
  }
};

}  // namespace sprites
}  // namespace ms
