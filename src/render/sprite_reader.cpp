/*
 * Turns the text of one sprite file into definitions added to the caller's two maps.
 * readSpriteFile hands each top-level section to readSection, which runs parseSprite or
 * parseController on every entry; parseSprite passes shapes to parseShape, which looks up a reader
 * for each key in the shapeKeys table. The first error stops the reading: the Reader keeps the
 * message, the parsers return false, and readSection returns the text. Definitions finished before
 * the error stay in the maps. JSON objects are walked in sorted key order, not file order, and a
 * few readers depend on that.
 */
#include "render/sprite_reader.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/json_reader.h"
#include "render/sprite_shape.h"

namespace ms {

using nlohmann::json;

namespace sprites {

namespace {

/// Strict reading of one sprite file: the shared reader, with the sprites' own lists.
class Reader : public JsonReader {
 public:
  using JsonReader::JsonReader;

  // The length must match exactly, so after success a caller may index out up to n - 1 without
  // checking. On failure out may hold only part of the values.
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
  // Two points are the minimum for a line; pointList raises it to three for polygons. The index is
  // added to the path, so an error names the bad point.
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
  bool stops(const json& j, const std::string& path, std::vector<raster::GradientStop>& out) {
    if (!j.is_array() || j.empty()) return fail(path, "expected a list of colours");
    out.clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
      const std::string p = path + "/" + std::to_string(i);
      raster::GradientStop stop;
      // Stops without a position are spread evenly by index: three colours land at 0, 0.5 and 1. A
      // single stop gets 0, which avoids dividing zero by zero.
      stop.t = j.size() > 1 ? static_cast<float>(i) / static_cast<float>(j.size() - 1) : 0.0f;
      const json& e = j[i];
      // Two elements starting with a number mean [t, C]; a colour array has three or four
      // channels, so the forms cannot be confused. Both may be mixed in a list, a bare colour
      // keeping the position of its index.
      if (e.is_array() && e.size() == 2 && e[0].is_number()) {
        stop.t = e[0].get<float>();
        if (!color(e[1], p + "/1", stop.color)) return false;
      } else if (!color(e, p, stop.color)) {
        return false;
      }
      out.push_back(stop);
    }
    // The sort is stable so that stops sharing a position keep their file order, which decides the
    // colours on either side of a hard edge.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& l, const auto& r) { return l.t < r.t; });
    return true;
  }
};

// ---- shapes: one reader per key ----

using Kind = SpriteShape::Kind;
using KeyReader = std::function<bool(Reader&, const json&, const std::string&, SpriteShape&)>;

/// A geometry key: n numbers, the first two the centre, the rest the extent (a circle's one
/// radius serves both axes).
KeyReader centred(Kind kind, std::size_t n) {
  // n must be 3 or 4, since k[3] is read for every n other than 3. A circle [0, 0, 2] gets the
  // extent (2, 2).
  return [kind, n](Reader& r, const json& v, const std::string& p, SpriteShape& s) {
    std::vector<float> k;
    if (!r.numbers(v, p, n, k)) return false;
    s.kind = kind;
    s.center = {k[0], k[1]};
    s.extent = n == 3 ? Vec2{k[2], k[2]} : Vec2{k[2], k[3]};
    // The default number of teeth is set here because gears share the count field with stars.
    // "gear" sorts before "teeth", so a given number of teeth is read later and replaces the 12.
    if (kind == Kind::Gear) s.count = 12;
    return true;
  };
}

KeyReader pointList(Kind kind) {
  return [kind](Reader& r, const json& v, const std::string& p, SpriteShape& s) {
    s.kind = kind;
    if (!r.points(v, p, s.points)) return false;
    // The check follows the shared reader, which already accepts two points, because a line may
    // have just two.
    if (kind == Kind::Polygon && s.points.size() < 3) {
      return r.fail(p, "a polygon needs at least 3 points");
    }
    return true;
  };
}

// Builds a reader that writes straight into the given member. It checks the type but no range;
// keys with limits have their own functions, such as readTextSize and readCount.
KeyReader numberInto(float SpriteShape::*field) {
  return [field](Reader& r, const json& v, const std::string& p, SpriteShape& s) {
    return r.number(v, p, s.*field);
  };
}

KeyReader integerInto(int SpriteShape::*field) {
  return [field](Reader& r, const json& v, const std::string& p, SpriteShape& s) {
    return r.integer(v, p, s.*field);
  };
}

KeyReader booleanInto(bool SpriteShape::*field) {
  return [field](Reader& r, const json& v, const std::string& p, SpriteShape& s) {
    return r.boolean(v, p, s.*field);
  };
}

/// A point that also marks itself as given.
KeyReader pointInto(Vec2 SpriteShape::*field, bool SpriteShape::*given = nullptr) {
  return [field, given](Reader& r, const json& v, const std::string& p, SpriteShape& s) {
    // The flag may be raised before the value is read, because a failed read rejects the whole
    // shape. Keys such as "at" pass no flag.
    if (given) s.*given = true;
    return r.vec2(v, p, s.*field);
  };
}

KeyReader paintInto(SpriteShape::PaintKind kind) {
  return [kind](Reader& r, const json& v, const std::string& p, SpriteShape& s) {
    // When a shape has several paint keys, the last one read sets the kind: "color", then
    // "gradient", then "radial". The last two share the stops list, so "radial" replaces the stops
    // of "gradient" as well.
    s.paint = kind;
    return kind == SpriteShape::PaintKind::Solid ? r.color(v, p, s.color) : r.stops(v, p, s.stops);
  };
}

/// An arc end: any of "from" or "to" makes a ring an arc.
KeyReader arcEnd(float SpriteShape::*field) {
  return [field](Reader& r, const json& v, const std::string& p, SpriteShape& s) {
    s.arc = true;
    return r.number(v, p, s.*field);
  };
}

// Keeps only the name, without looking it up, because the sprite it names may be read later or
// come from another file.
bool readUse(Reader& r, const json& v, const std::string& p, SpriteShape& s) {
  s.kind = Kind::Use;
  return r.string(v, p, s.use);
}

bool readText(Reader& r, const json& v, const std::string& p, SpriteShape& s) {
  s.kind = Kind::Text;
  if (!r.string(v, p, s.text)) return false;
  // fail() records the message and returns false, so this form gives true for a good value and an
  // error otherwise. The readers below use it too.
  return !s.text.empty() || r.fail(p, "expected some text");
}

bool readTextSize(Reader& r, const json& v, const std::string& p, SpriteShape& s) {
  if (!r.number(v, p, s.textSize)) return false;
  return s.textSize > 0 || r.fail(p, "expected a size > 0");
}

// Serves both "points" of a star and "teeth" of a gear, which store into the same field.
bool readCount(Reader& r, const json& v, const std::string& p, SpriteShape& s) {
  if (!r.integer(v, p, s.count)) return false;
  return s.count >= 2 || r.fail(p, "expected at least 2");
}

// A single number scales both axes, so 2 becomes (2, 2); anything else must be a valid [sx, sy].
bool readScale(Reader& r, const json& v, const std::string& p, SpriteShape& s) {
  if (!v.is_number()) return r.vec2(v, p, s.useScale);
  s.useScale = {v.get<float>(), v.get<float>()};
  return true;
}

// Giving the colour is what turns the stroke on; the painter also needs a strokeWidth above 0.
bool readStroke(Reader& r, const json& v, const std::string& p, SpriteShape& s) {
  s.hasStroke = true;
  return r.color(v, p, s.stroke);
}

bool readMirror(Reader& r, const json& v, const std::string& p, SpriteShape& s) {
  std::string m;
  if (!r.string(v, p, m)) return false;
  if (m != "x" && m != "y") return r.fail(p, "expected \"x\" or \"y\"");
  // The check above leaves only "x" or "y", so the first character holds the whole value.
  s.mirror = m[0];
  return true;
}

// Each key is optional here and is stored on its own, so a step and an angle can both be set. A
// key that is left out keeps the shape's default.
bool readRepeat(Reader& r, const json& v, const std::string& p, SpriteShape& s) {
  if (!v.is_object()) {
    return r.fail(p, "expected {\"count\": n, \"step\": [dx, dy]} or {\"count\", \"angle\"}");
  }
  for (const auto& [rk, rv] : v.items()) {
    const std::string rp = p + "/" + rk;
    bool ok = true;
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
    if (!ok) return false;
  }
  return true;
}

bool readLayer(Reader& r, const json& v, const std::string& p, SpriteShape& s) {
  std::string l;
  if (!r.string(v, p, l)) return false;
  if (l != "under" && l != "main" && l != "over") {
    return r.fail(p, "expected \"under\", \"main\" or \"over\"");
  }
  // These numbers are the layer values paintSprite selects by: -1 under, 0 main, 1 over.
  s.layer = l == "under" ? -1 : l == "over" ? 1 : 0;
  return true;
}

bool readComment(Reader&, const json&, const std::string&, SpriteShape&) {
  return true;  // free text for the artist
}

// Must agree with the geometry entries of shapeKeys() and with the message in parseShape. A key
// listed only here would pass the count and then fail as unknown; one listed only there would not
// count as geometry.
const std::set<std::string, std::less<>> kGeometryKeys{
    "rect", "circle", "ellipse", "ring", "polygon", "star", "gear", "line", "use", "text"};

/// Every key a shape may have, with its reader.
const std::map<std::string, KeyReader, std::less<>>& shapeKeys() {
  using S = SpriteShape;
  // Built once, on the first call. A key is accepted on every kind of shape, so "teeth" on a rect
  // is stored without an error.
  static const std::map<std::string, KeyReader, std::less<>> keys{
      // geometry
      {"rect", centred(Kind::Rect, 4)},
      {"circle", centred(Kind::Ellipse, 3)},
      {"ellipse", centred(Kind::Ellipse, 4)},
      {"ring", centred(Kind::Ring, 4)},
      {"star", centred(Kind::Star, 4)},
      {"gear", centred(Kind::Gear, 4)},
      {"polygon", pointList(Kind::Polygon)},
      {"line", pointList(Kind::Line)},
      {"use", readUse},
      {"text", readText},
      // geometry parameters
      {"size", readTextSize},
      {"bold", booleanInto(&S::bold)},
      {"tracking", numberInto(&S::tracking)},
      {"at", pointInto(&S::center)},
      {"scale", readScale},
      {"radius", numberInto(&S::radius)},
      {"from", arcEnd(&S::from)},
      {"to", arcEnd(&S::to)},
      {"points", readCount},
      {"teeth", readCount},
      {"tip", numberInto(&S::tip)},
      {"base", numberInto(&S::base)},
      {"hook", numberInto(&S::hook)},
      {"rim", numberInto(&S::rim)},
      {"hub", numberInto(&S::hub)},
      {"hole", numberInto(&S::hole)},
      {"spokes", integerInto(&S::spokes)},
      {"spokeWidth", numberInto(&S::spokeWidth)},
      {"width", numberInto(&S::width)},
      {"closed", booleanInto(&S::closed)},
      // paint
      {"color", paintInto(S::PaintKind::Solid)},
      {"gradient", paintInto(S::PaintKind::Linear)},
      {"gradientHorizontal", booleanInto(&S::horizontal)},
      {"gradientFrom", pointInto(&S::gradientFrom, &S::hasGradientEnds)},
      {"gradientTo", pointInto(&S::gradientTo, &S::hasGradientEnds)},
      {"radial", paintInto(S::PaintKind::Radial)},
      {"radialCenter", pointInto(&S::radialCenter, &S::hasRadialCenter)},
      {"radialRadius", numberInto(&S::radialRadius)},
      {"fill", booleanInto(&S::fill)},
      {"opacity", numberInto(&S::opacity)},
      {"blur", numberInto(&S::blur)},
      {"stroke", readStroke},
      {"strokeWidth", numberInto(&S::strokeWidth)},
      // transform and layer
      {"rotate", numberInto(&S::rotate)},
      {"pivot", pointInto(&S::pivot, &S::hasPivot)},
      {"mirror", readMirror},
      {"repeat", readRepeat},
      {"layer", readLayer},
      {"comment", readComment},
  };
  return keys;
}

bool parseShape(Reader& r, const json& j, const std::string& path, SpriteShape& s) {
  if (!j.is_object()) return r.fail(path, "expected a shape object");
  // Geometry keys are counted before any reader runs, because each of them sets kind and a second
  // one would silently overwrite the first.
  int geometryKeys = 0;
  for (const auto& [key, value] : j.items()) {
    if (kGeometryKeys.count(key)) ++geometryKeys;
  }
  if (geometryKeys != 1) {
    return r.fail(path,
                  "a shape needs exactly one of rect, circle, ellipse, ring, polygon, star, "
                  "gear, line, use, text");
  }
  const auto& keys = shapeKeys();
  for (const auto& [key, v] : j.items()) {
    const std::string p = path + "/" + key;
    auto reader = keys.find(key);
    if (reader == keys.end()) return r.fail(p, "unknown key");
    if (!reader->second(r, v, p, s)) return false;
  }
  // For these kinds extent holds the outer radius in x and the inner or root radius in y, so [0,
  // 0, 2, 1.5] passes and [0, 0, 2, 2] fails. Stars are left out of this check.
  if ((s.kind == Kind::Ring || s.kind == Kind::Gear) && s.extent.y >= s.extent.x) {
    return r.fail(path, "the inner radius must be smaller than the outer one");
  }
  return true;
}

// Only "size" is required; other keys leave the SpriteDef defaults in place when absent. On
// failure the sprite may be half filled, and readSection then drops it.
bool parseSprite(Reader& r, const json& j, const std::string& path, SpriteDef& sprite) {
  if (!j.is_object()) return r.fail(path, "expected a sprite object");
  if (!j.contains("size")) return r.fail(path + "/size", "missing");
  for (const auto& [key, v] : j.items()) {
    const std::string p = path + "/" + key;
    bool ok = true;
    if (key == "size") {
      ok = r.vec2(v, p, sprite.size);
      if (ok && (sprite.size.x <= 0 || sprite.size.y <= 0)) ok = r.fail(p, "expected a size > 0");
    } else if (key == "shapes") {
      if (!v.is_array()) ok = r.fail(p, "expected a list of shapes");
      // Testing ok in the condition skips the loop when the value is not a list and ends it at the
      // first bad shape, so the first message is the one reported.
      for (std::size_t i = 0; ok && i < v.size(); ++i) {
        SpriteShape s;
        ok = parseShape(r, v[i], p + "/" + std::to_string(i), s);
        if (ok) sprite.shapes.push_back(std::move(s));
      }
    } else if (key == "outline") {
      if (!v.is_object()) ok = r.fail(p, "expected {\"color\": C, \"width\": w}");
      for (const auto& [ok2, ov] : v.items()) {
        // Stops before touching an entry when the value was not an object or an earlier key
        // failed. Here ok2 is the key's name, not a result.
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

// Poses are appended in list order, which matters because the first one that holds is drawn. A
// controller without "poses" is accepted and stays empty.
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
            // At least one character must remain before the suffix, so the key ">" alone is taken
            // as a bare parameter name.
            auto ends = [&](std::string_view suffix) {
              return name.size() > suffix.size() &&
                     name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
            };
            // The operator is cut off the name: "speed>=": 3 becomes the parameter "speed" with
            // GreaterEqual and 3. A key without a suffix keeps the default, Equal.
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
            // Bools are compared as 0 or 1 and only for equality: "grounded": true stores 1, while
            // "grounded>": true is an error.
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
          // A still pose is a cycle of one frame. "sprite" sorts after "frames", so when a pose
          // has both, the still sprite replaces the list.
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
          // The speed parameter is divided by this value, so zero must not get through, and a
          // negative one would flip the sign of the rate.
          if (pose.speedRef <= 0) return r.fail(p, "expected a number > 0");
        } else if (pk == "comment") {
        } else {
          return r.fail(p, "unknown key");
        }
      }
      // Ensures that every stored pose has at least one frame. The frame names themselves are not
      // looked up here.
      if (pose.frames.empty()) return r.fail(pp, "a pose needs \"sprite\" or \"frames\"");
      c.poses.push_back(std::move(pose));
    }
  }
  return true;
}

/// Reads one top-level section of named definitions into the map, each name new. Returns ""
/// or the error.
template <class Def, class Parse>
std::string readSection(Reader& r, const json& v, const std::string& fileLabel,
                        const std::string& section, const char* notObject, const char* kind,
                        std::map<std::string, Def, std::less<>>& into, Parse parse) {
  if (!v.is_object()) return fileLabel + ": /" + section + ": " + notObject;
  for (const auto& [name, j] : v.items()) {
    const std::string p = "/" + section + "/" + name;
    // Names within one parsed object are unique, so a match comes from a definition that was
    // already in the map before this section, such as one from another file.
    if (into.count(name)) return fileLabel + ": " + p + ": " + kind + " defined twice";
    Def def;
    def.name = name;
    if (!parse(r, j, p, def)) return r.error();
    // A definition enters the map only after it has parsed completely, so a failing entry leaves
    // nothing of itself behind.
    into.emplace(name, std::move(def));
  }
  return "";
}

}  // namespace

std::string readSpriteFile(const std::string& text, const std::string& fileLabel,
                           SpriteMap& sprites, ControllerMap& controllers) {
  Reader r(fileLabel);
  // The last argument turns exceptions off: malformed text gives a discarded value, tested on the
  // next line, instead of a throw.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) return fileLabel + ": not valid JSON";
  if (!root.is_object()) return fileLabel + ": expected an object";
  // Sections may come in any order, since neither checks names against the other. An empty object
  // is valid and adds nothing.
  for (const auto& [key, v] : root.items()) {
    std::string error;
    if (key == "sprites") {
      error = readSection(r, v, fileLabel, key, "expected an object of sprites", "sprite", sprites,
                          parseSprite);
    } else if (key == "controllers") {
      error = readSection(r, v, fileLabel, key, "expected an object", "controller", controllers,
                          parseController);
    } else if (key != "comment") {
      error = fileLabel + ": /" + key + ": unknown key";
    }
    if (!error.empty()) return error;
  }
  return "";
}

}  // namespace sprites
}  // namespace ms
