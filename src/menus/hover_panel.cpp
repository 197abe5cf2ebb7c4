/*
 * Switches an object's sprite and its "Gears" child on pointer events, with onStart saving the
 * sprite to return to.
 */
#include "menus/hover_panel.h"

namespace ms {

namespace {
constexpr std::string_view kGears = "Gears";
}  // namespace

void HoverPanel::describe(Fields& f) {
  f("hoverSprite", hoverSprite);
  f.priv("_restSprite", _restSprite);
}

void HoverPanel::onStart() {
  // Has to happen before the first hover; afterwards the image would already hold hoverSprite.
  if (const Image* image = object().get<Image>()) _restSprite = image->sprite;
}

void HoverPanel::onPointerOver() {
  if (Image* image = object().get<Image>()) image->sprite = hoverSprite;
  if (GameObject* gears = object().child(kGears)) gears->setActive(true);
}

void HoverPanel::onPointerExit() {
  if (Image* image = object().get<Image>()) image->sprite = _restSprite;
  if (GameObject* gears = object().child(kGears)) gears->setActive(false);
}

}  // namespace ms
