// SceneRenderer: painting ahead: on the first frame of a scene, the sprites that frame
// draws are painted together before they are drawn.

#include "render/scene_renderer.h"

#include <string>

#include "render/draw_helpers.h"

namespace ms {

using namespace draw;

void SceneRenderer::paintAhead(Game& game, const View& v, std::size_t backdropItems, Color clear) {
  // The same walk as the drawing in render(), with the sprite cache noting what it is asked for.
  const bool backdropRedrawn =
      backdropItems > 0 && !backdrop_.holds(backdropLayers_, {v.width, v.height}, clear);
  gathering_ = true;
  sprites_.gather();
  if (game.mainCamera()) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const bool once = i < backdropItems;
      if (once && !backdropRedrawn) continue;
      sprites_.setDrawingOnce(once);
      drawWorldItem(game, items_[i], v);
    }
    sprites_.setDrawingOnce(false);
  }
  for (GameObject* canvas : screenCanvases_) {
    drawCanvas(game, *canvas, v);
  }
  gathering_ = false;
  // Another scene than last time: what its first frame does not draw belongs to the old one
  // (a restart of the same scene keeps everything, its blocks ahead included).
  const std::string scene = game.scenesLoaded().empty() ? "" : game.scenesLoaded().back();
  sprites_.paintGathered(!paintedAheadScene_.empty() && scene != paintedAheadScene_);
  paintedAheadScene_ = scene;
}

}  // namespace ms
