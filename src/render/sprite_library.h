#pragma once
// The sprite library: vector sprites and pose controllers read from scenes/sprites/*.json.
//
// A file:
//   { "sprites": { NAME: SPRITE, ... }, "controllers": { NAME: CONTROLLER, ... } }
// Both keys are optional; names are unique across all files.
//
// SPRITE:
//   "size": [w, h]       natural size in world units; the sprite is centred on the object's
//                        origin and a SpriteRenderer of size (0, 0) draws it this big.
//   "shapes": [SHAPE]    painted in order, back to front. Shapes may reach outside "size"
//                        (halos, glows): the texture grows to hold them.
//   "outline": {"color": C, "width": w}   optional ink silhouette around the whole sprite.
//   "blur": s            optional blur of the whole sprite (sigma, sprite units).
//   "blend": "alpha"|"add"  "add" draws the sprite additively (glows). Default "alpha".
//   "detail": d          optional, in (0, 1]: smooth sprites (gradients, glows) are painted at
//                        this fraction of their drawn resolution and stretched, which saves
//                        the memory and time of large rasters.
//   "slice": b           optional nine-slice border: when drawn stretched, the corners (b units
//                        square at the natural scale) keep their shape and the edges stretch.
//                        For an Image a sprite unit is a canvas (reference) pixel, so a panel
//                        of size [100, 100] with corner radius 22 keeps 22 px corners at any
//                        Image size.
// Coordinates are sprite units (world units at the natural size), x right, y up, origin at
// the centre of "size". A "comment" key is allowed in files, sprites, shapes and poses.
//
// SHAPE: exactly one geometry key, then paint and transform keys.
//   Geometry:
//   "rect": [cx, cy, w, h]          "radius": r rounds the corners.
//   "circle": [cx, cy, r]           "ellipse": [cx, cy, rx, ry]
//   "ring": [cx, cy, rOuter, rInner]   "from"/"to": degrees (counter-clockwise from +x) make
//                                   it an arc.
//   "polygon": [[x, y], ...]
//   "star": [cx, cy, rOuter, rInner]   "points": n (default 5); the first point is straight up.
//   "gear": [cx, cy, rOuter, rRoot]    "teeth": n, "tip": share of the pitch at the tooth top
//                                   (default 0.3), "base": share at the root (0.55), "hook":
//                                   tooth lean as a share of the pitch (0), "rim": rim width,
//                                   "spokes": n and "spokeWidth": w cut windows between rim and
//                                   "hub" radius, "hole": radius of the centre hole.
//   "line": [[x, y], ...]           "width": w (default 0.05), "closed": bool; round joints.
//   "use": NAME                     paints another sprite's shapes; "at": [x, y], "scale":
//                                   s or [sx, sy] place it.
//   "text": "WORDS"                 DejaVu Sans text centred on "at" (the centre of its
//                                   capitals), "size": font size in sprite units, "bold"
//                                   (default true), "tracking": extra space between letters.
//                                   Text is not turned by "rotate".
//   Paint (default white):
//   "color": C
//   "gradient": [C, ...] or [[t, C], ...]   linear, top to bottom of the shape's box;
//                                   "gradientHorizontal": true runs it left to right;
//                                   "gradientFrom"/"gradientTo": [x, y] set the ends.
//   "radial": [C, ...] or [[t, C], ...]     from "radialCenter" (default the shape's centre)
//                                   out to "radialRadius" (default the shape's half size).
//   "opacity": 0..1, "blur": sigma (sprite units), "stroke": C with "strokeWidth": w (an
//   outline centred on the edge, painted over the fill; "fill": false paints only it),
//   "layer": "under" | "over" paints the shape below or above the sprite's outline and
//   leaves it out of the silhouette (halos, streaks, sparkles). Default "main".
//   Transform (applied in this order):
//   "rotate": degrees counter-clockwise about "pivot" (default the shape's centre).
//   "repeat": {"count": n, "step": [dx, dy]} or {"count": n, "angle": deg, "pivot": [x, y]}
//   paints n copies, each moved by step or turned by angle about pivot (default [0, 0]).
//   "mirror": "x" also paints a copy mirrored across x = 0 ("y": across y = 0).
// C: "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with 0..1 channels.
//
// CONTROLLER: {"poses": [POSE, ...]}: the first pose whose conditions all hold is drawn.
// POSE:
//   "when": {KEY: VALUE, ...}       KEY is an Animator parameter name, optionally ending in
//                                   ">", "<", ">=" or "<=" (numbers); a bare name compares
//                                   equal (bools or numbers). The name "vy" reads the vertical
//                                   velocity of the Rigidbody2D on the object or its nearest
//                                   parent unless the Animator has a "vy" parameter. A
//                                   condition on a parameter the Animator lacks is false.
//   "sprite": NAME                  a still pose, or
//   "frames": [NAME, ...], "fps": f  a looping cycle; "speedParam": P with "speedRef": v
//                                   scales the rate by the parameter P / v (never below 0).
// A pose without "when" always holds. An empty table, or no pose that holds, draws the
// SpriteRenderer's own sprite.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "render/raster.h"
#include "render/text_cache.h"

namespace ms {

/// An axis-aligned box in sprite units.
struct SpriteBounds {
  float minX = 0;
  float minY = 0;
  float maxX = 0;
  float maxY = 0;
  float width() const { return maxX - minX; }
  float height() const { return maxY - minY; }
};

struct SpriteShape;
namespace sprites {
class FontShelf;
}

struct SpriteDef {
  std::string name;
  Vec2 size{1, 1};
  std::vector<SpriteShape> shapes;
  Color outlineColor;
  float outlineWidth = 0;
  float blur = 0;
  bool additive = false;
  float slice = 0;
  float detail = 1;
  /// Everything the shapes paint, in sprite units (known after loading).
  SpriteBounds bounds;

  SpriteDef();
  SpriteDef(SpriteDef&&) noexcept;
  SpriteDef& operator=(SpriteDef&&) noexcept;
  ~SpriteDef();
};

/// One condition of a pose.
struct PoseCondition {
  enum class Op { Equal, Greater, Less, GreaterEqual, LessEqual };
  std::string parameter;
  Op op = Op::Equal;
  float value = 0;
};

struct PoseDef {
  std::vector<PoseCondition> when;
  std::vector<std::string> frames;  ///< one entry for a still pose
  float fps = 0;
  std::string speedParam;
  float speedRef = 1;
};

struct ControllerDef {
  std::string name;
  std::vector<PoseDef> poses;
};

/// A rasterised sprite: the pixels and the box (sprite units) they cover.
struct SpriteImage {
  raster::Raster pixels{1, 1};
  SpriteBounds bounds;
};

class SpriteLibrary {
 public:
  SpriteLibrary();
  ~SpriteLibrary();
  SpriteLibrary(const SpriteLibrary&) = delete;
  SpriteLibrary& operator=(const SpriteLibrary&) = delete;

  /// Reads every *.json file of the folder (in name order). Returns "" or an error naming the
  /// file and the JSON path.
  std::string loadDirectory(const std::string& dir);
  /// Reads one file's text; fileLabel names it in errors. Call finish() after the last one.
  std::string loadText(const std::string& text, const std::string& fileLabel);
  /// Resolves "use" references and computes bounds. Returns "" or an error. Text shapes use the
  /// fonts given to setFonts(), else those found through fontconfig (none: no text is painted).
  std::string finish();
  void setFonts(const FontPaths& fonts) { fonts_ = fonts; }

  const SpriteDef* find(std::string_view name) const;
  const ControllerDef* controller(std::string_view name) const;
  std::vector<std::string> spriteNames() const;

  /// Paints a sprite at sx, sy pixels per sprite unit. The texture covers the sprite's bounds;
  /// its pixel size is the bounds times the scale, rounded (at least 1). Safe to call from
  /// several threads at once once the library is finished.
  SpriteImage rasterise(const SpriteDef& sprite, float sx, float sy) const;

 private:
  std::map<std::string, SpriteDef, std::less<>> sprites_;
  std::map<std::string, ControllerDef, std::less<>> controllers_;
  FontPaths fonts_;
  std::unique_ptr<sprites::FontShelf> shelf_;
};

/// The index of the first pose of the controller whose conditions hold, or -1. lookup(name,
/// value) gives a parameter's value (bools as 0/1) and returns false when there is none.
int choosePose(const ControllerDef& controller,
               const std::function<bool(std::string_view, float&)>& lookup);

}  // namespace ms
