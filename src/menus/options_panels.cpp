/*
 * These behaviours read their state from elsewhere and keep none of their own. The panel switch
 * takes its references and direction from the MenuButton on the same object, so both must sit
 * together. The two labels are rewritten on each frame, so they follow changes made by other means
 * too.
 */
#include "menus/options_panels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "menus/menu_buttons.h"
#include "run/contract_names.h"

namespace ms {

namespace {
constexpr Vec3 kShown{0, 0, 0};
constexpr Vec3 kAway{5000, 0, 0};
}  // namespace

void OptionsPanelSwitch::onClick() {
  const MenuButton* button = object().get<MenuButton>();
  if (!button) return;
  GameObject* sub = button->panel.get();
  GameObject* options = button->uiOptions.get();
  switch (button->kind().move) {
    // A row with no move, such as DeleteAll, falls through to None and leaves both panels where
    // they are.
    case PanelMove::Open:
      if (sub) sub->setPosition(kShown);
      if (options) options->setPosition(kAway);
      break;
    case PanelMove::Back:
      if (options) options->setPosition(kShown);
      if (sub) sub->setPosition(kAway);
      break;
    case PanelMove::None:
      break;
  }
}

void FullscreenSwitch::onFrame() {
  GameObject* name = object().child(names::TextName);
  TextLabel* label = name ? name->get<TextLabel>() : nullptr;
  if (!label) return;
  // The hook may be unset, so it is tested before the call; without it the label reads "off".
  const bool on = game().fullscreenState && game().fullscreenState();
  label->text = on ? "Full screen: on" : "Full screen: off";
}

void SliderValue::describe(Fields& f) {
  f("slider", slider);
}

void SliderValue::onFrame() {
  const Slider* s = slider.get();
  auto* label = object().get<TextLabel>();
  if (!s || !label) return;
  const float range = s->maxValue - s->minValue;
  // An empty range gives 0 rather than a division by zero. With a range of -80 to 0, a value of
  // -20 gives 60 / 80 = 0.75, shown as "75 %".
  const float t = std::abs(range) > 1e-9f ? (s->value - s->minValue) / range : 0.0f;
  label->text = std::to_string(std::lround(std::clamp(t, 0.0f, 1.0f) * 100)) + " %";
}

void FullscreenSwitch::onClick() {
  if (game().fullscreenToggle) {
    game().fullscreenToggle();
  } else {
    game().log().write("fullscreen: only in a window");
  }
}

}  // namespace ms
