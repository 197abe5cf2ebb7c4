// The game in a window with SDL's software renderer, as a machine without a GPU draws it:
// Level_1 played by the autopilot for 600 frames (10 s at 60 Hz) at 1280x720 and 1920x1080;
// the CPU time of the whole process (user and system, start-up included) divided by the
// frames, and its peak memory. And the time from launch to the first frame shown: the default
// first scene in a window, one frame, to the process's exit. Needs a display (scripts/bench
// provides a virtual one when there is none). Each run is repeated; the median is the figure,
// the spread shows how noisy the machine was.

#include "bench_common.h"

namespace ms::bench {
namespace {

bool haveDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
  state.SkipWithError("no display to open the window on");
  return false;
}

void frameCpu(benchmark::State& state, const char* size, const std::string& figure) {
  if (!haveDisplay(state)) return;
  constexpr int kFrames = 600;
  const std::vector<std::string> args{gameBinary(), "--scene",  "Level_1",  "--autoplay",
                                      "--seed",     "3",        "--window", size,
                                      "--renderer", "software", "--frames", std::to_string(kFrames),
                                      "--scenes",   scenesDir()};
  Samples cpu;
  double peak = 0;
  for (auto _ : state) {
    for (int i = 0; i < pick(3, 1); ++i) {
      const ChildRun run = runChild(args);
      if (!run.ok) {
        state.SkipWithError("the game did not finish Level_1 in a window");
        return;
      }
      cpu.add(run.cpuMs / kFrames);
      peak = std::max(peak, run.peakRssMb);
      state.SetIterationTime(run.wallMs / 1000);
    }
  }
  state.counters["window_frame_cpu_ms_" + figure] = cpu.median();
  state.counters["window_frame_cpu_ms_" + figure + "_spread"] = cpu.max() - cpu.quantile(0);
  state.counters["window_peak_mb_" + figure] = peak;
}

void BM_WindowFrameCpu720p(benchmark::State& state) {
  frameCpu(state, "1280x720", "720p");
}
BENCHMARK(BM_WindowFrameCpu720p)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_WindowFrameCpu1080p(benchmark::State& state) {
  frameCpu(state, "1920x1080", "1080p");
}
BENCHMARK(BM_WindowFrameCpu1080p)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_WindowFirstFrame(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  const std::vector<std::string> args{gameBinary(), "--window", "1280x720", "--frames",
                                      "1",          "--scenes", scenesDir()};
  Samples wall;
  for (auto _ : state) {
    for (int i = 0; i < pick(5, 2); ++i) {
      const ChildRun run = runChild(args);
      if (!run.ok) {
        state.SkipWithError("the game did not show its first frame");
        return;
      }
      wall.add(run.wallMs);
      state.SetIterationTime(run.wallMs / 1000);
    }
  }
  state.counters["window_first_frame_ms"] = wall.median();
}
BENCHMARK(BM_WindowFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ms::bench

int main(int argc, char** argv) {
  return ms::bench::runMain(argc, argv);
}
