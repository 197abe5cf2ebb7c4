/*
 * Turns JSON text into sprite and pose definitions, and paints a sprite into a float raster at a
 * requested scale. A strict reader fills lists of shapes; once the files are loaded, finish()
 * measures text, links "use" shapes to the sprites they name, refuses cycles and works out bounds.
 * rasterise() depends on those links and bounds, so finish() has to succeed before a sprite is
 * painted. Bounds and painting share one recursive walk over the shapes and one function that
 * builds contours, which keeps the box in step with what is drawn. Loading reports errors as text,
 * and an empty string means success.
 */
#include "platform/media/sprite_library.h"
#include "platform/data_files.h"

#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>
#include <numbers>
#include <set>
#include <sstream>

namespace ms {

using nlohmann::json;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDeg = kPi / 180.0f;

/// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The square root of the absolute determinant, which is the geometric mean of the two stretches:
  // a scaling by (2, 8) gives 4. It converts lengths without a direction, such as blur, stroke and
  // radius. The absolute value is needed because mirroring and the flip to pixel rows make the
  // determinant negative.
  float scale() const { return std::sqrt(std::abs(a * d - b * c)); }
  // l * r applies r first and then l, so in a chain such as translate * scaling the rightmost step
  // acts on the point first. Swapping the operands changes the result.
  friend Affine operator*(const Affine& l, const Affine& r) {
    return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b,          l.a * r.c + l.c * r.d,
            l.b * r.c + l.d * r.d, l.a * r.tx + l.c * r.ty + l.tx, l.b * r.tx + l.d * r.ty + l.ty};
  }
  static Affine translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine scaling(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  // Moves the pivot to the origin, turns, and moves back. Positive degrees turn counter-clockwise
  // while y points up: 90 degrees about the origin takes (1, 0) to (0, 1).
  static Affine rotate(float degrees, Vec2 pivot) {
    const float r = degrees * kDeg;
    const float cs = std::cos(r);
    const float sn = std::sin(r);
    return translate(pivot) * Affine{cs, sn, -sn, cs, 0, 0} * translate({-pivot.x, -pivot.y});
  }
};

// The count grows with the square root of the radius, which keeps the gap between a chord and the
// true curve under about a tenth of a pixel until the cap of 512 is reached. A radius of 20 pixels
// gives sqrt(100) = 10, times pi is 31, plus 8 is 39 segments. Tiny circles still get 12.
int circleSegments(float radiusPx) {
  const float r = std::max(0.0f, radiusPx);
  return std::clamp(static_cast<int>(kPi * std::sqrt(r * 5.0f)) + 8, 12, 512);
}

}  // namespace

/// One parsed shape (see the format at the top of the header).
struct SpriteShape {
  enum class Kind { Rect, Ellipse, Ring, Polygon, Star, Gear, Line, Use, Text };
  // One struct serves every kind, and this field decides which of the geometry fields below are
  // read. The parser stores a key that the chosen kind does not use, and it then has no effect.
  Kind kind = Kind::Rect;
  Vec2 center;
  Vec2 extent;  // rect: w, h; ellipse: rx, ry; ring/star/gear: outer, inner
  float radius = 0;
  bool arc = false;
  float from = 0, to = 360;
  std::vector<Vec2> points;
  int count = 5;
  // For gears, tip and base are the widths of a tooth at its outer and root radius as fractions of
  // the angle from one tooth to the next, and hook shifts the tip sideways by such a fraction.
  // rim, hub, hole and spokeWidth are lengths in sprite units.
  float tip = 0.3f, base = 0.55f, hook = 0, rim = 0, hub = 0, hole = 0, spokeWidth = 0.1f;
  int spokes = 0;
  float width = 0.05f;
  bool closed = false;
  std::string use;
  // Not owned: it points at an entry in the library's own sprite container, so that entry must
  // stay in place while the shape is used. It is null until finish() links it, and the walk skips
  // a null one.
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
  // Set as soon as either end is given. Both ends then replace the default ones taken from the
  // shape's box, so a file that moves the gradient normally names both.
  bool hasGradientEnds = false;
  Vec2 gradientFrom, gradientTo;
  bool hasRadialCenter = false;
  Vec2 radialCenter;
  // Zero or less means that no radius was given: half the longer side of the shape's box is used
  // instead.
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

// These are defined here because SpriteShape is a complete type only in this file, and moving or
// destroying a vector of shapes needs the complete type.
SpriteDef::SpriteDef() = default;
SpriteDef::SpriteDef(SpriteDef&&) noexcept = default;
SpriteDef& SpriteDef::operator=(SpriteDef&&) noexcept = default;
SpriteDef::~SpriteDef() = default;

SpriteLibrary::SpriteLibrary() = default;
SpriteLibrary::~SpriteLibrary() = default;

// Writes out only on success, so a caller's colour survives a bad string. Without the last two
// digits alpha stays 255, fully opaque.
bool parseHexColor(std::string_view text, Color& out) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  unsigned v[4] = {0, 0, 0, 255};
  // i counts digits after the '#', and k = 1 or 2 steps over that sign. Seven characters give i =
  // 0, 2, 4 and so three channels; nine give a fourth at i = 6. The digits "80" become 8 * 16 + 0
  // = 128, stored as 128 / 255, about 0.502.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    unsigned byte = 0;
    for (std::size_t k = 1; k <= 2; ++k) {
      const char ch = text[i + k];
      unsigned digit = 0;
      if (ch >= '0' && ch <= '9') {
        digit = static_cast<unsigned>(ch - '0');
      } else if (ch >= 'a' && ch <= 'f') {
        digit = static_cast<unsigned>(ch - 'a' + 10);
      } else if (ch >= 'A' && ch <= 'F') {
        digit = static_cast<unsigned>(ch - 'A' + 10);
      } else {
        return false;
      }
      byte = byte * 16 + digit;
    }
    v[i / 2] = byte;
  }
  out = {static_cast<float>(v[0]) / 255.0f, static_cast<float>(v[1]) / 255.0f,
         static_cast<float>(v[2]) / 255.0f, static_cast<float>(v[3]) / 255.0f};
  return true;
}

// ---------------------------------------------------------------------------------------------
// Parsing

namespace {

/// Strict reading of one file: the first error wins and names the JSON path.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // Returns false in every case, so a reader can report and leave in one statement. Later calls
  // keep the stored message, which means the text names the place where reading first went wrong
  // and not a consequence of it.
  bool fail(const std::string& path, const std::string& message) {
    if (error_.empty()) error_ = file_ + ": " + path + ": " + message;
    return false;
  }

  bool number(const json& j, const std::string& path, float& out) {
    if (!j.is_number()) return fail(path, "expected a number");
    out = j.get<float>();
    return true;
  }
  // The test is on how the JSON number is stored: 3 is accepted, while 3.0 is held as floating
  // point and refused.
  bool integer(const json& j, const std::string& path, int& out) {
    if (!j.is_number_integer()) return fail(path, "expected an integer");
    out = j.get<int>();
    return true;
  }
  bool boolean(const json& j, const std::string& path, bool& out) {
    if (!j.is_boolean()) return fail(path, "expected true or false");
    out = j.get<bool>();
    return true;
  }
  bool string(const json& j, const std::string& path, std::string& out) {
    if (!j.is_string()) return fail(path, "expected a string");
    out = j.get<std::string>();
    return true;
  }
  bool vec2(const json& j, const std::string& path, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
      return fail(path, "expected [x, y]");
    }
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
  }
  // Checks the exact length before reading, so callers may index the n entries after a true
  // result. The vector is cleared first, which lets parseShape reuse one for all its keys; after a
  // failure its content is not to be used.
  bool numbers(const json& j, const std::string& path, std::size_t n, std::vector<float>& out) {
    if (!j.is_array() || j.size() != n) {
      return fail(path, "expected an array of " + std::to_string(n) + " numbers");
    }
    out.clear();
    for (const json& v : j) {
      if (!v.is_number()) return fail(path, "expected numbers");
      out.push_back(v.get<float>());
    }
    return true;
  }
  bool points(const json& j, const std::string& path, std::vector<Vec2>& out) {
    if (!j.is_array() || j.size() < 2) return fail(path, "expected a list of [x, y] points");
    out.clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
      Vec2 p;
      if (!vec2(j[i], path + "/" + std::to_string(i), p)) return false;
      out.push_back(p);
    }
    return true;
  }
  bool color(const json& j, const std::string& path, Color& out) {
    if (j.is_string()) {
      if (parseHexColor(j.get<std::string>(), out)) return true;
      return fail(path, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
      // Three channels leave the fourth at 1, so a colour written without alpha is opaque.
      float c[4] = {1, 1, 1, 1};
      for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return fail(path, "expected colour channels 0..1");
        c[i] = j[i].get<float>();
      }
      out = {c[0], c[1], c[2], c[3]};
      return true;
    }
    return fail(path, "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
  }
  bool stops(const json& j, const std::string& path, std::vector<raster::GradientStop>& out) {
    if (!j.is_array() || j.empty()) return fail(path, "expected a list of colours");
    out.clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
      const std::string p = path + "/" + std::to_string(i);
      raster::GradientStop stop;
      // Colours without a position are spread evenly over 0 to 1: three of them land at 0, 0.5 and
      // 1. A single colour sits at 0, which also avoids dividing by zero.
      stop.t = j.size() > 1 ? static_cast<float>(i) / static_cast<float>(j.size() - 1) : 0.0f;
      const json& e = j[i];
      // Length tells the two array forms apart: [t, colour] has two entries, while a colour
      // written as channels has three or four.
      if (e.is_array() && e.size() == 2 && e[0].is_number()) {
        stop.t = e[0].get<float>();
        if (!color(e[1], p + "/1", stop.color)) return false;
      } else if (!color(e, p, stop.color)) {
        return false;
      }
      out.push_back(stop);
    }
    // Written positions may come in any order, and the stops have to leave here ascending. The
    // stable sort keeps stops that share a position in the order they were written.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& l, const auto& r) { return l.t < r.t; });
    return true;
  }

 private:
  std::string file_;
  std::string error_;
};

// A new geometry key has to be added here as well as to the branches of parseShape. Left out of
// this set it is not counted, and a shape that has no other geometry is refused.
const std::set<std::string, std::less<>> kGeometryKeys{
    "rect", "circle", "ellipse", "ring", "polygon", "star", "gear", "line", "use", "text"};

// Goes over the keys twice: first to make sure that exactly one names a geometry, then to read the
// values. The second pass sees the keys in sorted order, because the JSON type keeps objects
// sorted by key. Several results below depend on that order and not on the order in the text.
bool parseShape(Reader& r, const json& j, const std::string& path, SpriteShape& s) {
  if (!j.is_object()) return r.fail(path, "expected a shape object");
  int geometryKeys = 0;
  for (const auto& [key, value] : j.items()) {
    if (kGeometryKeys.count(key)) ++geometryKeys;
  }
  if (geometryKeys != 1) {
    return r.fail(path,
                  "a shape needs exactly one of rect, circle, ellipse, ring, polygon, star, "
                  "gear, line, use, text");
  }
  std::vector<float> n;
  for (const auto& [key, v] : j.items()) {
    const std::string p = path + "/" + key;
    bool ok = true;
    if (key == "rect") {
      s.kind = SpriteShape::Kind::Rect;
      ok = r.numbers(v, p, 4, n);
      if (ok) s.center = {n[0], n[1]}, s.extent = {n[2], n[3]};
    } else if (key == "circle") {
      s.kind = SpriteShape::Kind::Ellipse;
      ok = r.numbers(v, p, 3, n);
      // A circle is an ellipse with its one radius used for both axes.
      if (ok) s.center = {n[0], n[1]}, s.extent = {n[2], n[2]};
    } else if (key == "ellipse") {
      s.kind = SpriteShape::Kind::Ellipse;
      ok = r.numbers(v, p, 4, n);
      if (ok) s.center = {n[0], n[1]}, s.extent = {n[2], n[3]};
    } else if (key == "ring" || key == "star" || key == "gear") {
      s.kind = key == "ring"   ? SpriteShape::Kind::Ring
               : key == "star" ? SpriteShape::Kind::Star
                               : SpriteShape::Kind::Gear;
      ok = r.numbers(v, p, 4, n);
      if (ok) s.center = {n[0], n[1]}, s.extent = {n[2], n[3]};
      // Replaces the default of 5 that stars use. This does not overwrite a count from the file,
      // because "gear" sorts before "points" and "teeth", so those are read afterwards.
      if (ok && s.kind == SpriteShape::Kind::Gear) s.count = 12;
    } else if (key == "polygon") {
      s.kind = SpriteShape::Kind::Polygon;
      ok = r.points(v, p, s.points);
      if (ok && s.points.size() < 3) ok = r.fail(p, "a polygon needs at least 3 points");
    } else if (key == "line") {
      s.kind = SpriteShape::Kind::Line;
      ok = r.points(v, p, s.points);
    } else if (key == "use") {
      s.kind = SpriteShape::Kind::Use;
      ok = r.string(v, p, s.use);
    } else if (key == "text") {
      s.kind = SpriteShape::Kind::Text;
      ok = r.string(v, p, s.text);
      if (ok && s.text.empty()) ok = r.fail(p, "expected some text");
    } else if (key == "size") {
      ok = r.number(v, p, s.textSize);
      if (ok && s.textSize <= 0) ok = r.fail(p, "expected a size > 0");
    } else if (key == "bold") {
      ok = r.boolean(v, p, s.bold);
    } else if (key == "tracking") {
      ok = r.number(v, p, s.tracking);
    } else if (key == "at") {
      ok = r.vec2(v, p, s.center);
    } else if (key == "scale") {
      // A single number scales both axes alike; a pair can stretch them differently, and a
      // negative entry mirrors the used sprite.
      if (v.is_number()) {
        s.useScale = {v.get<float>(), v.get<float>()};
      } else {
        ok = r.vec2(v, p, s.useScale);
      }
    } else if (key == "radius") {
      ok = r.number(v, p, s.radius);
    } else if (key == "from") {
      ok = r.number(v, p, s.from);
      // Either end alone turns the ring into an arc, and the other keeps its default: "from": 90
      // by itself covers 90 to 360 degrees.
      s.arc = true;
    } else if (key == "to") {
      ok = r.number(v, p, s.to);
      s.arc = true;
    } else if (key == "points" || key == "teeth") {
      ok = r.integer(v, p, s.count);
      if (ok && s.count < 2) ok = r.fail(p, "expected at least 2");
    } else if (key == "tip") {
      ok = r.number(v, p, s.tip);
    } else if (key == "base") {
      ok = r.number(v, p, s.base);
    } else if (key == "hook") {
      ok = r.number(v, p, s.hook);
    } else if (key == "rim") {
      ok = r.number(v, p, s.rim);
    } else if (key == "hub") {
      ok = r.number(v, p, s.hub);
    } else if (key == "hole") {
      ok = r.number(v, p, s.hole);
    } else if (key == "spokes") {
      ok = r.integer(v, p, s.spokes);
    } else if (key == "spokeWidth") {
      ok = r.number(v, p, s.spokeWidth);
    } else if (key == "width") {
      ok = r.number(v, p, s.width);
    } else if (key == "closed") {
      ok = r.boolean(v, p, s.closed);
    } else if (key == "color") {
      s.paint = SpriteShape::PaintKind::Solid;
      ok = r.color(v, p, s.color);
    } else if (key == "gradient") {
      // When a shape has several paint keys the last in sorted order wins: "radial" over
      // "gradient", and "gradient" over "color". The two gradient kinds share the same stop list,
      // so the later one also replaces the stops.
      s.paint = SpriteShape::PaintKind::Linear;
      ok = r.stops(v, p, s.stops);
    } else if (key == "gradientHorizontal") {
      ok = r.boolean(v, p, s.horizontal);
    } else if (key == "gradientFrom") {
      ok = r.vec2(v, p, s.gradientFrom);
      s.hasGradientEnds = true;
    } else if (key == "gradientTo") {
      ok = r.vec2(v, p, s.gradientTo);
      s.hasGradientEnds = true;
    } else if (key == "radial") {
      s.paint = SpriteShape::PaintKind::Radial;
      ok = r.stops(v, p, s.stops);
    } else if (key == "radialCenter") {
      ok = r.vec2(v, p, s.radialCenter);
      s.hasRadialCenter = true;
    } else if (key == "radialRadius") {
      ok = r.number(v, p, s.radialRadius);
    } else if (key == "fill") {
      ok = r.boolean(v, p, s.fill);
    } else if (key == "opacity") {
      ok = r.number(v, p, s.opacity);
    } else if (key == "blur") {
      ok = r.number(v, p, s.blur);
    } else if (key == "stroke") {
      s.hasStroke = true;
      ok = r.color(v, p, s.stroke);
    } else if (key == "strokeWidth") {
      ok = r.number(v, p, s.strokeWidth);
    } else if (key == "rotate") {
      ok = r.number(v, p, s.rotate);
    } else if (key == "pivot") {
      ok = r.vec2(v, p, s.pivot);
      s.hasPivot = true;
    } else if (key == "mirror") {
      std::string m;
      ok = r.string(v, p, m);
      if (ok && m != "x" && m != "y") ok = r.fail(p, "expected \"x\" or \"y\"");
      if (ok) s.mirror = m[0];
    } else if (key == "repeat") {
      if (!v.is_object()) {
        ok = r.fail(p, "expected {\"count\": n, \"step\": [dx, dy]} or {\"count\", \"angle\"}");
      }
      for (const auto& [rk, rv] : v.items()) {
        // Stops after the first error. It also keeps the loop from reading keys out of a "repeat"
        // that is not an object, since items() may still yield an entry for such a value.
        if (!ok) break;
        const std::string rp = p + "/" + rk;
        if (rk == "count") {
          ok = r.integer(rv, rp, s.repeatCount);
          if (ok && s.repeatCount < 1) ok = r.fail(rp, "expected at least 1");
        } else if (rk == "step") {
          ok = r.vec2(rv, rp, s.repeatStep);
        } else if (rk == "angle") {
          ok = r.number(rv, rp, s.repeatAngle);
        } else if (rk == "pivot") {
          ok = r.vec2(rv, rp, s.repeatPivot);
        } else {
          ok = r.fail(rp, "unknown key");
        }
      }
    } else if (key == "layer") {
      std::string l;
      ok = r.string(v, p, l);
      if (ok && l != "under" && l != "main" && l != "over") {
        ok = r.fail(p, "expected \"under\", \"main\" or \"over\"");
      }
      s.layer = l == "under" ? -1 : l == "over" ? 1 : 0;
    } else if (key == "comment") {
      // Free text for the artist.
    } else {
      ok = r.fail(p, "unknown key");
    }
    if (!ok) return false;
  }
  // An inner radius as large as the outer would leave a ring without width, or a gear whose teeth
  // do not stand out from the root circle. Stars are not held to this, since their two radii
  // simply alternate around the outline.
  if ((s.kind == SpriteShape::Kind::Ring || s.kind == SpriteShape::Kind::Gear) &&
      s.extent.y >= s.extent.x) {
    return r.fail(path, "the inner radius must be smaller than the outer one");
  }
  return true;
}

// Reads into a sprite the caller owns and may leave it half filled on an error; loadText adds it
// to the library only after a true result. Bounds are not set here, because they depend on other
// sprites and on measured text.
bool parseSprite(Reader& r, const json& j, const std::string& path, SpriteDef& sprite) {
  if (!j.is_object()) return r.fail(path, "expected a sprite object");
  // Tested before the loop, which sees only keys that are present. The size must exist and be
  // positive because the sprite cache divides by both of its sides.
  if (!j.contains("size")) return r.fail(path + "/size", "missing");
  for (const auto& [key, v] : j.items()) {
    const std::string p = path + "/" + key;
    bool ok = true;
    if (key == "size") {
      ok = r.vec2(v, p, sprite.size);
      if (ok && (sprite.size.x <= 0 || sprite.size.y <= 0)) ok = r.fail(p, "expected a size > 0");
    } else if (key == "shapes") {
      if (!v.is_array()) ok = r.fail(p, "expected a list of shapes");
      for (std::size_t i = 0; ok && i < v.size(); ++i) {
        SpriteShape s;
        ok = parseShape(r, v[i], p + "/" + std::to_string(i), s);
        if (ok) sprite.shapes.push_back(std::move(s));
      }
    } else if (key == "outline") {
      if (!v.is_object()) ok = r.fail(p, "expected {\"color\": C, \"width\": w}");
      // ok2 is the key here, not a result; the flag that stops the loop is still ok.
      for (const auto& [ok2, ov] : v.items()) {
        if (!ok) break;
        if (ok2 == "color") {
          ok = r.color(ov, p + "/color", sprite.outlineColor);
        } else if (ok2 == "width") {
          ok = r.number(ov, p + "/width", sprite.outlineWidth);
        } else {
          ok = r.fail(p + "/" + ok2, "unknown key");
        }
      }
    } else if (key == "blur") {
      ok = r.number(v, p, sprite.blur);
    } else if (key == "blend") {
      std::string b;
      ok = r.string(v, p, b);
      if (ok && b != "alpha" && b != "add") ok = r.fail(p, "expected \"alpha\" or \"add\"");
      sprite.additive = b == "add";
    } else if (key == "slice") {
      ok = r.number(v, p, sprite.slice);
    } else if (key == "detail") {
      ok = r.number(v, p, sprite.detail);
      // The cache multiplies the paint scale by this factor and also divides by it, so zero has to
      // be refused. A detail of 0.25 paints a sprite 200 pixels wide as about 50, to be stretched
      // when drawn.
      if (ok && !(sprite.detail > 0 && sprite.detail <= 1)) {
        ok = r.fail(p, "expected a number in (0, 1]");
      }
    } else if (key == "comment") {
    } else {
      ok = r.fail(p, "unknown key");
    }
    if (!ok) return false;
  }
  return true;
}

// Keeps the poses in the order of the list, which carries meaning: choosePose takes the first that
// fits. Sprite names are stored unchecked, because the sprites may be in a file that is read
// later.
bool parseController(Reader& r, const json& j, const std::string& path, ControllerDef& c) {
  if (!j.is_object()) return r.fail(path, "expected {\"poses\": [...]}");
  for (const auto& [key, v] : j.items()) {
    if (key == "comment") continue;
    if (key != "poses") return r.fail(path + "/" + key, "unknown key");
    if (!v.is_array()) return r.fail(path + "/poses", "expected a list of poses");
    for (std::size_t i = 0; i < v.size(); ++i) {
      const std::string pp = path + "/poses/" + std::to_string(i);
      const json& pj = v[i];
      if (!pj.is_object()) return r.fail(pp, "expected a pose object");
      PoseDef pose;
      for (const auto& [pk, pv] : pj.items()) {
        const std::string p = pp + "/" + pk;
        if (pk == "when") {
          if (!pv.is_object()) return r.fail(p, "expected {\"parameter\": value, ...}");
          for (const auto& [ck, cv] : pv.items()) {
            PoseCondition cond;
            std::string name = ck;
            // The strict comparison keeps at least one character for the parameter name, so a key
            // that consists of nothing but an operator is not cut down to an empty name.
            auto ends = [&](std::string_view suffix) {
              return name.size() > suffix.size() &&
                     name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
            };
            // The operator is written at the end of the key: "speed>=": 2 becomes GreaterEqual on
            // "speed" with the value 2. A key without one of the four suffixes keeps the default
            // operator and its whole text as the name.
            if (ends(">=")) {
              cond.op = PoseCondition::Op::GreaterEqual, name.resize(name.size() - 2);
            } else if (ends("<=")) {
              cond.op = PoseCondition::Op::LessEqual, name.resize(name.size() - 2);
            } else if (ends(">")) {
              cond.op = PoseCondition::Op::Greater, name.resize(name.size() - 1);
            } else if (ends("<")) {
              cond.op = PoseCondition::Op::Less, name.resize(name.size() - 1);
            }
            cond.parameter = name;
            // true and false become 1 and 0, the same float scale the parameters use. Ordering
            // against a bool is refused, so "grounded>": true is an error.
            if (cv.is_boolean() && cond.op == PoseCondition::Op::Equal) {
              cond.value = cv.get<bool>() ? 1.0f : 0.0f;
            } else if (cv.is_number()) {
              cond.value = cv.get<float>();
            } else {
              return r.fail(p + "/" + ck, "expected a number (or a bool for equality)");
            }
            pose.when.push_back(cond);
          }
        } else if (pk == "sprite") {
          std::string s;
          if (!r.string(pv, p, s)) return false;
          // A single sprite is stored as a list of one frame. If a pose has both keys this one
          // wins, since "sprite" sorts after "frames" and replaces the list.
          pose.frames = {s};
        } else if (pk == "frames") {
          if (!pv.is_array() || pv.empty()) return r.fail(p, "expected a list of sprite names");
          pose.frames.clear();
          for (std::size_t k = 0; k < pv.size(); ++k) {
            std::string s;
            if (!r.string(pv[k], p + "/" + std::to_string(k), s)) return false;
            pose.frames.push_back(s);
          }
        } else if (pk == "fps") {
          if (!r.number(pv, p, pose.fps)) return false;
        } else if (pk == "speedParam") {
          if (!r.string(pv, p, pose.speedParam)) return false;
        } else if (pk == "speedRef") {
          if (!r.number(pv, p, pose.speedRef)) return false;
          if (pose.speedRef <= 0) return r.fail(p, "expected a number > 0");
        } else if (pk == "comment") {
        } else {
          return r.fail(p, "unknown key");
        }
      }
      // Can be judged only after all keys are read, because either of two keys may supply the
      // frames. It guarantees that every stored pose has at least one frame.
      if (pose.frames.empty()) return r.fail(pp, "a pose needs \"sprite\" or \"frames\"");
      c.poses.push_back(std::move(pose));
    }
  }
  return true;
}

}  // namespace

// finish() waits until each file has been read, since a sprite or pose may name a sprite from any
// of them. It is skipped when a file fails, and that error is returned instead.
std::string SpriteLibrary::loadDirectory(const std::string& dir) {
  const std::string error = loadJsonFolder(
      dir,
      [this](const std::string& path, const std::string& text) { return loadText(text, path); });
  return error.empty() ? finish() : error;
}

// Adds one file's sprites and controllers to those already loaded and refuses a name that is
// already taken. Entries read before an error stay in the library. Whoever calls this directly
// also has to call finish() after the last text.
std::string SpriteLibrary::loadText(const std::string& text, const std::string& fileLabel) {
  Reader r(fileLabel);
  // The last argument turns exceptions off, so malformed text comes back as a discarded value,
  // which the next line tests.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) return fileLabel + ": not valid JSON";
  if (!root.is_object()) return fileLabel + ": expected an object";
  for (const auto& [key, v] : root.items()) {
    if (key == "sprites") {
      if (!v.is_object()) return fileLabel + ": /sprites: expected an object of sprites";
      for (const auto& [name, sj] : v.items()) {
        const std::string p = "/sprites/" + name;
        if (sprites_.count(name)) return fileLabel + ": " + p + ": sprite defined twice";
        SpriteDef sprite;
        sprite.name = name;
        if (!parseSprite(r, sj, p, sprite)) return r.error();
        sprites_.emplace(name, std::move(sprite));
      }
    } else if (key == "controllers") {
      if (!v.is_object()) return fileLabel + ": /controllers: expected an object";
      for (const auto& [name, cj] : v.items()) {
        const std::string p = "/controllers/" + name;
        if (controllers_.count(name)) return fileLabel + ": " + p + ": controller defined twice";
        ControllerDef c;
        c.name = name;
        if (!parseController(r, cj, p, c)) return r.error();
        controllers_.emplace(name, std::move(c));
      }
    } else if (key != "comment") {
      return fileLabel + ": /" + key + ": unknown key";
    }
  }
  return "";
}

// The pointer refers to the library's own entry and is null for an unknown name.
const SpriteDef* SpriteLibrary::find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

const ControllerDef* SpriteLibrary::controller(std::string_view name) const {
  auto it = controllers_.find(name);
  return it == controllers_.end() ? nullptr : &it->second;
}

std::vector<std::string> SpriteLibrary::spriteNames() const {
  std::vector<std::string> out;
  for (const auto& [name, s] : sprites_) out.push_back(name);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Geometry and painting

namespace {

/// The contours of one shape in its local coordinates (sprite units, y up); pixelScale is the
/// pixels per local unit, used to pick the number of segments of curves.
raster::Path shapeContours(const SpriteShape& s, float pixelScale) {
  // Rotation, repeats and mirroring are left out here; the caller applies them to the result.
  // Outer edges are oriented one way and holes the other, so that their windings cancel inside a
  // hole.
  raster::Path path;
  const Vec2 c = s.center;
  switch (s.kind) {
    case SpriteShape::Kind::Rect: {
      // Each corner is a quarter circle, so it gets a quarter of the segments: a corner radius of
      // 20 pixels has 39 / 4 = 9.
      const int seg = std::max(2, circleSegments(s.radius * pixelScale) / 4);
      path.push_back(raster::roundedRect(c, s.extent, s.radius, seg));
      raster::orient(path.back(), true);
      break;
    }
    case SpriteShape::Kind::Ellipse: {
      const float r = std::max(std::abs(s.extent.x), std::abs(s.extent.y));
      path.push_back(raster::ellipse(c, s.extent.x, s.extent.y, circleSegments(r * pixelScale)));
      raster::orient(path.back(), true);
      break;
    }
    case SpriteShape::Kind::Ring: {
      const float ro = s.extent.x;
      const float ri = s.extent.y;
      const int seg = circleSegments(ro * pixelScale);
      if (!s.arc) {
        path.push_back(raster::ellipse(c, ro, ro, seg));
        raster::orient(path.back(), true);
        path.push_back(raster::ellipse(c, ri, ri, seg));
        raster::orient(path.back(), false);
      } else {
        const float a0 = s.from * kDeg;
        const float a1 = s.to * kDeg;
        // The arc takes its share of a full circle's segments: with seg = 40, a span of 90 degrees
        // gives 10 + 1 = 11 steps. The absolute value allows "to" to be smaller than "from".
        const int n = std::max(2, static_cast<int>(seg * std::abs(a1 - a0) / (2 * kPi)) + 1);
        raster::Contour arc;
        for (int i = 0; i <= n; ++i) {
          const float t = a0 + (a1 - a0) * static_cast<float>(i) / n;
          arc.push_back({c.x + ro * std::cos(t), c.y + ro * std::sin(t)});
        }
        // Coming back along the inner radius closes the band into one contour, so an arc needs no
        // separate hole as the full ring does.
        for (int i = n; i >= 0; --i) {
          const float t = a0 + (a1 - a0) * static_cast<float>(i) / n;
          arc.push_back({c.x + ri * std::cos(t), c.y + ri * std::sin(t)});
        }
        raster::orient(arc, true);
        path.push_back(std::move(arc));
      }
      break;
    }
    case SpriteShape::Kind::Polygon: {
      path.push_back(s.points);
      raster::orient(path.back(), true);
      break;
    }
    case SpriteShape::Kind::Star: {
      raster::Contour star;
      const int n = s.count;
      for (int i = 0; i < 2 * n; ++i) {
        // Starts at 90 degrees, so the first point stands straight up, then alternates between
        // outer and inner radius. Five points give ten corners, 36 degrees apart.
        const float t = kPi / 2 + kPi * static_cast<float>(i) / n;
        const float r = i % 2 == 0 ? s.extent.x : s.extent.y;
        star.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
      }
      raster::orient(star, true);
      path.push_back(std::move(star));
      break;
    }
    case SpriteShape::Kind::Gear: {
      const float ro = s.extent.x;
      const float rr = s.extent.y;
      const int n = s.count;
      // With 12 teeth, base 0.55 and tip 0.3 the pitch is 30 degrees. The first tooth then spans
      // -8.25 to 8.25 degrees at the root and -4.5 to 4.5 at the tip, and the valley runs on to
      // 21.75, where the next tooth begins. A hook of 0.1 would turn both tip corners by 3
      // degrees.
      const float pitch = 2 * kPi / n;
      const int rootSeg = std::max(1, circleSegments(rr * pixelScale) / n / 2);
      raster::Contour outer;
      for (int i = 0; i < n; ++i) {
        const float a = pitch * static_cast<float>(i);
        const float b0 = a - s.base * pitch / 2;
        const float b1 = a + s.base * pitch / 2;
        const float t0 = a - s.tip * pitch / 2 + s.hook * pitch;
        const float t1 = a + s.tip * pitch / 2 + s.hook * pitch;
        outer.push_back({c.x + rr * std::cos(b0), c.y + rr * std::sin(b0)});
        outer.push_back({c.x + ro * std::cos(t0), c.y + ro * std::sin(t0)});
        outer.push_back({c.x + ro * std::cos(t1), c.y + ro * std::sin(t1)});
        outer.push_back({c.x + rr * std::cos(b1), c.y + rr * std::sin(b1)});
        const float next = a + pitch - s.base * pitch / 2;
        // Adds only the points inside the valley, since its two ends are already root corners of
        // the neighbouring teeth.
        for (int k = 1; k < rootSeg; ++k) {
          const float t = b1 + (next - b1) * static_cast<float>(k) / rootSeg;
          outer.push_back({c.x + rr * std::cos(t), c.y + rr * std::sin(t)});
        }
      }
      raster::orient(outer, true);
      path.push_back(std::move(outer));
      const float windowOuter = rr - s.rim;
      const float windowInner = std::max(s.hub, s.hole);
      // Windows are cut between the spokes only when there is a rim to hold them and room between
      // the rim and the hub or hole. Otherwise the body stays solid.
      if (s.spokes > 0 && s.rim > 0 && windowOuter > windowInner + 1e-4f) {
        const float spokePitch = 2 * kPi / s.spokes;
        const int seg = std::max(2, circleSegments(windowOuter * pixelScale) / s.spokes);
        for (int k = 0; k < s.spokes; ++k) {
          const float a0 = spokePitch * static_cast<float>(k) + kPi / 2;
          const float a1 = a0 + spokePitch;
          // Half the spoke's width divided by the radius is its half angle. Working it out
          // separately for both radii keeps the spoke about equally wide: a width of 0.1 takes 0.1
          // radians at radius 0.5 but 0.25 at 0.2. The cap leaves about a ninth of... each window
          // open however wide the spokes are.
          const float wo = std::min(spokePitch / 2.2f, s.spokeWidth / 2 / windowOuter);
          const float wi = std::min(spokePitch / 2.2f, s.spokeWidth / 2 / windowInner);
          // With neither hub nor hole there is no inner arc to close a window against, so none is
          // cut.
          if (windowInner <= 0 || a1 - wi <= a0 + wi) continue;
          raster::Contour window;
          for (int i = 0; i <= seg; ++i) {
            const float t = a0 + wo + (a1 - a0 - 2 * wo) * static_cast<float>(i) / seg;
            window.push_back({c.x + windowOuter * std::cos(t), c.y + windowOuter * std::sin(t)});
          }
          for (int i = seg; i >= 0; --i) {
            const float t = a0 + wi + (a1 - a0 - 2 * wi) * static_cast<float>(i) / seg;
            window.push_back({c.x + windowInner * std::cos(t), c.y + windowInner * std::sin(t)});
          }
          raster::orient(window, false);
          path.push_back(std::move(window));
        }
      }
      if (s.hole > 0) {
        path.push_back(raster::ellipse(c, s.hole, s.hole, circleSegments(s.hole * pixelScale)));
        raster::orient(path.back(), false);
      }
      break;
    }
    case SpriteShape::Kind::Line: {
      raster::Path stroke = raster::strokePolyline(s.points, s.width, s.closed,
                                                   circleSegments(s.width / 2 * pixelScale));
      path.insert(path.end(), stroke.begin(), stroke.end());
      break;
    }
    case SpriteShape::Kind::Text: {
      // The box the text covers: its capitals' centre sits on "at".
      const float k = s.textSize;
      // Text metrics are per unit of size. With ascent 0.93, capitals 0.73, height 1.17, size 1
      // and "at" on y = 0, the baseline lies at -0.365, the top at 0.565 and the bottom at -0.605.
      const float top = c.y + (s.textAscent - s.textCap / 2) * k;
      const float w = s.textWidth * k;
      path.push_back({{c.x - w / 2, top - s.textHeight * k},
                      {c.x + w / 2, top - s.textHeight * k},
                      {c.x + w / 2, top},
                      {c.x - w / 2, top}});
      break;
    }
    case SpriteShape::Kind::Use:
      // Has no contours of its own; forEachPiece descends into the used sprite instead.
      break;
  }
  return path;
}

/// Decodes UTF-8 into code points (bad bytes become U+FFFD).
std::vector<std::uint32_t> codePoints(const std::string& text) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The leading bits tell how many bytes follow: 110 means one, 1110 two and 11110 three. A
    // continuation byte in the lead position, or any other pattern, gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // Also catches a sequence cut off by the end of the text. Only one byte is skipped then, so
    // reading picks up again at the very next one.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The shift leaves just the payload bits of the lead byte. For C3 A9, C3 & 1F is 3, and 3 * 64
    // + 41 = 233, which is U+00E9.
    std::uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

/// Renders text with letter spacing into a coverage mask; false when the font will not open.
bool textMask(const SpriteShape& s, int pixelSize, float trackingPx, std::vector<float>& mask,
              int& w, int& h) {
  // Starts the font library on first use and leaves it running. The font itself is opened and
  // closed within each call, so nothing has to be released by the caller.
  if (!TTF_WasInit() && TTF_Init() != 0) return false;
  TTF_Font* font = TTF_OpenFont(s.fontFile.c_str(), std::max(2, pixelSize));
  if (!font) return false;
  const std::vector<std::uint32_t> cps = codePoints(s.text);
  std::vector<int> pen;
  float x = 0;
  for (std::uint32_t cp : cps) {
    // Rounds the running position and not each advance, so rounding errors do not add up: steps of
    // 10.4 put the glyphs at 0, 10, 21 and 31.
    pen.push_back(static_cast<int>(std::lround(x)));
    int advance = 0;
    if (TTF_GlyphMetrics32(font, cp, nullptr, nullptr, nullptr, nullptr, &advance) != 0)
      advance = 0;
    x += static_cast<float>(advance) + trackingPx;
  }
  // Tracking is a gap between glyphs, so the one added after the last is taken off again. The mask
  // is at least one pixel wide.
  w = std::max(1, static_cast<int>(std::lround(x - trackingPx)));
  h = std::max(1, TTF_FontHeight(font));
  mask.assign(static_cast<std::size_t>(w) * h, 0.0f);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    SDL_Surface* g = TTF_RenderGlyph32_Blended(font, cps[i], SDL_Color{255, 255, 255, 255});
    if (!g) continue;
    // Fixes the pixel layout, so that alpha, which holds the glyph's coverage, is in the top eight
    // bits where the loop below reads it.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(g);
    if (!argb) continue;
    for (int gy = 0; gy < argb->h && gy < h; ++gy) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                 static_cast<std::ptrdiff_t>(gy) * argb->pitch);
      for (int gx = 0; gx < argb->w; ++gx) {
        const int mx = pen[i] + gx;
        if (mx < 0 || mx >= w) continue;
        float& m = mask[static_cast<std::size_t>(gy) * w + mx];
        // Neighbouring glyphs may overlap, for example with negative tracking. Their coverage adds
        // up, capped at full.
        m = std::min(1.0f, m + static_cast<float>(row[gx] >> 24) / 255.0f);
      }
    }
    SDL_FreeSurface(argb);
  }
  TTF_CloseFont(font);
  return true;
}

SpriteBounds contourBounds(const raster::Path& path) {
  // Starts inside out, so a path without points returns a maximum below its minimum. finish() uses
  // that to recognise a sprite that paints nothing.
  SpriteBounds b{1e30f, 1e30f, -1e30f, -1e30f};
  for (const auto& c : path) {
    for (const Vec2& p : c) {
      b.minX = std::min(b.minX, p.x), b.maxX = std::max(b.maxX, p.x);
      b.minY = std::min(b.minY, p.y), b.maxY = std::max(b.maxY, p.y);
    }
  }
  return b;
}

// Polygons and lines have no centre of their own, so the middle of their box stands in, not the
// average of the points: (0, 0), (4, 0), (0, 2) gives (2, 1). It is the default pivot for rotation
// and the default centre of a radial paint.
Vec2 shapeCenter(const SpriteShape& s) {
  if (s.kind == SpriteShape::Kind::Polygon || s.kind == SpriteShape::Kind::Line) {
    const SpriteBounds b = contourBounds({s.points});
    return {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2};
  }
  return s.center;
}

/// The instance transforms of a shape: rotate, then repeat, then mirror.
std::vector<Affine> instances(const SpriteShape& s) {
  std::vector<Affine> out;
  const Affine rot = Affine::rotate(s.rotate, s.hasPivot ? s.pivot : shapeCenter(s));
  for (int i = 0; i < s.repeatCount; ++i) {
    const float k = static_cast<float>(i);
    // Copy i is turned by i times the angle about the repeat pivot and then shifted by i steps;
    // copy 0 is the rotated shape itself. A count of 4 with an angle of 90 places copies at 0, 90,
    // 180 and 270 degrees.
    Affine rep =
        Affine::translate(s.repeatStep * k) * Affine::rotate(s.repeatAngle * k, s.repeatPivot);
    out.push_back(rep * rot);
  }
  if (s.mirror) {
    const Affine m = s.mirror == 'x' ? Affine::scaling({-1, 1}) : Affine::scaling({1, -1});
    // The count is taken before the list grows. Mirroring adds a reflection of each copy about the
    // sprite's axis, not the shape's own centre, and keeps the copies: three repeats become six
    // pieces.
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) out.push_back(m * out[i]);
  }
  return out;
}

// Scales first and then moves, so the used sprite's origin lands on "at" and the offset itself is
// not scaled.
Affine useTransform(const SpriteShape& s) {
  return Affine::translate(s.center) * Affine::scaling(s.useScale);
}

/// Walks every painted piece of a shape list: f(shape, transform to target, layer). A "use"
/// shape with its own layer passes it on to the shapes it paints.
template <class F>
void forEachPiece(const std::vector<SpriteShape>& shapes, const Affine& m, int depth, int layer,
                  F&& f) {
  // finish() refuses cycles before it first walks the shapes, so this limit matters for long
  // chains of "use": what lies more than 12 levels down is left out of both the bounds and the
  // painting.
  if (depth > 12) return;
  for (const SpriteShape& s : shapes) {
    // A layer other than main that comes from an enclosing "use" overrides the shape's own. Inside
    // a "use" on the main layer, shapes keep theirs.
    const int own = layer != 0 ? layer : s.layer;
    for (const Affine& inst : instances(s)) {
      const Affine full = m * inst;
      if (s.kind == SpriteShape::Kind::Use) {
        // Takes just the shapes of the used sprite. Its own outline, blur and blend mode are not
        // applied here; those of the sprite being painted count for the whole.
        if (s.used) forEachPiece(s.used->shapes, full * useTransform(s), depth + 1, own, f);
      } else {
        f(s, full, own);
      }
    }
  }
}

raster::Path transformed(const raster::Path& path, const Affine& m) {
  raster::Path out = path;
  for (auto& c : out) {
    for (Vec2& p : c) p = m.apply(p);
  }
  return out;
}

// local must be the contours before the transform. Gradient ends are found on that box and then
// mapped by m, so a gradient turns and moves with its shape.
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
      // y points up here, so the first stop lies at the top edge and the last at the bottom.
      Vec2 from{(b.minX + b.maxX) / 2, b.maxY};
      Vec2 to{(b.minX + b.maxX) / 2, b.minY};
      if (s.horizontal)
        from = {b.minX, (b.minY + b.maxY) / 2}, to = {b.maxX, (b.minY + b.maxY) / 2};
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
      paint.from = m.apply(centre);
      paint.radius = radius * m.scale();
      break;
    }
  }
  return paint;
}

/// Paints one shape piece into target (which the transform m maps into, in pixels).
void paintPiece(raster::Raster& target, const SpriteShape& s, const Affine& m) {
  const float scale = m.scale();
  raster::Raster* dst = &target;
  std::unique_ptr<raster::Raster> layer;
  // A blurred shape is painted on an empty raster of its own, since blurring the target would
  // smear what is already there.
  if (s.blur > 0) {
    layer = std::make_unique<raster::Raster>(target.width(), target.height());
    dst = layer.get();
  }
  const raster::Path local = shapeContours(s, scale);
  const float opacity = std::clamp(s.opacity, 0.0f, 1.0f);
  // The separate layer is painted at full strength, and the opacity is applied when it is
  // composited. Using it in both places would turn 0.5 into 0.25.
  const float layerOpacity = layer ? 1.0f : opacity;
  if (s.kind == SpriteShape::Kind::Text) {
    const SpriteBounds box = contourBounds(local);
    const Vec2 topLeft = m.apply({box.minX, box.maxY});
    std::vector<float> mask;
    int w = 0;
    int h = 0;
    if (textMask(s, static_cast<int>(std::lround(s.textSize * scale)), s.tracking * scale, mask, w,
                 h)) {
      dst->fillMask(mask, w, h, static_cast<int>(std::lround(topLeft.x)),
                    static_cast<int>(std::lround(topLeft.y)), makePaint(s, local, m), layerOpacity);
    }
  } else if (s.fill) {
    dst->fill(transformed(local, m), makePaint(s, local, m), layerOpacity);
  }
  // A line is already a stroke, and the contour of a text is just its box, so stroking either
  // would draw an unwanted edge or frame.
  if (s.hasStroke && s.strokeWidth > 0 && s.kind != SpriteShape::Kind::Line &&
      s.kind != SpriteShape::Kind::Text) {
    raster::Paint ink;
    ink.color = s.stroke;
    raster::Path outline;
    for (const auto& c : local) {
      // Each contour, holes included, is stroked as a closed loop in local units, half the width
      // on either side. The bounds in finish() allow for that outer half.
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

// The order of the passes matters: bounds need the measured text boxes and the linked sprites, and
// following the links is finite only once cycles are ruled out. It returns at the first error and
// leaves the later passes undone.
std::string SpriteLibrary::finish() {
  // Measure text (per unit of font size, from a large rendering). Without the fonts the text
  // keeps a rough box and paints nothing; the renderer reports the missing fonts.
  for (auto& [name, sprite] : sprites_) {
    for (SpriteShape& s : sprite.shapes) {
      if (s.kind != SpriteShape::Kind::Text) continue;
      if (fonts_.regular.empty() || fonts_.bold.empty()) findFonts(fonts_);
      s.fontFile = s.bold ? fonts_.bold : fonts_.regular;
      // A rough guess from the number of bytes, kept if no font opens. "ABC" at size 2 with
      // tracking 0.2 gives 2.1 + 0.1 * 2 = 2.3 per unit of size. The parser refuses empty text and
      // sizes of zero or less, so neither the subtraction nor the division can go wrong.
      s.textWidth = 0.7f * static_cast<float>(s.text.size()) +
                    s.tracking / s.textSize * static_cast<float>(s.text.size() - 1);
      s.textHeight = 1.17f;
      s.textAscent = 0.93f;
      s.textCap = 0.73f;
      constexpr int kProbe = 128;
      TTF_Font* font = nullptr;
      if (!s.fontFile.empty() && (TTF_WasInit() || TTF_Init() == 0)) {
        font = TTF_OpenFont(s.fontFile.c_str(), kProbe);
      }
      if (!font) continue;
      std::vector<float> unused;
      int w = 0;
      int h = 0;
      // Run for the width alone; the mask is dropped. Tracking is converted from sprite units to
      // pixels at the probe size, and dividing by the probe size below brings the measures back to
      // one unit.
      textMask(s, kProbe, s.tracking / s.textSize * kProbe, unused, w, h);
      int maxy = 0;
      if (TTF_GlyphMetrics32(font, 'H', nullptr, nullptr, nullptr, &maxy, nullptr) != 0) {
        maxy = kProbe * 7 / 10;
      }
      s.textWidth = static_cast<float>(w) / kProbe;
      s.textHeight = static_cast<float>(TTF_FontHeight(font)) / kProbe;
      s.textAscent = static_cast<float>(TTF_FontAscent(font)) / kProbe;
      s.textCap = static_cast<float>(maxy) / kProbe;
      TTF_CloseFont(font);
    }
  }
  // Resolve "use" references, refusing cycles.
  for (auto& [name, sprite] : sprites_) {
    for (SpriteShape& s : sprite.shapes) {
      if (s.kind != SpriteShape::Kind::Use) continue;
      auto it = sprites_.find(s.use);
      if (it == sprites_.end()) return "sprite " + name + ": uses unknown sprite \"" + s.use + "\"";
      s.used = &it->second;
    }
  }
  for (auto& [name, sprite] : sprites_) {
    // Depth-first walk with the chain of names in hand.
    std::vector<const SpriteDef*> chain{&sprite};
    // A sprite that is already on the chain means a cycle. Names are taken off again on the way
    // back, so using one sprite twice side by side is allowed, while a sprite that leads back to
    // itself is not.
    std::function<bool(const SpriteDef&)> walk = [&](const SpriteDef& d) {
      for (const SpriteShape& s : d.shapes) {
        if (!s.used) continue;
        if (std::find(chain.begin(), chain.end(), s.used) != chain.end()) return false;
        chain.push_back(s.used);
        if (!walk(*s.used)) return false;
        chain.pop_back();
      }
      return true;
    };
    if (!walk(sprite)) return "sprite " + name + ": \"use\" makes a cycle";
  }
  // Bounds from the geometry at a fine reference scale.
  for (auto& [name, sprite] : sprites_) {
    SpriteBounds b{1e30f, 1e30f, -1e30f, -1e30f};
    forEachPiece(sprite.shapes, Affine{}, 0, 0, [&](const SpriteShape& s, const Affine& m, int) {
      // The factor 64 only sets how finely curves are divided; the contours stay in sprite units.
      const raster::Path local = shapeContours(s, 64.0f * m.scale());
      SpriteBounds pb = contourBounds(transformed(local, m));
      // Leaves room for the soft edge, three times the blur, and for the outer half of the stroke.
      // A blur of 0.1 in a sprite used at scale 2 adds 0.6 on each side.
      float grow = 3 * s.blur * m.scale();
      if (s.hasStroke) grow += s.strokeWidth / 2 * m.scale();
      b.minX = std::min(b.minX, pb.minX - grow), b.maxX = std::max(b.maxX, pb.maxX + grow);
      b.minY = std::min(b.minY, pb.minY - grow), b.maxY = std::max(b.maxY, pb.maxY + grow);
    });
    // Nothing was painted, so the box is still inside out. The natural size centred on the origin
    // takes its place.
    if (b.maxX < b.minX) {
      b = {-sprite.size.x / 2, -sprite.size.y / 2, sprite.size.x / 2, sprite.size.y / 2};
    }
    // The outline lies outside the shapes, so its full width is added, together with the reach of
    // the blur that rasterise() applies to the whole sprite.
    const float grow = sprite.outlineWidth + 3 * sprite.blur;
    b.minX -= grow, b.minY -= grow, b.maxX += grow, b.maxY += grow;
    sprite.bounds = b;
  }
  for (const auto& [name, c] : controllers_) {
    for (std::size_t i = 0; i < c.poses.size(); ++i) {
      for (const std::string& f : c.poses[i].frames) {
        if (!sprites_.count(f)) {
          return "controller " + name + ": pose " + std::to_string(i) + " names unknown sprite \"" +
                 f + "\"";
        }
      }
    }
  }
  return "";
}

// Returns the index of the first pose whose conditions all hold, or -1 when none fits. A pose
// without conditions always holds, so it belongs at the end of the list as a fallback: the poses
// after it cannot be reached. A parameter that lookup does not know fails its pose.
int choosePose(const ControllerDef& controller,
               const std::function<bool(std::string_view, float&)>& lookup) {
  for (std::size_t i = 0; i < controller.poses.size(); ++i) {
    bool holds = true;
    for (const PoseCondition& c : controller.poses[i].when) {
      float v = 0;
      if (!lookup(c.parameter, v)) {
        holds = false;
        break;
      }
      switch (c.op) {
        case PoseCondition::Op::Equal:
          // Compares floats with a small tolerance. Bools from the file are stored as exactly 1 or
          // 0 and pass through here as well.
          holds = std::abs(v - c.value) < 1e-6f;
          break;
        case PoseCondition::Op::Greater:
          holds = v > c.value;
          break;
        case PoseCondition::Op::Less:
          holds = v < c.value;
          break;
        case PoseCondition::Op::GreaterEqual:
          holds = v >= c.value;
          break;
        case PoseCondition::Op::LessEqual:
          holds = v <= c.value;
          break;
      }
      if (!holds) break;
    }
    if (holds) return static_cast<int>(i);
  }
  return -1;
}

SpriteImage SpriteLibrary::rasterise(const SpriteDef& sprite, float sx, float sy) const {
  const SpriteBounds b = sprite.bounds;
  const int w = std::max(1, static_cast<int>(std::lround(b.width() * sx)));
  const int h = std::max(1, static_cast<int>(std::lround(b.height() * sy)));
  // The scale is worked out again from the rounded size, so that the bounds fill the raster
  // exactly. A width of 1.5 at scale 33 is 49.5, rounded to 50 pixels, and the scale becomes
  // 33.33. A box without width or height keeps the requested scale.
  const float ex = b.width() > 0 ? static_cast<float>(w) / b.width() : sx;
  const float ey = b.height() > 0 ? static_cast<float>(h) / b.height() : sy;
  // Puts the left edge of the bounds at column 0 and, because sprite y points up and rows run
  // down, the top edge at row 0. With maxY = 1 and ey = 50, y = 1 maps to -50 + 50 = 0.
  const Affine toPixels{ex, 0, 0, -ey, -b.minX * ex, b.maxY * ey};

  SpriteImage image{raster::Raster(w, h), b};
  // Shapes of the "under" and "over" layers skip the outline.
  auto paintLayer = [&](raster::Raster& into, int layer) {
    forEachPiece(sprite.shapes, toPixels, 0, 0,
                 [&](const SpriteShape& s, const Affine& m, int own) {
                   if (own == layer) paintPiece(into, s, m);
                 });
  };
  // The main layer goes first and alone, since the outline is grown from its alpha.
  paintLayer(image.pixels, 0);
  // A single pixel scale for lengths without a direction, used for the outline and the final blur
  // when the two axes differ.
  const float unit = std::sqrt(ex * ey);
  if (sprite.outlineWidth > 0) {
    const std::vector<float> mask = image.pixels.dilatedAlpha(sprite.outlineWidth * unit);
    raster::Raster ink(w, h);
    const Color c = sprite.outlineColor;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const float a = mask[static_cast<std::size_t>(y) * w + x] * c.a;
        // Colour is multiplied by alpha here: red 1 at half coverage is stored as 0.5 with alpha
        // 0.5. The shapes are then composited over this ink, so it also shows through where they
        // are translucent.
        ink.at(x, y) = {c.r * a, c.g * a, c.b * a, a};
      }
    }
    ink.composite(image.pixels);
    image.pixels = std::move(ink);
  }
  bool hasUnder = false;
  // Asks first whether anything lies underneath, so that a sprite without such shapes does not pay
  // for another full raster.
  forEachPiece(sprite.shapes, toPixels, 0, 0,
               [&](const SpriteShape&, const Affine&, int own) { hasUnder |= own < 0; });
  if (hasUnder) {
    raster::Raster under(w, h);
    paintLayer(under, -1);
    under.composite(image.pixels);
    image.pixels = std::move(under);
  }
  paintLayer(image.pixels, 1);
  // Comes last, so the outline and all layers soften together.
  if (sprite.blur > 0) image.pixels.blur(sprite.blur * unit);
  return image;
}

}  // namespace ms
