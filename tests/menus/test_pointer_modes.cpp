// Pointer events do not depend on what draws the frame: the same input script over the main
// menu gives the same pointer over, pointer exit and click events on the same frames headless,
// headless with a screenshot frame, in windows of two sizes, and in a replay of the recording.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/presentation.h"
#include "app/recording.h"
#include "app/registry.h"
#include "engine/game.h"
#include "engine/game_host.h"

namespace ms {
namespace {

/// Notes every pointer event of its object as "frame object event".
class PointerProbe : public Behaviour {
 public:
  void describe(Fields& /*f*/) override {}
  void onPointerOver() override { note("over"); }
  void onPointerExit() override { note("exit"); }
  void onClick() override { note("click"); }
  std::vector<std::string>* events = nullptr;

 private:
  void note(const char* what) {
    if (events) {
      events->push_back(std::to_string(game().time().frame()) + " " + object().name() + " " + what);
    }
  }
};

enum class Mode { Headless, Screenshot, Window720, Window1080, Replay };

// Hover, rest, leave, come back, a slider drag and a click on the more-games control (which
// only logs headless): every kind of pointer event, on the main menu's screen-space widgets.
constexpr const char* kScript = R"(
0.5 hover Play
0.7 hover Options
1.0 pointer 500 500
1.2 hover Exit
1.3 click MoreGames
1.4 hover Leaderboard
1.6 down mouse
1.7 hover Play
1.8 up mouse
)";
constexpr int kFrames = 130;

struct Outcome {
  std::vector<std::string> events;
  Recording recording;
  bool skipped = false;
  std::string why;
};

Outcome play(Mode mode, const Recording* replay = nullptr) {
  Outcome out;
  GameConfig config;
  config.scenesDir = std::string(MS_SOURCE_DIR) + "/scenes";
  // The presentation outlives the game, as in a run: the window's sound thread reads the clip
  // library until the game's audio backend has stopped it.
  Presentation presentation;
  Game game(config);
  registerGameBehaviours(game.registry());
  game.registry().add<PointerProbe>("PointerProbe");
  if (std::string e = game.host().loadProject(); !e.empty()) return out.why = e, out;
  const bool window = mode == Mode::Window720 || mode == Mode::Window1080;
  if (std::string e = presentation.load(config.scenesDir, mode != Mode::Headless); !e.empty())
    return out.why = e, out;
  std::string error;
  if (window) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const bool big = mode == Mode::Window1080;
    error = presentation.openWindow(game, big ? 1920 : 1280, big ? 1080 : 720, false,
                                    RendererChoice::Software);
    if (!error.empty()) {
      out.skipped = true;
      out.why = error;
      return out;
    }
  } else {
    error = presentation.openHeadless(game, mode == Mode::Screenshot, 1280, 720);
  }
  if (!error.empty()) return out.why = error, out;
  if (std::string e = game.loadSceneNow("MainMenu"); !e.empty()) return out.why = e, out;
  std::vector<std::string> events;
  auto probe = [&] {
    for (const char* name : {"Play", "Options", "Exit", "MoreGames", "Leaderboard"}) {
      GameObject* o = game.findAny(name);
      if (o && !o->get<PointerProbe>()) o->add<PointerProbe>().events = &events;
    }
  };
  std::vector<ScriptAction> actions;
  if (!parseInputScript(kScript, "script", actions, error)) return out.why = error, out;
  ScriptPlayer script(std::move(actions));
  const float dt = 1.0f / 60;
  for (int k = 1; k <= kFrames; ++k) {
    probe();
    game.input().beginFrame();
    if (Window* w = presentation.window()) w->pumpEvents(game);
    if (replay) {
      replay->replay(static_cast<std::size_t>(k - 1), game.input());
    } else {
      script.apply(game, game.time().unscaledTime());
    }
    out.recording.capture(game.input(), dt);
    game.frame(dt);
    if (Window* w = presentation.window()) w->present();
  }
  out.events = events;
  return out;
}

TEST(PointerModes, EveryModeSeesTheSameEventsOnTheSameFrames) {
  const Outcome headless = play(Mode::Headless);
  ASSERT_TRUE(headless.why.empty()) << headless.why;
  // The script reaches every kind of event.
  auto has = [&](const std::string& what) {
    for (const std::string& e : headless.events) {
      if (e.find(what) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("Play over"));
  EXPECT_TRUE(has("Play exit"));
  EXPECT_TRUE(has("MoreGames click"));
  EXPECT_TRUE(has("Leaderboard over"));

  for (Mode mode : {Mode::Screenshot, Mode::Window720, Mode::Window1080}) {
    const Outcome other = play(mode);
    if (other.skipped) {
      std::cout << "window skipped: " << other.why << "\n";
      continue;
    }
    ASSERT_TRUE(other.why.empty()) << other.why;
    EXPECT_EQ(other.events, headless.events) << "mode " << static_cast<int>(mode);
  }
  const Outcome replayed = play(Mode::Headless, &headless.recording);
  EXPECT_EQ(replayed.events, headless.events);
  const Outcome replayedInWindow = play(Mode::Window720, &headless.recording);
  if (!replayedInWindow.skipped) {
    EXPECT_EQ(replayedInWindow.events, headless.events);
  }
}

}  // namespace
}  // namespace ms
