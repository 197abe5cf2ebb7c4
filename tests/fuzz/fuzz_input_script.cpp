// Fuzz target for the input-script parser: any text is accepted or refused without a crash; a
// refusal names the file and line; an accepted script has finite, non-negative times that never
// go back, finite pointer positions and names for hover and click, and plays into a game's input
// without trouble.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "engine/game.h"

namespace {

/// What is wrong with an accepted script, or null.
const char* flaw(const std::vector<ms::ScriptAction>& actions) {
  double last = 0;
  for (const ms::ScriptAction& a : actions) {
    if (!std::isfinite(a.time) || a.time < last) return "a time is not finite or goes back";
    last = a.time;
    using Kind = ms::ScriptAction::Kind;
    if (a.kind == Kind::Pointer && !(std::isfinite(a.point.x) && std::isfinite(a.point.y))) {
      return "a pointer position is not finite";
    }
    if ((a.kind == Kind::Hover || a.kind == Kind::Click) && a.name.empty()) {
      return "hover or click without a name";
    }
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ms::ScriptAction> actions;
  std::string error;
  if (!ms::parseInputScript(text, "fuzz.txt", actions, error)) {
    if (error.rfind("fuzz.txt:", 0) == 0) return 0;
    std::fprintf(stderr, "the error does not name the file and line: %s\n", error.c_str());
    std::abort();
  }
  if (const char* wrong = flaw(actions)) {
    std::fprintf(stderr, "accepted script: %s\n", wrong);
    std::abort();
  }

  // Play it into a game without a scene: one frame at each action's time.
  ms::Game game(ms::GameConfig{});
  ms::ScriptPlayer player(actions);
  for (const ms::ScriptAction& a : actions) {
    game.input().beginFrame();
    if (player.apply(game, a.time) != ms::ScriptPlayer::Step::Continue) break;
    game.frame(1.0f / 60.0f);
  }
  return 0;
}
