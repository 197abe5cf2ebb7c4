#include "menus/hover_panel.h"

namespace ms {

void HoverPanel::describe(Fields& f) {
  f("hoverSprite", hoverSprite);
  f.priv("_restSprite", _restSprite);
}

void HoverPanel::onStart() {
  if (const Image* image = object().get<Image>()) _restSprite = image->sprite;
}

void HoverPanel::onPointerOver() {
  if (Image* image = object().get<Image>()) image->sprite = hoverSprite;
}

void HoverPanel::onPointerExit() {
  if (Image* image = object().get<Image>()) image->sprite = _restSprite;
}

}  // namespace ms
