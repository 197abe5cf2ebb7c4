// Removing a player silences it in the real mix: our mixer on SDL's dummy driver, heard
// through the mixer's listener.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio_fixture.h"
#include "run/scene_steps.h"
#include "sound_players/sound_players.h"

namespace ms::test {
namespace {

using namespace std::chrono_literals;

class RemovalInTheMix : public AudioFixture {
 protected:
  /// Opens the project playing through the real mixer, every volume full; false when no
  /// device opens.
  bool openMixed(const std::string& scene) {
    if (!AudioFixture::openMixed(scene)) return false;
    game().prefs().setInt("MusicEd", 1);
    game().prefs().setFloat("MusicVolume", 1);
    game().prefs().setFloat("SoundVolume", 1);
    return true;
  }
  void TearDown() override { game_.reset(); }
};

TEST_F(RemovalInTheMix, AOneShotsLongClipStopsWhenItsPlayerIsRemoved) {
  if (!openMixed(R"({"objects": []})")) GTEST_SKIP() << "no audio device";
  MixPeak mix;
  EXPECT_EQ(mix.over(60ms, 0ms), 0);
  ASSERT_NE(playOneShot(game(), game().findTemplate("SoundPlayer"), ClipName{"long"}), nullptr);
  run(1);
  EXPECT_GT(mix.waitAbove(1000), 1000);  // the two-second clip sounds
  run(31);                               // past half a second: the player is removed
  EXPECT_EQ(mix.over(150ms), 0);         // and the clip with it, 1.5 s before its end
}

TEST_F(RemovalInTheMix, ASceneLoadStopsTheScenesMusicButNotMusicKeptAcrossLoads) {
  struct Case {
    const char* what;
    bool kept;
  };
  for (const Case c : {Case{"scene music", false}, Case{"kept music", true}}) {
    SCOPED_TRACE(c.what);
    if (!openMixed(R"({"objects": [{"name": "Music", "components": [
          {"type": "AudioSource", "clip": "song_a", "loop": true, "playOnStart": true}]}]})")) {
      GTEST_SKIP() << "no audio device";
    }
    if (c.kept) game().keepAcrossLoads(game().findAny("Music"));
    MixPeak mix;
    run(1);
    EXPECT_GT(mix.waitAbove(1000), 1000);
    game().loadScene("B");
    run(1);
    if (c.kept) {
      EXPECT_GT(mix.over(150ms), 1000);
    } else {
      EXPECT_EQ(mix.over(150ms), 0);
    }
    game_.reset();
  }
}

}  // namespace
}  // namespace ms::test
