// A window's sound: the audio device opens when the game first plays a sound, not with the
// window (a silent screen shows without waiting for it, and a run that plays nothing never
// opens one), and that first sound is still heard; without a device the game plays silently.

#include <algorithm>
#include <cstdlib>

#include "app/presentation.h"
#include "audio_fixture.h"
#include "engine/game_host.h"

namespace ms::test {
namespace {

class WindowSound : public ::testing::Test {
 protected:
  /// Opens a window (SDL's dummy video) on a tiny project with the audio driver given;
  /// false when no window opens.
  bool open(const char* audioDriver) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", audioDriver, 1);
    dir_.write("list.json", R"({"scenes": ["A"]})");
    dir_.write("clips/clips.json", kAudioClips);
    dir_.write("sprites/none.json", "{}");
    dir_.write("A.json", R"({"objects": []})");
    game_ = std::make_unique<Game>(configFor(dir_));
    registerGameBehaviours(game_->registry());
    EXPECT_EQ(game_->host().loadProject(), "");
    EXPECT_EQ(presentation_.load(dir_.path(), true), "");
    why_ = presentation_.openWindow(*game_, 320, 180, false, RendererChoice::Software);
    if (!why_.empty()) return false;
    EXPECT_EQ(game_->loadSceneNow("A"), "");
    for (int i = 0; i < 10; ++i) game_->frame(1.0f / 60);
    return true;
  }
  static bool deviceOpen() { return SDL_WasInit(SDL_INIT_AUDIO) != 0; }
  void TearDown() override { game_.reset(); }

  ScenesDir dir_;
  Presentation presentation_;  // outlives the game, as in a run
  std::unique_ptr<Game> game_;
  std::string why_;
};

TEST_F(WindowSound, TheDeviceOpensOnTheFirstSoundAndThatSoundIsHeard) {
  if (!open("dummy")) GTEST_SKIP() << why_;
  EXPECT_FALSE(deviceOpen());  // ten frames of a silent scene: no device
  const int voice = game_->audio().play("long", 1, false);
  ASSERT_GE(voice, 0);
  EXPECT_TRUE(deviceOpen());
  MixPeak mix;
  int loudest = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (loudest < 1000 && std::chrono::steady_clock::now() < deadline) {
    game_->audio().update(0.01);  // the voice starts once its clip is made
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    loudest = std::max(loudest, mix.take());
  }
  EXPECT_GE(loudest, 1000);
  EXPECT_TRUE(game_->audio().playing(voice));
  game_->audio().stop(voice);
  EXPECT_LT(mix.over(std::chrono::milliseconds(100)), 50);
}

TEST_F(WindowSound, WithoutADeviceTheFirstSoundSaysSoAndTheGamePlaysSilently) {
  if (!open("no-such-driver")) GTEST_SKIP() << why_;
  const int voice = game_->audio().play("blip", 1, false);
  ASSERT_GE(voice, 0);
  EXPECT_FALSE(deviceOpen());
  const auto& lines = game_->log().lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("sound: no audio device", 0) == 0;
  }));
  // The silent backend's voices: a one-shot plays for its length, then ends.
  EXPECT_TRUE(game_->audio().playing(voice));
  game_->audio().update(0.5);
  EXPECT_FALSE(game_->audio().playing(voice));
  EXPECT_GE(game_->audio().play("song_a", 1, true), 0);
}

}  // namespace
}  // namespace ms::test
