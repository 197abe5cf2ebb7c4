// Removing a player silences it in the real mix: SDL2_mixer on SDL's dummy driver, heard
// through the post-mix hook.

#include <SDL2/SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/sound_players.h"
#include "audio_fixture.h"
#include "run/scene_steps.h"

namespace ms::test {
namespace {

using namespace std::chrono_literals;

/// The loudest sample the mixer has output since the last reset.
class MixPeak {
 public:
  MixPeak() { Mix_SetPostMix(&MixPeak::hear, this); }
  ~MixPeak() { Mix_SetPostMix(nullptr, nullptr); }
  int take() { return peak_.exchange(0); }
  /// Waits until the mix is louder than `level` (or two seconds pass); returns the peak.
  int waitAbove(int level) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (peak_.load() <= level && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    return take();
  }
  /// The peak of the mix over the next `span`, after `settle` for buffers already queued.
  int over(std::chrono::milliseconds span, std::chrono::milliseconds settle = 80ms) {
    std::this_thread::sleep_for(settle);
    take();
    std::this_thread::sleep_for(span);
    return take();
  }

 private:
  static void hear(void* self, Uint8* stream, int len) {
    auto* me = static_cast<MixPeak*>(self);
    const auto* s = reinterpret_cast<const Sint16*>(stream);
    int peak = me->peak_.load();
    for (int i = 0; i < len / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    me->peak_.store(peak);
  }
  std::atomic<int> peak_{0};
};

class RemovalInTheMix : public AudioFixture {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  /// Opens the project playing through the real mixer; false when no device opens.
  bool openMixed(const std::string& scene) {
    MixerAudio* mixed = nullptr;
    makeAudio = [&mixed](const ClipLibrary& clips) -> std::unique_ptr<AudioBackend> {
      std::string error;
      auto mixer = MixerAudio::open(clips, error);
      if (mixer) {
        mixer->prepareAll();  // so a music voice of the scene need not wait for its clip
        mixer->waitUntilIdle();
      }
      mixed = mixer.get();
      return mixer;
    };
    open(scene);
    game().prefs().setInt("MusicEd", 1);
    game().prefs().setFloat("MusicVolume", 1);
    game().prefs().setFloat("SoundVolume", 1);
    return mixed != nullptr;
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
