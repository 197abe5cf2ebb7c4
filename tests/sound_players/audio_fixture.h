#pragma once
// A tiny project for the audio behaviours: three clips (a short blip, a two-second tone, a
// looping song), a music player and a sound player template, and two scenes. The game plays
// through the silent backend, which keeps every voice's clip, volume and state.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../engine/engine_fixture.h"
#include "app/registry.h"
#include "engine/components.h"
#include "engine/game.h"
#include "engine/game_host.h"
#include "sound/audio.h"

namespace ms::test {

inline constexpr const char* kAudioClips = R"({"clips": {
  "blip": {"notes": [["C5", 0.1]]},
  "long": {"wave": "square", "volume": 0.8, "notes": [["A4", 2]]},
  "song_a": {"loop": true, "notes": [["C4", 1], ["G4", 1]]},
  "song_b": {"loop": true, "notes": [["D4", 2]]},
  "song_c": {"loop": true, "notes": [["E4", 2]]},
  "song_d": {"loop": true, "notes": [["F4", 2]]},
  "song_e": {"loop": true, "notes": [["G4", 2]]}}})";

inline constexpr const char* kAudioTemplates = R"({"templates": [
  {"name": "MusicPlayer", "components": [
    {"type": "AudioSource", "volume": 0, "loop": true}, {"type": "MusicManager"}]},
  {"name": "SoundPlayer", "components": [{"type": "AudioSource"}, {"type": "SoundManager"}]},
  {"name": "MenuMusic", "components": [
    {"type": "AudioSource", "clip": "song_a", "loop": true, "playOnStart": true, "volume": 0.5},
    {"type": "MusicManager"}]}]})";

/// The loudest sample the mixer has output since the last reset.
class MixPeak {
 public:
  MixPeak() { ChannelMixer::listen(&MixPeak::hear, this); }
  ~MixPeak() { ChannelMixer::listen(nullptr, nullptr); }
  int take() { return peak_.exchange(0); }
  /// Waits until the mix is louder than `level` (or two seconds pass); returns the peak.
  int waitAbove(int level) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (peak_.load() <= level && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return take();
  }
  /// The peak of the mix over the next `span`, after `settle` for buffers already queued.
  int over(std::chrono::milliseconds span,
           std::chrono::milliseconds settle = std::chrono::milliseconds(80)) {
    std::this_thread::sleep_for(settle);
    take();
    std::this_thread::sleep_for(span);
    return take();
  }

 private:
  static void hear(void* self, const std::int16_t* s, std::size_t count) {
    auto* me = static_cast<MixPeak*>(self);
    int peak = me->peak_.load();
    for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    me->peak_.store(peak);
  }
  std::atomic<int> peak_{0};
};

class AudioFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  /// Writes the project with these two scenes and loads `first`.
  void open(const std::string& sceneA, const std::string& sceneB = R"({"objects": []})",
            const std::string& first = "A") {
    dir_.write("list.json", R"({"scenes": ["A", "B"]})");
    dir_.write("clips/clips.json", kAudioClips);
    dir_.write("templates/players.json", kAudioTemplates);
    dir_.write("A.json", sceneA);
    dir_.write("B.json", sceneB);
    game_.reset();
    clips_ = ClipLibrary();
    ASSERT_EQ(clips_.loadDirectory(dir_.path() + "/clips"), "");
    game_ = std::make_unique<Game>(configFor(dir_));
    registerGameBehaviours(game_->registry());
    if (std::unique_ptr<AudioBackend> own = makeAudio ? makeAudio(clips_) : nullptr) {
      game_->host().setAudio(std::move(own));
    } else {
      auto audio = std::make_unique<SilentAudio>(clips_);
      audio_ = audio.get();
      game_->host().setAudio(std::move(audio));
    }
    ASSERT_EQ(game_->host().loadProject(), "");
    ASSERT_EQ(game_->loadSceneNow(first), "");
  }

  /// Opens the project playing through the real mixer on SDL's dummy driver, every clip made
  /// before the scene loads; false when no device opens.
  bool openMixed(const std::string& sceneA, const std::string& sceneB = R"({"objects": []})") {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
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
    open(sceneA, sceneB);
    return mixed != nullptr;
  }

  void run(int frames) {
    for (int i = 0; i < frames; ++i) game_->frame(kDt);
  }

  Game& game() { return *game_; }
  AudioSource* player(const std::string& name) {
    GameObject* o = game_->findAny(name);
    return o ? o->get<AudioSource>() : nullptr;
  }

  /// The backend to play through instead of the silent one (null: silent).
  std::function<std::unique_ptr<AudioBackend>(const ClipLibrary&)> makeAudio;
  ScenesDir dir_;
  ClipLibrary clips_;
  std::unique_ptr<Game> game_;
  SilentAudio* audio_ = nullptr;
};

}  // namespace ms::test
