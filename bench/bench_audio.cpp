// Sound: what synthesising the shipped clips costs (whole, and music as it plays), how long
// opening the mixer keeps the game waiting (the clips are made on a thread of their own), how
// loud each clip is and its DC offset, and the integrated loudness of each scene's mix as a
// player hears it at the first launch's volumes.
// MS_WAV_DIR=folder also writes every clip there as a 16-bit mono WAV file for listening.

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "app/autopilot.h"
#include "bench_common.h"
#include "loudness.h"
#include "sound/audio.h"

namespace ms::bench {
namespace {

constexpr int kRate = 44100;

std::size_t clipLength(const ClipDef& clip) {
  return static_cast<std::size_t>(std::llround(clip.duration() * kRate));
}

ClipLibrary shippedClips() {
  ClipLibrary lib;
  if (std::string e = lib.loadDirectory(scenesDir() + "/clips"); !e.empty()) {
    std::fprintf(stderr, "%s\n", e.c_str());
  }
  return lib;
}

void writeWav(const std::string& path, const std::vector<float>& mono) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<std::uint32_t>(mono.size() * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (float s : mono) {
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767));
    u16(static_cast<std::uint16_t>(v));
  }
  out.close();
  if (!out) std::fprintf(stderr, "bench_audio: %s: cannot be written\n", path.c_str());
}

/// Every shipped clip made whole once per iteration (as the sound thread makes the one-shots),
/// the seconds of sound, and the memory of the one-shots, the only clips kept whole.
void BM_SynthesiseShippedClips(benchmark::State& state) {
  const ClipLibrary lib = shippedClips();
  double seconds = 0;
  double oneShotSeconds = 0;
  std::map<std::string, std::pair<double, double>> levels;  // peak, rms
  std::map<std::string, double> dc, ends, loudness;         // loudness on two speakers, full volume
  for (auto _ : state) {
    seconds = 0;
    oneShotSeconds = 0;
    for (const std::string& name : lib.names()) {
      const auto start = Clock::now();
      const std::vector<float> s = synthesise(*lib.find(name), kRate);
      state.counters["make_ms_" + name] = microsSince(start) / 1000;
      seconds += static_cast<double>(s.size()) / kRate;
      if (!lib.find(name)->loop) oneShotSeconds += static_cast<double>(s.size()) / kRate;
      double peak = 0, sum = 0, mean = 0;
      for (float v : s) {
        peak = std::max(peak, static_cast<double>(std::abs(v)));
        sum += static_cast<double>(v) * v;
        mean += v;
      }
      const double n = static_cast<double>(std::max<std::size_t>(1, s.size()));
      levels[name] = {peak, std::sqrt(sum / n)};
      dc[name] = mean / n;
      loudness[name] = integratedLoudness(s, 1, kRate) + 10.0 * std::log10(2.0);
      // The last sample: a clip that stops short of silence clicks.
      ends[name] = s.empty() ? 0.0 : std::abs(static_cast<double>(s.back()));
      if (const char* dir = std::getenv("MS_WAV_DIR"))
        writeWav(std::string(dir) + "/" + name + ".wav", s);
    }
  }
  state.counters["clips_seconds"] = seconds;
  state.counters["oneshots_memory_mb"] = oneShotSeconds * kRate * 2 / (1024.0 * 1024.0);
  double loudest = 0;
  for (const auto& [name, level] : levels) {
    loudest = std::max(loudest, level.first);
    state.counters["peak_" + name] = level.first;
    state.counters["rms_" + name] = level.second;
  }
  state.counters["clips_loudest_peak"] = loudest;
  double largestDc = 0, loudestEnd = 0;
  for (const auto& [name, offset] : dc) {
    state.counters["dc_" + name] = offset;
    state.counters["lufs_" + name] = loudness[name];
    largestDc = std::max(largestDc, std::abs(offset));
    if (!lib.find(name)->loop) loudestEnd = std::max(loudestEnd, ends[name]);
  }
  state.counters["clips_dc_max"] = largestDc;
  state.counters["oneshots_last_sample_max"] = loudestEnd;
}
BENCHMARK(BM_SynthesiseShippedClips)->Iterations(pick(3, 1))->Unit(benchmark::kMillisecond);

/// Every shipped piece of music prepared (music_prepare_ms_NAME) and made as it plays, in the
/// feeder's pieces, for one round: the CPU a second of music costs (music_stream_ms_per_s).
void BM_StreamShippedMusic(benchmark::State& state) {
  const ClipLibrary lib = shippedClips();
  double streamMs = 0, seconds = 0;
  std::vector<float> piece(2048);
  for (auto _ : state) {
    streamMs = seconds = 0;
    for (const std::string& name : lib.names()) {
      const ClipDef& clip = *lib.find(name);
      if (!clip.loop) continue;
      auto start = Clock::now();
      ClipStream stream(clip, kRate);
      state.counters["music_prepare_ms_" + name] = microsSince(start) / 1000;
      start = Clock::now();
      for (std::size_t made = 0; made < stream.length();) {
        made += stream.render(piece.data(), std::min(piece.size(), stream.length() - made));
      }
      streamMs += microsSince(start) / 1000;
      seconds += static_cast<double>(stream.length()) / kRate;
    }
  }
  state.counters["music_stream_ms_per_s"] = streamMs / std::max(1e-9, seconds);
}
BENCHMARK(BM_StreamShippedMusic)->Iterations(pick(3, 1))->Unit(benchmark::kMillisecond);

/// Remembers what the game plays and when, in game time, so that a scene's mix can be made
/// afterwards as the mixer sums it.
class RecordingAudio : public AudioBackend {
 public:
  struct Voice {
    std::string clip;
    bool loop = false;
    double start = 0;
    double stop = HUGE_VAL;
    double duration = 0;
    std::vector<std::pair<double, float>> volumes;  // from each time on
  };
  RecordingAudio(const ClipLibrary& clips, const double& now) : clips_(clips), now_(now) {}
  int play(const std::string& clip, float volume, bool loop) override {
    const double duration = clips_.duration(clip);
    if (duration < 0) return -1;
    voices.push_back({clip, loop, now_, HUGE_VAL, duration, {{now_, volume}}});
    return static_cast<int>(voices.size()) - 1;
  }
  void stop(int voice) override {
    if (valid(voice))
      voices[static_cast<std::size_t>(voice)].stop =
          std::min(voices[static_cast<std::size_t>(voice)].stop, now_);
  }
  void setVolume(int voice, float volume) override {
    if (valid(voice)) voices[static_cast<std::size_t>(voice)].volumes.push_back({now_, volume});
  }
  bool playing(int voice) const override {
    if (!valid(voice)) return false;
    const Voice& v = voices[static_cast<std::size_t>(voice)];
    return now_ < v.stop && (v.loop || now_ < v.start + v.duration);
  }
  void suspend(bool) override {}
  void update(double) override {}
  std::vector<Voice> voices;

 private:
  bool valid(int voice) const {
    return voice >= 0 && static_cast<std::size_t>(voice) < voices.size();
  }
  const ClipLibrary& clips_;
  const double& now_;
};

/// The mix of recorded voices over `seconds`, summed as ChannelMixer sums them (16-bit samples
/// scaled by volume / 128, an 8 ms fade where a voice is stopped), before the sums are spread
/// and held in range; music (looping voices) and one-shots apart, as the mixer keeps them.
struct SceneMix {
  std::vector<int> music, effects;
};

SceneMix mixVoices(const ClipLibrary& lib, const std::vector<RecordingAudio::Voice>& voices,
                   double seconds) {
  const auto total = static_cast<std::size_t>(seconds * kRate);
  SceneMix mix{std::vector<int>(total, 0), std::vector<int>(total, 0)};
  std::map<std::string, std::vector<std::int16_t>> oneShots;
  std::vector<float> piece;
  const int fadeTotal = kRate * 8 / 1000;
  for (const RecordingAudio::Voice& v : voices) {
    const ClipDef& def = *lib.find(v.clip);
    const auto first = static_cast<std::size_t>(v.start * kRate);
    if (first >= total) continue;
    std::size_t length = total - first;
    if (!v.loop) length = std::min(length, clipLength(def));
    // The clip's samples as the mixer reads them.
    std::vector<std::int16_t> samples(length);
    if (def.loop) {
      ClipStream stream(def, kRate);
      piece.resize(length);
      std::size_t made = 0;
      while (made < length) {
        const std::size_t n = stream.render(piece.data() + made, length - made);
        if (n == 0) break;
        made += n;
      }
      std::transform(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(made),
                     samples.begin(), toInt16);
    } else {
      auto [it, fresh] = oneShots.try_emplace(v.clip);
      if (fresh) {
        const std::vector<float> whole = synthesise(def, kRate);
        it->second.resize(whole.size());
        std::transform(whole.begin(), whole.end(), it->second.begin(), toInt16);
      }
      length = std::min(length, it->second.size());
      std::copy_n(it->second.begin(), length, samples.begin());
    }
    std::vector<int>& out = def.loop ? mix.music : mix.effects;
    const auto stopAt = v.stop == HUGE_VAL ? total : static_cast<std::size_t>(v.stop * kRate);
    std::size_t change = 0;
    int volume = 0;
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t at = first + i;
      const double t = static_cast<double>(at) / kRate;
      while (change < v.volumes.size() && v.volumes[change].first <= t + 1e-9) {
        volume = static_cast<int>(std::lround(std::clamp(v.volumes[change].second, 0.0f, 1.0f) *
                                              ChannelMixer::kMaxVolume));
        ++change;
      }
      int s = samples[i] * volume / ChannelMixer::kMaxVolume;
      if (at >= stopAt) {
        const int left = fadeTotal - static_cast<int>(at - stopAt);
        if (left <= 0) break;
        s = s * left / fadeTotal;
      }
      out[at] += s;
    }
  }
  return mix;
}

/// The mix the player hears, left and right by turns, as the mixer makes it from its two sums:
/// the music spread a little, the one-shots in the middle, the side giving way at the loudest
/// peaks. `clipped` counts the samples whose sum was out of range.
std::vector<float> stereoMix(const std::vector<int>& music, const std::vector<int>& effects,
                             long* clipped = nullptr) {
  std::vector<float> out(2 * music.size());
  StereoSpread spread;
  for (std::size_t i = 0; i < music.size(); ++i) {
    const int sum = music[i] + effects[i];
    if (clipped) *clipped += sum > 32767 || sum < -32767;
    const int middle = std::clamp(sum, -32767, 32767);
    const int room = 32767 - std::abs(middle);
    const int side = std::clamp(spread.next(music[i]), -room, room);
    out[2 * i] = static_cast<float>(middle + side) / 32768.0f;
    out[2 * i + 1] = static_cast<float>(middle - side) / 32768.0f;
  }
  return out;
}

/// Each scene played for a minute of game time (the levels by the autopilot) at the volumes a
/// first launch writes, and its mix: integrated loudness (loudness_lufs_SCENE), the music's and
/// the sound effects' apart (the effects measured while they sound), samples clipped a minute
/// and the mix's DC offset.
void BM_SceneMixes(benchmark::State& state) {
  const ClipLibrary lib = shippedClips();
  const double seconds = pick(60, 20);
  const char* scenes[] = {"MainMenu", "Levels",  "Level_1", "Level_2",           "Level_3",
                          "Level_4",  "Level_5", "Level_6", "BonusPortalLevel_1"};
  for (auto _ : state) {
    for (const char* scene : scenes) {
      Session s;
      double now = 0;
      auto recording = std::make_unique<RecordingAudio>(lib, now);
      RecordingAudio* audio = recording.get();
      s.game.host().setAudio(std::move(recording));
      if (std::string(scene) != "MainMenu") {
        // The main menu writes these on a first launch.
        s.game.prefs().setInt("MusicEd", 1);
        s.game.prefs().setFloat("MusicVolume", 0.5f);
        s.game.prefs().setFloat("SoundVolume", 0.5f);
      }
      if (!s.load(scene)) {
        state.SkipWithError(s.error.c_str());
        return;
      }
      Autopilot pilot;
      const bool level =
          std::string(scene).rfind("Level_", 0) == 0 || std::string(scene).rfind("Bonus", 0) == 0;
      for (; now < seconds; now += Session::kDt) {
        s.game.input().beginFrame();
        if (level) pilot.apply(s.game);
        s.game.frame(static_cast<float>(Session::kDt));
      }
      const SceneMix mix = mixVoices(lib, audio->voices, seconds);
      const std::vector<int> none(mix.music.size(), 0);
      long clipped = 0;
      const std::vector<float> heard = stereoMix(mix.music, mix.effects, &clipped);
      std::string name = scene;
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      double mean = 0;
      for (float v : heard) mean += v;
      state.counters["loudness_lufs_" + name] = integratedLoudness(heard, 2, kRate);
      state.counters["music_lufs_" + name] =
          integratedLoudness(stereoMix(mix.music, none), 2, kRate);
      const double effects = integratedLoudness(stereoMix(none, mix.effects), 2, kRate);
      state.counters["effects_lufs_" + name] = std::isfinite(effects) ? effects : -99;
      state.counters["clipped_per_min_" + name] = static_cast<double>(clipped) * 60 / seconds;
      state.counters["mix_dc_" + name] = mean / static_cast<double>(heard.size());
    }
  }
}
BENCHMARK(BM_SceneMixes)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Opening the mixer: what the game waits for (audio_open_ms), when the sound thread has the
/// one-shots and the preloaded menu theme ready (audio_start_ready_ms) and, asked for every piece
/// of music at once, when all of it is prepared (audio_all_music_ready_ms).
void BM_OpenMixer(benchmark::State& state) {
  const ClipLibrary lib = shippedClips();
  Samples open, ready, all;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::string error;
    std::unique_ptr<MixerAudio> mixer = MixerAudio::open(lib, error);
    const double openUs = microsSince(start);
    if (!mixer) {
      state.SkipWithError(error.c_str());
      return;
    }
    mixer->waitUntilIdle();  // the one-shots and the preloaded menu theme
    open.add(openUs);
    ready.add(microsSince(start));
    mixer->prepareAll();
    mixer->waitUntilIdle();
    all.add(microsSince(start));
  }
  state.counters["audio_open_ms"] = open.median() / 1000;
  state.counters["audio_start_ready_ms"] = ready.median() / 1000;
  state.counters["audio_all_music_ready_ms"] = all.median() / 1000;
}
BENCHMARK(BM_OpenMixer)->Iterations(pick(5, 2))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ms::bench

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (const char* dir = std::getenv("MS_WAV_DIR"); dir && !std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "bench_audio: MS_WAV_DIR=%s: no such folder (make it first)\n", dir);
    return 2;
  }
  return ms::bench::runMain(argc, argv);
}
