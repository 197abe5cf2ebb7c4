/*
 * The name scheduled in onStart must match the one call() accepts: any other name is refused with
 * false and no scene loads.
 */
#include "menus/logo_screen.h"

namespace ms {

namespace {
constexpr int kMainMenuPosition = 1;
}

void LogoScreen::describe(Fields& f) {
  f("delay", delay);
}

void LogoScreen::onStart() {
  game().invoke(*this, "LoadScene", delay);
}

bool LogoScreen::call(std::string_view operation) {
  if (operation != "LoadScene") return false;
  LoadScene();
  return true;
}

void LogoScreen::LoadScene() {
  game().loadScene(kMainMenuPosition);
}

}  // namespace ms
