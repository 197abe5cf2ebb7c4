/*
 * Fills the registry with the menu behaviours, some directly and the rest through the register
 * function of their own module. Scene files reach a type by the string given here, so renaming one
 * means changing the scenes that use it.
 */
#include "menus/register.h"

#include "engine/game.h"
#include "menus/hover_panel.h"
#include "menus/leaderboard_screen.h"
#include "menus/level_choice.h"
#include "menus/logo_screen.h"
#include "menus/main_menu_interface.h"
#include "menus/menu_buttons.h"
#include "menus/options_panels.h"
#include "menus/pause_panel.h"
#include "menus/slot_feedback.h"

namespace ms {

void registerMenuBehaviours(Registry& r) {
  r.add<LogoScreen>("LogoScreen");
  r.add<MainMenuInterface>("MainMenuInterface");
  r.add<MoreGamesButton>("MoreGamesButton");
  registerMenuButtons(r);
  registerLevelChoice(r);
  registerSlotFeedback(r);
  registerPauseButtons(r);
  r.add<OptionsPanelSwitch>("OptionsPanelSwitch");
  r.add<FullscreenSwitch>("FullscreenSwitch");
  r.add<SliderValue>("SliderValue");
  r.add<HoverPanel>("HoverPanel");
  r.add<LeaderboardScreen>("LeaderboardScreen");
}

}  // namespace ms
