#include "app/browser_hooks.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <optional>
#include <string>

#include "app/dump.h"
#include "engine/game.h"

namespace ms {

namespace {
// The page's hooks are plain functions the browser calls: the game they read is the one the
// browser's frame loop runs.
Game* pageGame = nullptr;
std::string answer;
}  // namespace

void setBrowserGame(Game* game) {
  pageGame = game;
}

void reportBrowserFrame(double milliseconds) {
  EM_ASM(
      {
        if (Module["onGameFrame"]) Module["onGameFrame"]($0);
      },
      milliseconds);
}

}  // namespace ms

extern "C" {

/// The game's state as JSON (as --dump writes it), or "" before the game runs.
EMSCRIPTEN_KEEPALIVE const char* ms_state() {
  ms::answer = ms::pageGame ? ms::dumpGame(*ms::pageGame).dump() : std::string();
  return ms::answer.c_str();
}

/// "X Y": the canvas pixel at the centre of the named object (a screen widget's box, or a world
/// object's collider), or "" when no object bears the name.
EMSCRIPTEN_KEEPALIVE const char* ms_screen_point(const char* name) {
  ms::answer.clear();
  if (!ms::pageGame || !name) return ms::answer.c_str();
  ms::Game& game = *ms::pageGame;
  ms::GameObject* o = game.find(name);
  if (!o) o = game.findAny(name);
  if (!o) return ms::answer.c_str();
  ms::Vec2 world;
  if (const std::optional<ms::Vec2> widget = game.screenUi().widgetPoint(game, *o, std::nullopt)) {
    world = *widget;
  } else if (const ms::Collider2D* c = o->get<ms::Collider2D>()) {
    world = c->worldCenter();
  } else {
    world = {o->position().x, o->position().y};
  }
  const ms::Vec2 pixel = game.screenUi().worldToScreen(game, world);
  ms::answer = std::to_string(pixel.x) + " " + std::to_string(pixel.y);
  return ms::answer.c_str();
}
}

#else

namespace ms {
void setBrowserGame(Game*) {}
void reportBrowserFrame(double) {}
}  // namespace ms

#endif
