#include "menus/options_panels.h"

#include "menus/menu_buttons.h"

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

void FullscreenSwitch::onClick() {
  if (game().fullscreenToggle) {
    game().fullscreenToggle();
  } else {
    game().log().write("fullscreen: only in a window");
  }
}

}  // namespace ms
