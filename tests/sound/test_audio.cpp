// Sound: clip files and synthesis, the silent backend's bookkeeping, and real mixing through
// SDL2_mixer on the dummy driver.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <thread>

#include "sound/audio.h"

namespace ms {
namespace {

ClipLibrary clipsFrom(const std::string& text) {
  ClipLibrary lib;
  EXPECT_EQ(lib.loadText(text, "test.json"), "");
  return lib;
}

TEST(Clips, NoteNamesGiveEqualTemperedFrequencies) {
  struct Case {
    const char* name;
    float hz;
  };
  for (const Case c : {Case{"A4", 440}, Case{"A5", 880}, Case{"C4", 261.626f},
                       Case{"Bb3", 233.082f}, Case{"F#5", 739.989f}, Case{"c6", 1046.502f}}) {
    float hz = 0;
    ASSERT_TRUE(noteFrequency(c.name, hz)) << c.name;
    EXPECT_NEAR(hz, c.hz, 0.01f) << c.name;
  }
  for (const char* bad : {"H4", "A", "A#", "Ax4", ""}) {
    float hz = 0;
    EXPECT_FALSE(noteFrequency(bad, hz)) << bad;
  }
}

TEST(Clips, LengthIsTheNotesPlusTheLastRelease) {
  const ClipLibrary lib = clipsFrom(R"({"clips": {
    "seconds": {"wave": "square", "notes": [["C5", 0.1], ["r", 0.05], ["E5", 0.2]],
                "envelope": {"attack": 0.01, "decay": 0.02, "sustain": 0.5, "release": 0.05}},
    "beats": {"wave": "sine", "bpm": 120, "notes": [["C4", 1], ["D4", 0.5]],
              "envelope": {"release": 0.1}},
    "endsOnRest": {"wave": "triangle", "notes": [["C4", 0.1], ["r", 0.2]]},
    "looped": {"loop": true, "bpm": 60, "tracks": [
      {"wave": "square", "notes": [["C4", 1], ["E4", 1]], "envelope": {"release": 0.3}},
      {"wave": "noise", "notes": [["C8", 0.5], ["r", 1.5]]}]}}})");
  struct Case {
    const char* name;
    double seconds;
  };
  for (const Case c :
       {Case{"seconds", 0.4}, Case{"beats", 0.85}, Case{"endsOnRest", 0.3}, Case{"looped", 2.0}}) {
    EXPECT_NEAR(lib.duration(c.name), c.seconds, 1e-6) << c.name;
    const std::vector<float> samples = synthesise(*lib.find(c.name), 44100);
    EXPECT_EQ(samples.size(), static_cast<std::size_t>(std::llround(c.seconds * 44100))) << c.name;
  }
  EXPECT_EQ(lib.duration("nothing"), -1);
}

TEST(Clips, SynthesisSoundsWhereTheNotesAreAndStaysInRange) {
  const ClipLibrary lib = clipsFrom(R"({"clips": {"c": {"wave": "square", "volume": 1,
      "notes": [["A4", 0.1], ["r", 0.1], ["A4+E5", 0.1]], "envelope": {"release": 0.01}}}})");
  const std::vector<float> s = synthesise(*lib.find("c"), 10000);
  auto energy = [&](double from, double to) {
    double e = 0;
    for (std::size_t i = static_cast<std::size_t>(from * 10000);
         i < static_cast<std::size_t>(to * 10000); ++i) {
      e += s[i] * s[i];
    }
    return e;
  };
  EXPECT_GT(energy(0.01, 0.09), 10);
  EXPECT_LT(energy(0.12, 0.19), 1e-6);  // the rest is silent once the release is over
  EXPECT_GT(energy(0.21, 0.29), 10);
  for (float v : s) ASSERT_LE(std::abs(v), 1.0f);
}

TEST(Clips, GroupsRepeatAndTransposeTheirNotes) {
  const ClipLibrary lib = clipsFrom(R"({"clips": {"g": {"wave": "sine", "bpm": 60,
      "envelope": {"release": 0},
      "notes": [["A4", 0.5], {"repeat": 3, "transpose": 12, "notes": [["A4", 0.5]]}]}}})");
  EXPECT_NEAR(lib.duration("g"), 2.0, 1e-6);
  const VoiceDef& v = lib.find("g")->voices[0];
  ASSERT_EQ(v.notes.size(), 4u);
  EXPECT_NEAR(v.notes[0].from[0], 440, 0.01);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_NEAR(v.notes[i].from[0], 880, 0.01) << i;
}

TEST(Clips, FilterDarkensAndEchoRepeatsWhatPlayed) {
  // A bright saw, unfiltered and through a low cutoff; a blip with and without an echo.
  const ClipLibrary lib = clipsFrom(R"({"clips": {
      "bright": {"wave": "saw", "volume": 0.5, "notes": [["A6", 0.2]]},
      "dark": {"wave": "saw", "volume": 0.5, "notes": [["A6", 0.2]], "filter": {"cutoff": 200}},
      "dry": {"wave": "sine", "volume": 0.5, "envelope": {"release": 0.01},
              "notes": [["A4", 0.05], ["r", 0.45]]},
      "wet": {"wave": "sine", "volume": 0.5, "envelope": {"release": 0.01},
              "echo": {"delay": 0.2, "feedback": 0.4, "mix": 0.5},
              "notes": [["A4", 0.05], ["r", 0.45]]}}})");
  auto energy = [&](const char* name, double from, double to) {
    const std::vector<float> s = synthesise(*lib.find(name), 10000);
    double e = 0;
    for (auto i = static_cast<std::size_t>(from * 10000);
         i < static_cast<std::size_t>(to * 10000) && i < s.size(); ++i) {
      e += s[i] * s[i];
    }
    return e;
  };
  EXPECT_LT(energy("dark", 0.02, 0.18), energy("bright", 0.02, 0.18) * 0.05);
  EXPECT_LT(energy("dry", 0.2, 0.26), 1e-9);
  EXPECT_GT(energy("wet", 0.2, 0.26), 1);    // the first echo
  EXPECT_GT(energy("wet", 0.4, 0.46), 0.1);  // and the second, quieter
  EXPECT_LT(energy("wet", 0.4, 0.46), energy("wet", 0.2, 0.26));
}

TEST(Clips, BadClipFilesNameThePath) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"clips": {"a": {"wave": "organ", "notes": [["C4", 1]]}}})",
       "/clips/a/wave: expected square"},
      {R"({"clips": {"a": {"notes": [["Q4", 1]]}}})", "/clips/a/notes/0/0: not a pitch"},
      {R"({"clips": {"a": {"notes": [["C4"]]}}})", "/clips/a/notes/0: expected [pitch, length]"},
      {R"({"clips": {"a": {"notes": [["C4", 1]], "envelope": {"sustain": 2}}}})",
       "/clips/a/envelope/sustain"},
      {R"({"clips": {"a": {"notes": [["C4", 1]], "tempo": 3}}})", "/clips/a/tempo: unknown key"},
      {R"({"clips": {"a": {"notes": []}}})", "/clips/a: the clip has no length"},
      {R"({"sounds": {}})", "/sounds: unknown key"},
      {R"({"clips": {"a": {"notes": [{"repeat": 0, "notes": [["C4", 1]]}]}}})",
       "/clips/a/notes/0/repeat: expected a whole number"},
      {R"({"clips": {"a": {"notes": [{"repeat": 2}]}}})", "/clips/a/notes/0: a group needs notes"},
      {R"({"clips": {"a": {"notes": [{"notes": [["C4", 1]], "times": 2}]}}})",
       "/clips/a/notes/0/times: unknown key"},
      {R"({"clips": {"a": {"notes": [{"repeat": 1000, "notes": [{"repeat": 1000,
          "notes": [["C4", 1]]}]}]}}})",
       "too many notes"},
      {R"({"clips": {"a": {"notes": [["C4", 1]], "filter": {"resonance": 0.5}}}})",
       "/clips/a/filter/cutoff: a filter needs a cutoff"},
      {R"({"clips": {"a": {"notes": [["C4", 1]], "echo": {"delay": 0.2, "wet": 1}}}})",
       "/clips/a/echo/wet: unknown key"},
      {R"({"clips": {"a": 5}})", "/clips/a: expected a clip object"},
      {R"({"clips": {"a": {"notes": [["C4", 1]]}, "a": {"notes": [["D4", 1]]}}})",
       "/clips/a: clip defined twice"},
      // Clips are read while the file is parsed: a good one before the fault is not kept.
      {R"({"clips": {"a": {"notes": [["C4", 1]]}, "b": {"notes": [["C4", 1]]}, "c": )",
       "test.json: not valid JSON"},
      {R"({"clips": {"a": {"notes": [["C4", 1]]}, "b": {"notes": [["Q4", 1]]}}})",
       "/clips/b/notes/0/0: not a pitch"}};
  for (const Case& c : cases) {
    ClipLibrary lib;
    const std::string error = lib.loadText(c.text, "test.json");
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_TRUE(lib.names().empty()) << c.text;
  }
}

TEST(Clips, ChordsAndSlidesKeepEveryPitchThroughCopies) {
  // Up to three pitches are held in place, more on the heap; both must copy and move whole.
  const ClipLibrary lib = clipsFrom(R"({"clips": {"c": {"notes": [
      ["C4+E4+G4", 1], ["C4+E4+G4+B4+D5", 1], ["A4>A5", 1], ["r", 1]]}}})");
  ClipDef copy = *lib.find("c");
  const ClipDef moved = std::move(copy);
  for (const ClipDef* clip : {lib.find("c"), &moved}) {
    const std::vector<NoteDef>& notes = clip->voices[0].notes;
    ASSERT_EQ(notes.size(), 4u);
    const char* names[] = {"C4", "E4", "G4", "B4", "D5"};
    for (std::size_t n : {0u, 1u}) {
      ASSERT_EQ(notes[n].from.size(), n == 0 ? 3u : 5u);
      for (std::size_t k = 0; k < notes[n].from.size(); ++k) {
        float hz = 0;
        ASSERT_TRUE(noteFrequency(names[k], hz));
        EXPECT_FLOAT_EQ(notes[n].from[k], hz) << n << " " << k;
        EXPECT_FLOAT_EQ(notes[n].to[k], hz) << n << " " << k;
      }
    }
    ASSERT_EQ(notes[2].from.size(), 1u);
    EXPECT_NEAR(notes[2].from[0], 440, 0.01);
    EXPECT_NEAR(notes[2].to[0], 880, 0.01);
    EXPECT_TRUE(notes[3].from.empty());
  }
}

// The one-shots are heard whole within the half second a sound player lives; the music loops.
constexpr const char* kShippedSounds[] = {"defeat",       "jump",  "key",  "element",
                                          "set_complete", "click", "hover"};
constexpr const char* kShippedMusic[] = {
    "music_menu", "music_level_1", "music_level_1b", "music_level_1c", "music_watches",
    "music_city", "music_factory", "music_ocean",    "music_dump",     "music_great_clock"};

TEST(Clips, ShippedClipsLoadWithTheirLengths) {
  ClipLibrary lib;
  ASSERT_EQ(lib.loadDirectory(MS_SOURCE_DIR "/scenes/clips"), "");
  for (const char* name : kShippedSounds) {
    ASSERT_NE(lib.find(name), nullptr) << name;
    EXPECT_FALSE(lib.find(name)->loop) << name;
    EXPECT_LE(lib.duration(name), 0.5) << name;
  }
  for (const char* name : kShippedMusic) {
    ASSERT_NE(lib.find(name), nullptr) << name;
    EXPECT_TRUE(lib.find(name)->loop) << name;
    // A minute and a half at least before a track repeats, and not much more than two.
    EXPECT_GE(lib.duration(name), 90) << name;
    EXPECT_LE(lib.duration(name), 150) << name;
  }
}

// Levels of every shipped clip: loud enough to hear, the one-shots never into the limiter's top
// (below full scale before the soft knee), the music into the knee only on its loudest peaks
// (it is mastered loud, as a game's music is), within a narrow loudness band so no track jumps
// out, with no DC offset, and every loop's seam as smooth as its inside.
TEST(Clips, ShippedClipsAreHeardAndNeverClip) {
  ClipLibrary lib;
  ASSERT_EQ(lib.loadDirectory(MS_SOURCE_DIR "/scenes/clips"), "");
  constexpr int kRate = 22050;
  for (const std::string& name : lib.names()) {
    const ClipDef& clip = *lib.find(name);
    const std::vector<float> s = synthesise(clip, kRate);
    ASSERT_FALSE(s.empty()) << name;
    double peak = 0, sum = 0, biggestStep = 0, mean = 0;
    std::size_t limited = 0;  // samples the knee bends hard (past 0.95 before it)
    for (std::size_t i = 0; i < s.size(); ++i) {
      peak = std::max(peak, static_cast<double>(std::abs(s[i])));
      mean += s[i];
      limited += std::abs(s[i]) > 0.945f;
      sum += static_cast<double>(s[i]) * s[i];
      if (i > 0)
        biggestStep = std::max(biggestStep, static_cast<double>(std::abs(s[i] - s[i - 1])));
    }
    const double rms = std::sqrt(sum / static_cast<double>(s.size()));
    EXPECT_GT(rms, 0.02) << name << ": too quiet";
    EXPECT_LT(std::abs(mean) / static_cast<double>(s.size()), 0.004) << name << ": DC offset";
    if (!clip.loop) {
      EXPECT_LT(peak, 0.95) << name << ": the mix reaches full scale";
    } else {
      EXPECT_LT(static_cast<double>(limited) / static_cast<double>(s.size()), 0.002)
          << name << ": the knee bends more than the peaks";
      EXPECT_GT(rms, 0.08) << name;
      EXPECT_LT(rms, 0.26) << name;
      EXPECT_LE(std::abs(s.back() - s.front()), biggestStep + 1e-6) << name << ": the seam jumps";
    }
    // A one-shot starts near silence and ends in it (an echo fades out, it is not cut): no
    // click at its edges.
    if (!clip.loop) {
      EXPECT_LT(std::abs(s.front()), 0.05) << name;
      EXPECT_LT(std::abs(s.back()), 0.001) << name;
      const std::size_t tail = std::min<std::size_t>(s.size(), kRate / 200);  // the last 5 ms
      for (std::size_t i = s.size() - tail; i < s.size(); ++i) {
        ASSERT_LT(std::abs(s[i]), 0.02) << name << ": still sounding 5 ms before its end";
      }
    }
  }
}

class SilentAudioTest : public ::testing::Test {
 protected:
  ClipLibrary lib = clipsFrom(R"({"clips": {
      "blip": {"notes": [["C5", 0.2]], "envelope": {"release": 0.05}},
      "song": {"loop": true, "notes": [["C4", 1], ["G4", 1]]}}})");
  SilentAudio audio{lib};
};

TEST_F(SilentAudioTest, KeepsEachVoicesClipVolumeAndState) {
  const int a = audio.play("blip", 0.3f, false);
  const int b = audio.play("song", 0.8f, true);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(audio.clip(a), "blip");
  EXPECT_FLOAT_EQ(audio.volume(a), 0.3f);
  EXPECT_TRUE(audio.looping(b));
  EXPECT_TRUE(audio.playing(a));
  audio.setVolume(b, 1.7f);  // clamped to 0..1
  EXPECT_FLOAT_EQ(audio.volume(b), 1.0f);
  audio.stop(b);
  EXPECT_FALSE(audio.playing(b));
  EXPECT_EQ(audio.play("unknown", 1, false), -1);
  EXPECT_FALSE(audio.playing(-1));
  EXPECT_FALSE(audio.playing(99));
}

TEST_F(SilentAudioTest, OneShotEndsAfterItsDurationLoopsNever) {
  const int shot = audio.play("blip", 1, false);  // 0.25 s with its release
  const int song = audio.play("song", 1, true);
  for (int i = 0; i < 14; ++i) audio.update(1.0 / 60);  // 0.233 s
  EXPECT_TRUE(audio.playing(shot));
  audio.suspend(true);
  audio.update(5);  // time in the background does not count
  EXPECT_TRUE(audio.playing(shot));
  audio.suspend(false);
  audio.update(0.02);
  EXPECT_FALSE(audio.playing(shot));
  audio.update(60);
  EXPECT_TRUE(audio.playing(song));
}

TEST_F(SilentAudioTest, HoursOfOneShotsKeepTheVoicesBoundedAndTheIdsNew) {
  const int song = audio.play("song", 0.5f, true);  // the music, playing throughout
  int last = song;
  std::vector<int> ended;
  for (int i = 0; i < 20000; ++i) {  // a one-shot every few frames for hours
    const int shot = audio.play("blip", 1, false);
    EXPECT_GT(shot, last);  // never a reused id: an old holder never sees a new sound
    last = shot;
    if (i % 3 == 0) audio.stop(shot);
    audio.update(0.1);
    if (i < 5) ended.push_back(shot);
  }
  EXPECT_LE(audio.keptVoices(), SilentAudio::kKeptFinished + 4);
  EXPECT_TRUE(audio.playing(song));
  EXPECT_EQ(audio.clip(song), "song");
  EXPECT_FLOAT_EQ(audio.volume(song), 0.5f);
  EXPECT_TRUE(audio.playing(last));
  EXPECT_EQ(audio.clip(last), "blip");
  for (int id : ended) EXPECT_FALSE(audio.playing(id));
}

TEST(MixerAudio, PostMixHearsAPlayedClipOnTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ClipLibrary lib = clipsFrom(R"({"clips": {"tone": {"wave": "square", "volume": 0.8,
                                  "notes": [["A4", 0.5]]}}})");
  std::string error;
  std::unique_ptr<MixerAudio> audio = MixerAudio::open(lib, error);
  if (!audio) GTEST_SKIP() << "no audio device: " << error;
  std::atomic<int> loudest{0};
  ChannelMixer::listen(
      [](void* user, const std::int16_t* s, std::size_t count) {
        auto* peak = static_cast<std::atomic<int>*>(user);
        for (std::size_t i = 0; i < count; ++i) {
          const int v = std::abs(static_cast<int>(s[i]));
          if (v > *peak) *peak = v;
        }
      },
      &loudest);
  // Nothing plays yet: the mix is silent.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(loudest.load(), 0);
  const int voice = audio->play("tone", 1, false);
  ASSERT_GE(voice, 0);
  EXPECT_TRUE(audio->playing(voice));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (loudest.load() < 1000 && std::chrono::steady_clock::now() < deadline) {
    audio->update(0.01);  // the voice starts once its clip is synthesised
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ChannelMixer::listen(nullptr, nullptr);
  EXPECT_GE(loudest.load(), 1000);
  EXPECT_EQ(audio->play("unknown", 1, false), -1);
  audio->stop(voice);
  EXPECT_FALSE(audio->playing(voice));
}

// Opening synthesises nothing on the caller's thread: a voice asked for at once counts as
// playing, starts when its clip is ready, and a voice stopped meanwhile never sounds.
TEST(MixerAudio, VoicesAskedForBeforeTheirClipIsReadyStartWhenItIs) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ClipLibrary lib = clipsFrom(R"({"clips": {
      "song": {"loop": true, "volume": 0.8, "bpm": 120, "tracks": [
        {"wave": "saw", "detune": 8, "filter": {"cutoff": 1200, "sweep": 2000},
         "notes": [{"repeat": 32, "notes": [["C4+E4+G4", 1], ["A3+C4+E4", 1]]}]}]},
      "other": {"loop": true, "volume": 0.8, "bpm": 120, "tracks": [
        {"wave": "square", "notes": [{"repeat": 64, "notes": [["D4", 1]]}]}]},
      "unplayed": {"loop": true, "notes": [["E4", 4]]},
      "theme": {"loop": true, "preload": true, "notes": [["G4", 4]]}}})");
  std::string error;
  std::unique_ptr<MixerAudio> audio = MixerAudio::open(lib, error);
  if (!audio) GTEST_SKIP() << "no audio device: " << error;
  const int stopped = audio->play("other", 1, true);
  const int song = audio->play("song", 1, true);
  ASSERT_GE(song, 0);
  EXPECT_TRUE(audio->playing(song));
  audio->stop(stopped);
  EXPECT_FALSE(audio->playing(stopped));
  audio->waitUntilIdle();
  EXPECT_TRUE(audio->resident("song"));
  EXPECT_FALSE(audio->resident("unplayed"));  // music is made only when it is played,
  EXPECT_TRUE(audio->resident("theme"));      // or when it asks to be made at once
  std::atomic<int> loudest{0};
  ChannelMixer::listen(
      [](void* user, const std::int16_t* s, std::size_t count) {
        auto* peak = static_cast<std::atomic<int>*>(user);
        for (std::size_t i = 0; i < count; ++i) {
          const int v = std::abs(static_cast<int>(s[i]));
          if (v > *peak) *peak = v;
        }
      },
      &loudest);
  audio->update(0.01);
  EXPECT_TRUE(audio->playing(song));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_GE(loudest.load(), 1000);
  audio->stop(song);
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  loudest = 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ChannelMixer::listen(nullptr, nullptr);
  EXPECT_EQ(loudest.load(), 0);  // the stopped voice never started
}

// Music that no voice plays makes room once more pieces than the mixer keeps have played; it
// is made again when it is wanted again. Music still playing is never dropped.
TEST(MixerAudio, KeepsOnlyAFewPiecesOfMusicInMemory) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string clips = R"({"clips": {)";
  for (int i = 0; i < 7; ++i) {
    clips += (i ? ", " : "") + std::string("\"song") + std::to_string(i) +
             R"(": {"loop": true, "notes": [["C4", 0.5]]})";
  }
  ClipLibrary lib = clipsFrom(clips + "}}");
  std::string error;
  std::unique_ptr<MixerAudio> audio = MixerAudio::open(lib, error);
  if (!audio) GTEST_SKIP() << "no audio device: " << error;
  auto start = [&](const std::string& name) {
    const int voice = audio->play(name, 1, true);
    audio->waitUntilIdle();
    audio->update(0.01);
    return voice;
  };
  const int kept = start("song0");  // plays throughout
  for (int i = 1; i < 7; ++i) audio->stop(start("song" + std::to_string(i)));
  EXPECT_TRUE(audio->resident("song0"));
  EXPECT_TRUE(audio->playing(kept));
  int resident = 0;
  for (int i = 0; i < 7; ++i) resident += audio->resident("song" + std::to_string(i));
  EXPECT_EQ(resident, MixerAudio::kResidentMusic);
  EXPECT_FALSE(audio->resident("song1"));  // the oldest that stopped went first
  const int again = start("song1");
  EXPECT_TRUE(audio->resident("song1"));
  EXPECT_TRUE(audio->playing(again));
}

/// The middle of the mixer's output from now on, (left + right) / 2 of each frame, up to
/// `samples` of it (the listener stops with it).
class HeardMix {
 public:
  explicit HeardMix(std::size_t samples) : samples_(samples) {
    ChannelMixer::listen(&HeardMix::hear, this);
  }
  ~HeardMix() { stop(); }
  HeardMix(const HeardMix&) = delete;
  HeardMix& operator=(const HeardMix&) = delete;
  void stop() { ChannelMixer::listen(nullptr, nullptr); }
  std::size_t count() const { return count_.load(); }
  bool full() const { return count() >= samples_.size(); }
  std::int16_t operator[](std::size_t i) const { return samples_[i]; }
  const std::vector<std::int16_t>& samples() const { return samples_; }

 private:
  static void hear(void* self, const std::int16_t* s, std::size_t count) {
    auto* me = static_cast<HeardMix*>(self);
    std::size_t at = me->count_.load();
    for (std::size_t i = 0; i + 1 < count && at < me->samples_.size(); i += 2) {
      me->samples_[at++] = static_cast<std::int16_t>((s[i] + s[i + 1]) / 2);
    }
    me->count_.store(at);
  }
  std::vector<std::int16_t> samples_;
  std::atomic<std::size_t> count_{0};
};

// A piece of music is made as it plays; what the mixer outputs is the piece made whole, sample
// for sample, from its first sample on (the tails of its last notes wrap round to its start and
// its echo is already sounding there). Stopped, its stream is let go.
TEST(MixerAudio, StreamedMusicIsHeardAsThePieceMadeWhole) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ClipLibrary lib = clipsFrom(R"({"clips": {"song": {"loop": true, "volume": 0.7, "bpm": 150,
      "echo": {"delay": 0.12, "feedback": 0.4, "mix": 0.3}, "tracks": [
        {"wave": "saw", "detune": 7, "envelope": {"release": 0.3},
         "notes": [["C4+G4", 1], ["A3", 1], ["F3+C4", 2]]},
        {"wave": "noise", "volume": 0.3, "notes": [{"repeat": 8, "notes": [["C8", 0.25],
                                                                   ["r", 0.25]]}]}]}}})");
  std::string error;
  std::unique_ptr<MixerAudio> audio = MixerAudio::open(lib, error);
  if (!audio) GTEST_SKIP() << "no audio device: " << error;
  std::vector<std::int16_t> whole;
  for (float s : synthesise(*lib.find("song"), 44100)) whole.push_back(toInt16(s));
  HeardMix heard(3 * 44100);
  const int voice = audio->play("song", 1, true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  while (heard.count() < heard.samples().size() && std::chrono::steady_clock::now() < deadline) {
    audio->update(0.01);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  heard.stop();
  EXPECT_EQ(audio->streams(), 1);
  const auto first = std::find_if(heard.samples().begin(), heard.samples().end(),
                                  [](std::int16_t s) { return s != 0; });
  ASSERT_NE(first, heard.samples().end()) << "the music was not heard";
  const auto start = static_cast<std::size_t>(first - heard.samples().begin());
  const auto expectedStart = static_cast<std::size_t>(
      std::find_if(whole.begin(), whole.end(), [](std::int16_t s) { return s != 0; }) -
      whole.begin());
  ASSERT_GE(start, expectedStart);
  const std::size_t offset = start - expectedStart;
  const std::size_t compared = std::min(heard.samples().size() - offset, 2 * whole.size());
  ASSERT_GT(compared, 44100u);
  std::size_t differ = 0;
  for (std::size_t i = 0; i < compared; ++i) {
    differ += heard[offset + i] != whole[i % whole.size()];
  }
  EXPECT_EQ(differ, 0u) << "of " << compared;
  audio->stop(voice);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the stop's fade
  audio->update(0.01);
  EXPECT_FALSE(audio->playing(voice));
  EXPECT_EQ(audio->streams(), 0);
}

// A voice stopped mid-wave fades out over a few milliseconds: the mix never jumps by more than
// the tone's own steps (a cut at full level would jump by some 20000).
TEST(MixerAudio, AStoppedVoiceFadesOutWithoutAClick) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ClipLibrary lib = clipsFrom(R"({"clips": {"tone": {"wave": "sine", "volume": 0.8,
                                  "notes": [["A4", 3]]}}})");
  std::string error;
  std::unique_ptr<MixerAudio> audio = MixerAudio::open(lib, error);
  if (!audio) GTEST_SKIP() << "no audio device: " << error;
  HeardMix heard(2 * 44100);
  const int voice = audio->play("tone", 1, false);
  auto loudest = [&] {
    int peak = 0;
    for (std::size_t i = 0; i < heard.count(); ++i) {
      peak = std::max(peak, std::abs(static_cast<int>(heard[i])));
    }
    return peak;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (loudest() < 10000 && std::chrono::steady_clock::now() < deadline) {
    audio->update(0.01);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(loudest(), 10000);
  audio->stop(voice);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  heard.stop();
  const std::size_t count = heard.count();
  ASSERT_GT(count, 4096u);
  int biggestStep = 0;
  for (std::size_t i = 1; i < count; ++i) {
    biggestStep = std::max(biggestStep, std::abs(heard[i] - heard[i - 1]));
  }
  const double toneStep = 2 * std::numbers::pi * 440 / 44100 * loudest();
  EXPECT_LE(biggestStep, toneStep * 1.1 + 200);
  EXPECT_EQ(heard[count - 1], 0);  // and it has ended
  EXPECT_FALSE(audio->playing(voice));
}

// The mix is stereo: a one-shot sits in the middle (left and right the same), the music has a
// little width (its side a fraction of its middle), and the middle is the plain sum.
TEST(MixerAudio, TheMusicIsWideAndTheOneShotsSitInTheMiddle) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ClipLibrary lib = clipsFrom(R"({"clips": {
      "tone": {"wave": "sine", "volume": 0.8, "notes": [["A4", 3]]},
      "song": {"loop": true, "volume": 0.7, "bpm": 120, "tracks": [
        {"wave": "saw", "notes": [{"repeat": 8, "notes": [["C4", 0.5], ["G4", 0.5]]}]}]}}})");
  std::string error;
  std::unique_ptr<MixerAudio> audio = MixerAudio::open(lib, error);
  if (!audio) GTEST_SKIP() << "no audio device: " << error;
  struct Sides {
    double middle = 0, side = 0;  // energies
    std::atomic<bool> on{false};
  } sides;
  auto listen = [&] {
    ChannelMixer::listen(
        [](void* user, const std::int16_t* s, std::size_t count) {
          auto* me = static_cast<Sides*>(user);
          if (!me->on) return;
          for (std::size_t i = 0; i + 1 < count; i += 2) {
            const double m = (s[i] + s[i + 1]) / 2.0, d = (s[i] - s[i + 1]) / 2.0;
            me->middle += m * m;
            me->side += d * d;
          }
        },
        &sides);
  };
  auto hear = [&](const char* clip, bool loop) {
    const int voice = audio->play(clip, 1, loop);
    audio->waitUntilIdle();
    audio->update(0.01);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sides.middle = sides.side = 0;
    sides.on = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sides.on = false;
    audio->stop(voice);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return std::pair(sides.middle, sides.side);
  };
  listen();
  const auto [toneMiddle, toneSide] = hear("tone", false);
  EXPECT_GT(toneMiddle, 0);
  EXPECT_EQ(toneSide, 0);
  const auto [songMiddle, songSide] = hear("song", true);
  ChannelMixer::listen(nullptr, nullptr);
  ASSERT_GT(songMiddle, 0);
  const double width = std::sqrt(songSide / songMiddle);
  EXPECT_GT(width, 0.1);
  EXPECT_LT(width, 0.4);
}

TEST(OpenAudio, HeadlessIsSilentWithoutTryingADevice) {
  ClipLibrary lib = clipsFrom(R"({"clips": {"tone": {"notes": [["A4", 0.5]]}}})");
  Log log;
  std::unique_ptr<AudioBackend> audio = openAudio(lib, log, true);
  ASSERT_NE(dynamic_cast<SilentAudio*>(audio.get()), nullptr);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace ms
