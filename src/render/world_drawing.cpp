// SceneRenderer: the world items (sprite renderers, particles, world-space canvases),
// in world units through the camera.

#include "render/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "render/draw_helpers.h"

namespace ms {

using namespace draw;

void SceneRenderer::drawWorldItem(Game& game, const WorldItem& item, const View& v) {
  if (dynamic_cast<SpriteRenderer*>(item.component)) {
    drawSpriteRenderer(game, item, v);
  } else if (auto* ps = dynamic_cast<ParticleSystem*>(item.component)) {
    drawParticles(game, *ps, v);
  } else if (dynamic_cast<Canvas*>(item.component)) {
    drawCanvas(game, *item.object, v);
  }
}

void SceneRenderer::drawSpriteRenderer(Game& game, const WorldItem& item, const View& v) {
  const SpriteDef* def = item.sprite;
  GameObject& o = *item.object;
  const auto& sr = static_cast<const SpriteRenderer&>(*item.component);
  const Drawn d = drawn(game, o);
  const Vec2 scale = o.lossyScale();
  const bool sized = sr.size.x > 0 && sr.size.y > 0;
  // Both sides must be positive for the renderer's own size to count; otherwise the sprite's size
  // is used.
  const Vec2 drawSize = sized ? sr.size : def->size;
  const float mirror = sr.flipX ? -1.0f : 1.0f;
  const float ppu = v.pixelsPerUnit;
  // World y points up and screen y down, hence the swapped sign: in an 800 x 600 view at 50 pixels
  // per unit, centred on the origin, (2, 1) lands on (500, 250).
  auto toScreen = [&](Vec2 w) {
    return Vec2{(w.x - v.center.x) * ppu + static_cast<float>(v.width) / 2,
                static_cast<float>(v.height) / 2 - (w.y - v.center.y) * ppu};
  };
  // Stretches the sprite to the view's width and height separately; the object's scale and
  // rotation play no part, but its position still does.
  if (sr.fitView) {
    drawSprite(*def, toScreen(d.position), static_cast<float>(v.width) / def->size.x * mirror,
               static_cast<float>(v.height) / def->size.y, 0, sr.color);
    return;
  }
  if (sized && sr.tiled) {
    // Repeat the sprite at its own size across the area, from its lower left corner.
    const int nx = std::max(1, static_cast<int>(std::ceil(drawSize.x / def->size.x - 1e-3f)));
    const int ny = std::max(1, static_cast<int>(std::ceil(drawSize.y / def->size.y - 1e-3f)));
    const int limit = 4096;
    // Above 4096 tiles nothing is drawn at all.
    if (static_cast<long>(nx) * ny > limit) return;
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i) {
        const Vec2 local{-drawSize.x / 2 + def->size.x * (static_cast<float>(i) + 0.5f),
                         -drawSize.y / 2 + def->size.y * (static_cast<float>(j) + 0.5f)};
        // Scaling comes before rotation, so the grid turns as one piece around the object's
        // position.
        const Vec2 offset = rotate({local.x * scale.x, local.y * scale.y}, d.rotation);
        drawSprite(*def, toScreen(d.position + offset), ppu * scale.x * mirror, ppu * scale.y,
                   d.rotation, sr.color);
      }
    }
    return;
  }
  if (sized && def->slice > 0) {
    // The smaller of the two scales sets the unit, so uneven scaling gives both axes the same one.
    // Absolute values keep it and the drawn size from going negative.
    const float unit = ppu * std::min(std::abs(scale.x), std::abs(scale.y));
    drawSliced(*def, toScreen(d.position),
               {drawSize.x * ppu * std::abs(scale.x), drawSize.y * ppu * std::abs(scale.y)}, unit,
               d.rotation, sr.color);
    return;
  }
  // Without its own size the ratio is 1; a sprite 2 wide drawn at size 6, scale 1 and 50 pixels
  // per unit gets sx = 150.
  const float sx = ppu * scale.x * drawSize.x / def->size.x * mirror;
  const float sy = ppu * scale.y * drawSize.y / def->size.y;
  drawSprite(*def, toScreen(d.position), sx, sy, d.rotation, sr.color);
}

void SceneRenderer::drawParticles(Game& game, ParticleSystem& ps, const View& v) {
  (void)game;
  const auto& particles = particles_.particles(ps);
  if (particles.empty()) return;
  const SpriteDef* dot = internalSprite("particle_dot");
  if (!dot) dot = internal_.find("ui_dot");
  if (!dot) return;
  for (const ParticleSimulation::Particle& p : particles) {
    const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    Color c = ps.startColor;
    // Full alpha for the first 60% of the life, then a straight fade to 0: at t = 0.8 half is
    // left.
    c.a *= t < 0.6f ? 1.0f : 1.0f - (t - 0.6f) / 0.4f;
    // Meanwhile the dot shrinks to half its size by the end of its life.
    const float size = p.size * (1.0f - 0.5f * t);
    const Vec2 at{(p.position.x - v.center.x) * v.pixelsPerUnit + static_cast<float>(v.width) / 2,
                  static_cast<float>(v.height) / 2 - (p.position.y - v.center.y) * v.pixelsPerUnit};
    const float s = v.pixelsPerUnit * size / dot->size.x;
    drawSprite(*dot, at, s, s, 0, c);
  }
}

}  // namespace ms
