// What the real mix makes of the stored volumes: a first launch hears the menu music at its
// default volume, and a one-shot is heard only at its player's volume, from its first sample.

#include <chrono>
#include <thread>

#include "audio_fixture.h"
#include "run/prefs_keys.h"
#include "run/scene_steps.h"

namespace ms::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kEmpty = R"({"objects": []})";
constexpr const char* kMainMenu = R"({"objects": [{"name": "Menu", "components": [
    {"type": "MainMenuInterface", "musicLaunch": {"template": "MenuMusic"}}]}]})";

class MixVolumes : public AudioFixture {
 protected:
  void TearDown() override { game_.reset(); }
};

TEST_F(MixVolumes, AFirstLaunchHearsTheMenuMusicAtTheDefaultVolume) {
  struct Case {
    const char* what;
    bool chosen;  // volumes chosen on an earlier launch: the music turned off
    bool heard;
  };
  for (const Case c : {Case{"fresh store", false, true}, Case{"music off", true, false}}) {
    SCOPED_TRACE(c.what);
    if (!openMixed(kEmpty, kMainMenu)) GTEST_SKIP() << "no audio device";
    if (c.chosen) {
      game().prefs().setInt(keys::MusicEd, 1);
      game().prefs().setFloat(keys::MusicVolume, 0);
    }
    MixPeak mix;
    ASSERT_EQ(game().loadSceneNow("B"), "");
    run(3);
    if (c.heard) {
      EXPECT_GT(mix.waitAbove(1000), 1000);
      EXPECT_FLOAT_EQ(game().prefs().getFloat(keys::MusicVolume), 0.5f);
      EXPECT_EQ(game().prefs().getInt(keys::MusicEd), 1);
    } else {
      EXPECT_EQ(mix.over(200ms), 0);
    }
    game_.reset();
  }
}

TEST_F(MixVolumes, AOneShotIsHeardOnlyAtItsPlayersVolume) {
  // The peak of a one-shot over its first 300 ms at this sound volume; a frame's time passes
  // between the play and the next frame, as in a window.
  auto peakAt = [this](float volume) {
    game().prefs().setInt(keys::MusicEd, 1);
    game().prefs().setFloat(keys::SoundVolume, volume);
    MixPeak mix;
    mix.over(0ms, 60ms);  // nothing else sounds
    EXPECT_NE(playOneShot(game(), game().findTemplate("SoundPlayer"), ClipName{"long"}), nullptr);
    std::this_thread::sleep_for(30ms);
    run(1);
    std::this_thread::sleep_for(270ms);
    const int peak = mix.take();
    run(40);  // the player is gone
    return peak;
  };
  if (!openMixed(kEmpty)) GTEST_SKIP() << "no audio device";
  const int full = peakAt(1);
  ASSERT_GT(full, 10000);
  EXPECT_EQ(peakAt(0), 0);
  const int half = peakAt(0.5f);
  EXPECT_GT(half, full * 0.45);
  EXPECT_LT(half, full * 0.55);
}

}  // namespace
}  // namespace ms::test
