#include "menus/register.h"

#include "menus/logo_screen.h"
#include "menus/main_menu_interface.h"
#include "menus/menu_buttons.h"
#include "platform/game.h"

namespace ms {

void registerMenuBehaviours(Registry& r) {
  r.add<LogoScreen>("LogoScreen");
  r.add<MainMenuInterface>("MainMenuInterface");
  r.add<MoreGamesButton>("MoreGamesButton");
  registerMenuButtons(r);
}

}  // namespace ms
