// Sound: what synthesising the shipped clips costs (whole, and music as it plays), how long
// opening the mixer keeps the game waiting (the clips are made on a thread of their own) and
// how loud each clip is.
// MS_WAV_DIR=folder also writes every clip there as a 16-bit mono WAV file for listening.

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "bench_common.h"
#include "sound/audio.h"

namespace ms::bench {
namespace {

constexpr int kRate = 44100;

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
  for (auto _ : state) {
    seconds = 0;
    oneShotSeconds = 0;
    for (const std::string& name : lib.names()) {
      const auto start = Clock::now();
      const std::vector<float> s = synthesise(*lib.find(name), kRate);
      state.counters["make_ms_" + name] = microsSince(start) / 1000;
      seconds += static_cast<double>(s.size()) / kRate;
      if (!lib.find(name)->loop) oneShotSeconds += static_cast<double>(s.size()) / kRate;
      double peak = 0, sum = 0;
      for (float v : s) {
        peak = std::max(peak, static_cast<double>(std::abs(v)));
        sum += static_cast<double>(v) * v;
      }
      levels[name] = {peak, std::sqrt(sum / std::max<std::size_t>(1, s.size()))};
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
