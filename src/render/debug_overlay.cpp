// SceneRenderer: the F3 debug overlay: collider outlines, frame time, physics steps,
// objects and textures.

#include "render/scene_renderer.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

#include "render/draw_helpers.h"

namespace ms {

using namespace draw;

// Outlines use the same drawn() placement as the canvas nodes, so they follow the picture rather
// than the raw physics state. The panel comes last and lies over them.
void SceneRenderer::drawDebug(Game& game, const View& v) {
  auto toScreen = [&](Vec2 w) {
    return SDL_FPoint{(w.x - v.center.x) * v.pixelsPerUnit + static_cast<float>(v.width) / 2,
                      static_cast<float>(v.height) / 2 - (w.y - v.center.y) * v.pixelsPerUnit};
  };
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    // Returning before the children are walked leaves out everything below an inactive object.
    if (!o.activeSelf()) return;
    const Drawn d = drawn(game, o);
    const Vec2 scale = o.lossyScale();
    for (const auto& c : o.components()) {
      auto* col = dynamic_cast<Collider2D*>(c.get());
      if (!col) continue;
      // Being a trigger goes before having a body. Only a body on the collider's own object counts
      // for the second colour; a collider whose body sits on a parent gets the third.
      if (col->isTrigger()) {
        SDL_SetRenderDrawColor(target_, 255, 220, 60, 220);
      } else if (o.get<Rigidbody2D>()) {
        SDL_SetRenderDrawColor(target_, 80, 230, 255, 230);
      } else {
        SDL_SetRenderDrawColor(target_, 90, 255, 120, 220);
      }
      // The offset is scaled before it is turned, so it stays along the object's own axes.
      const Vec2 off = rotate({col->offset().x * scale.x, col->offset().y * scale.y}, d.rotation);
      std::vector<SDL_FPoint> pts;
      if (auto* box = dynamic_cast<BoxCollider2D*>(col)) {
        const Vec2 h{box->size().x * scale.x / 2, box->size().y * scale.y / 2};
        // The first corner is repeated because the line call joins neighbouring points only and
        // does not close the shape.
        const Vec2 corners[5] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}, {-h.x, -h.y}};
        for (const Vec2& k : corners)
          pts.push_back(toScreen(d.position + off + rotate(k, d.rotation)));
      } else if (auto* circle = dynamic_cast<CircleCollider2D*>(col)) {
        // A circle stays round under an uneven scale by taking the larger factor: radius 0.5 at
        // scale 2 by 1 gives 1.
        const float r = circle->radius() * std::max(std::abs(scale.x), std::abs(scale.y));
        // 25 points for 24 segments: the last one, at a full turn, closes the ring.
        for (int i = 0; i <= 24; ++i) {
          const float t = static_cast<float>(i) / 24 * 2 * std::numbers::pi_v<float>;
          pts.push_back(toScreen(d.position + off + Vec2{r * std::cos(t), r * std::sin(t)}));
        }
      }
      // Colliders that are neither box nor circle leave the list empty and draw nothing.
      if (pts.size() > 1) SDL_RenderDrawLinesF(target_, pts.data(), static_cast<int>(pts.size()));
    }
    for (const auto& child : o.children()) walk(*child);
  };
  // Without a camera the outlines are left out, but the panel still appears.
  if (game.mainCamera()) {
    for (const auto& root : game.roots()) walk(*root);
  }
  char lines[4][96];
  std::snprintf(lines[0], sizeof lines[0], "frame %.2f ms (%.0f fps)",
                static_cast<double>(frameMs_),
                frameMs_ > 0 ? 1000.0 / static_cast<double>(frameMs_) : 0.0);
  std::snprintf(lines[1], sizeof lines[1], "physics steps %d", stepsThisFrame_);
  std::snprintf(lines[2], sizeof lines[2], "objects %zu", game.objectCount());
  std::snprintf(lines[3], sizeof lines[3], "drawn %d  textures %zu (%.1f MB)  text %zu", drawCount_,
                sprites_.size(), static_cast<double>(sprites_.textureBytes()) / (1024.0 * 1024.0),
                text_.size());
  const float k = std::max(0.5f, uiScale());
  const int size = std::max(10, snap(22 * k));
  // The rectangle is given by its centre: at k = 1 it spans 12 to 572 across and 12 to 152 down,
  // and the four lines start at 20, 51, 82 and 113.
  drawRoundedRect({snap(12 * k) + 280 * k, snap(12 * k) + 70 * k}, {560 * k, 140 * k}, 10 * k,
                  {0.03f, 0.02f, 0.08f, 0.7f});
  for (int i = 0; i < 4; ++i) {
    if (const TextCache::Text* t = text_.get(lines[i], size, false)) {
      applyTint(t->texture, {0.9f, 1.0f, 0.85f, 1});
      const SDL_Rect dst{snap(24 * k), snap(20 * k + static_cast<float>(i) * 31 * k), t->width,
                         t->height};
      SDL_RenderCopy(target_, t->texture, nullptr, &dst);
    }
  }
}

}  // namespace ms
