// SceneRenderer: the backdrop: the settled leading layers the camera carries, drawn
// once into one texture with the software renderer (backdrop_cache.h).

#include "render/scene_renderer.h"

#include <cmath>
#include <vector>

#include "render/draw_helpers.h"

namespace ms {

using namespace draw;

std::size_t SceneRenderer::findBackdropLayers(Game& game, const View& v) {
  // The leading sprites that the camera carries and that keep their look in the view.
  std::vector<BackdropCache::Layer>& layers = backdropLayers_;
  layers.clear();
  for (const WorldItem& item : items_) {
    const auto* sr = dynamic_cast<const SpriteRenderer*>(item.component);
    if (!sr || !carriedByCamera(game, *item.object)) break;
    const Drawn d = drawn(game, *item.object);
    const Vec2 scale = item.object->lossyScale();
    // Placement in the view to a sixteenth of a pixel.
    auto sixteenths = [](float px) { return std::round(px * 16.0f); };
    BackdropCache::Layer layer;
    layer.component = sr;
    layer.state = {sixteenths((d.position.x - v.center.x) * v.pixelsPerUnit),
                   sixteenths((d.position.y - v.center.y) * v.pixelsPerUnit),
                   d.rotation,
                   scale.x,
                   scale.y,
                   sr->size.x,
                   sr->size.y,
                   sr->color.r,
                   sr->color.g,
                   sr->color.b,
                   sr->color.a,
                   static_cast<float>(sr->tiled) + 2.0f * static_cast<float>(sr->fitView) +
                       4.0f * static_cast<float>(sr->flipX),
                   v.pixelsPerUnit};
    layer.sprite = item.sprite;  // a pose may change it
    if (!backdrop_.settled(layer, game.time().frame())) break;
    layers.push_back(layer);
  }
  return layers.size();
}

std::size_t SceneRenderer::drawBackdrop(Game& game, const View& v, Color clear) {
  const std::vector<BackdropCache::Layer>& layers = backdropLayers_;
  const SDL_Point size{v.width, v.height};
  if (!backdrop_.holds(layers, size, clear)) {
    if (!backdrop_.begin(target_, layers, size, clear)) return 0;
    sprites_.setDrawingOnce(true);
    for (std::size_t i = 0; i < layers.size(); ++i) drawWorldItem(game, items_[i], v);
    sprites_.setDrawingOnce(false);
    backdrop_.end(target_);
  }
  backdrop_.draw(target_);
  return layers.size();
}

}  // namespace ms
