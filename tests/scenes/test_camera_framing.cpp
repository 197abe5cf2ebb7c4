// The run's first frame as a player sees it in the levels whose camera eases after the
// runner: framed where the camera settles (it started 2.5 u low, sky under the floor, and
// rose into place over the first second), in every run and every restart.

#include <gtest/gtest.h>

#include <string>

#include "app/autopilot.h"
#include "app/registry.h"
#include "engine/game.h"
#include "engine/game_host.h"
#include "engine/object.h"

namespace ms::test {
namespace {

float cameraY(Game& game) {
  const GameObject* camera = game.mainCamera();
  return camera ? camera->position().y : 0.0f;
}

class Framing : public ::testing::TestWithParam<const char*> {};

TEST_P(Framing, TheFirstFrameOfEveryRunIsFramedWhereTheCameraSettles) {
  GameConfig config;
  config.scenesDir = std::string(MS_SOURCE_DIR) + "/scenes";
  config.seed = 3;
  Game game(config);
  registerGameBehaviours(game.registry());
  ASSERT_EQ(game.host().loadProject(), "");
  ASSERT_EQ(game.loadSceneNow(GetParam()), "");
  Autopilot pilot;
  // Each run (the autopilot restarts with R) opens on flat ground: half a second in, the
  // camera has settled, and it stands where the run's first frame showed it.
  long runStart = 0;
  float first = 0;
  int runs = 0;
  std::size_t loads = game.scenesLoaded().size();
  for (long frame = 1; frame <= 60 * 60 && runs < 3; ++frame) {
    game.input().beginFrame();
    pilot.apply(game);
    game.frame(1.0f / 60);
    if (game.sceneName() != GetParam()) break;
    if (frame == 1 || game.scenesLoaded().size() != loads) {
      loads = game.scenesLoaded().size();
      runStart = frame;
      first = cameraY(game);
    }
    if (frame == runStart + 30) {
      EXPECT_NEAR(cameraY(game), first, 0.15f) << "run " << runs + 1 << ": the camera rose";
      ++runs;
    }
  }
  EXPECT_GE(runs, 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, Framing,
                         ::testing::Values("Level_1", "Level_2", "Level_3", "Level_4",
                                           "BonusPortalLevel_1"));

}  // namespace
}  // namespace ms::test
