/*
 * Loads sprites and controllers from JSON text, links and checks them, and hands sprites on to be
 * painted. loadText() fills the two maps, and finish() then makes them usable: it measures text,
 * resolves "use" links, refuses cycles, computes bounds and checks the controllers' frames. Errors
 * travel as strings, where an empty one means success. The font shelf used for measuring is the
 * one passed on for painting. choosePose() stands apart and picks a pose from parameter values
 * supplied by the caller.
 */
#include "render/sprite_library.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/data_files.h"
#include "render/sprite_geometry.h"
#include "render/sprite_painter.h"
#include "render/sprite_reader.h"
#include "render/sprite_text.h"

namespace ms {

using sprites::Affine;

SpriteDef::SpriteDef() = default;
SpriteDef::SpriteDef(SpriteDef&&) noexcept = default;
SpriteDef& SpriteDef::operator=(SpriteDef&&) noexcept = default;
SpriteDef::~SpriteDef() = default;

SpriteLibrary::SpriteLibrary() : shelf_(std::make_unique<sprites::FontShelf>()) {}
SpriteLibrary::~SpriteLibrary() = default;

// finish() runs once the whole folder is read, so a sprite may use one from a file read later.
// After a loading error it is not run.
std::string SpriteLibrary::loadDirectory(const std::string& dir) {
  const std::string error = loadJsonFolder(
      dir,
      [this](const std::string& path, const std::string& text) { return loadText(text, path); });
  return error.empty() ? finish() : error;
}

// Links between sprites and their bounds are not set here; that waits for finish().
std::string SpriteLibrary::loadText(const std::string& text, const std::string& fileLabel) {
  return sprites::readSpriteFile(text, fileLabel, sprites_, controllers_);
}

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

// The order of the passes matters: text boxes and "use" links feed the bounds, and cycles must be
// ruled out before the shapes are walked for them. The first error ends the work and leaves the
// earlier passes' results in place.
std::string SpriteLibrary::finish() {
  for (auto& [name, sprite] : sprites_) {
    for (SpriteShape& s : sprite.shapes) {
      if (s.kind == SpriteShape::Kind::Text) sprites::measureText(s, fonts_, *shelf_);
    }
  }
  // Resolve "use" references, refusing cycles.
  for (auto& [name, sprite] : sprites_) {
    for (SpriteShape& s : sprite.shapes) {
      if (s.kind != SpriteShape::Kind::Use) continue;
      auto it = sprites_.find(s.use);
      if (it == sprites_.end()) return "sprite " + name + ": uses unknown sprite \"" + s.use + "\"";
      // A plain pointer into sprites_, so the entry must stay where it is while the link is in
      // use.
      s.used = &it->second;
    }
  }
  for (auto& [name, sprite] : sprites_) {
    // Depth-first walk with the chain of names in hand.
    std::vector<const SpriteDef*> chain{&sprite};
    // The chain holds only the sprites between the start and the current one. If a uses b and b
    // uses a, the chain is a, b when a turns up again, and the walk fails. Using one sprite twice
    // side by side is fine, since it is popped in between.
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
    sprites::forEachPiece(
        sprite.shapes, Affine{}, 0, 0, [&](const SpriteShape& s, const Affine& m, int) {
          const raster::Path local = sprites::shapeContours(s, 64.0f * m.scale());
          SpriteBounds pb = sprites::contourBounds(sprites::transformed(local, m));
          // Blur widens the box by three times its size and a stroke by half its width, both
          // scaled to the sprite. Blur 0.1 and stroke 0.2 at scale 2 add 0.6 + 0.2 = 0.8 on each
          // side.
          float grow = 3 * s.blur * m.scale();
          if (s.hasStroke) grow += s.strokeWidth / 2 * m.scale();
          b.minX = std::min(b.minX, pb.minX - grow), b.maxX = std::max(b.maxX, pb.maxX + grow);
          b.minY = std::min(b.minY, pb.minY - grow), b.maxY = std::max(b.maxY, pb.maxY + grow);
        });
    // Still inside out when nothing was painted; the natural box centred on the origin is used
    // instead.
    if (b.maxX < b.minX) {
      b = {-sprite.size.x / 2, -sprite.size.y / 2, sprite.size.x / 2, sprite.size.y / 2};
    }
    // The sprite's own outline and blur come on top of those of its shapes.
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

// Returns the index of the first pose whose conditions all hold, or -1. A pose without conditions
// always holds, so it works as a fallback and hides the poses after it. With poses "speed > 5",
// "speed > 0" and an empty one, speed 3 gives 1 and speed 0 gives 2.
int choosePose(const ControllerDef& controller,
               const std::function<bool(std::string_view, float&)>& lookup) {
  for (std::size_t i = 0; i < controller.poses.size(); ++i) {
    bool holds = true;
    for (const PoseCondition& c : controller.poses[i].when) {
      float v = 0;
      // A parameter the lookup does not know fails the pose, whatever the comparison.
      if (!lookup(c.parameter, v)) {
        holds = false;
        break;
      }
      switch (c.op) {
        case PoseCondition::Op::Equal:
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
  return sprites::paintSprite(sprite, sx, sy, *shelf_);
}

}  // namespace ms
