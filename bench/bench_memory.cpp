// Peak memory of long runs: the game binary runs in a child process and its peak resident set
// (getrusage ru_maxrss of the child) is read when it exits. A short run of the same scene next
// to it shows whether memory grows with the length of the run. Headless runs go as fast as the
// machine allows; a window runs in real time at the display's rate (it needs a display:
// scripts/bench provides a virtual one when there is none).

#include "bench_common.h"

namespace ms::bench {
namespace {

void peakRss(benchmark::State& state, const char* scene, bool autoplay, int longSeconds,
             const std::string& figure, bool window = false) {
  if (window && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display to open the window on");
    return;
  }
  auto args = [&](int seconds) {
    std::vector<std::string> a{
        gameBinary(), "--scene",  scene, "--seconds", std::to_string(seconds),
        "--scenes",   scenesDir()};
    if (window) {
      a.insert(a.end(), {"--window", "1280x720"});
    } else {
      a.push_back("--headless");
    }
    if (autoplay) a.push_back("--autoplay");
    return a;
  };
  ChildRun shortRun, longRun;
  for (auto _ : state) {
    shortRun = runChild(args(10));
    longRun = runChild(args(longSeconds));
    if (!shortRun.ok || !longRun.ok) {
      state.SkipWithError((std::string("the game did not finish ") + scene).c_str());
      return;
    }
    state.SetIterationTime(longRun.wallMs / 1000);
  }
  state.counters[figure + "_mb"] = longRun.peakRssMb;
  state.counters[figure + "_10s_mb"] = shortRun.peakRssMb;
  state.counters[figure + "_run_seconds"] = longSeconds;
}

void BM_PeakRssLevel1(benchmark::State& state) {
  peakRss(state, "Level_1", true, pick(3600, 600), "peak_rss");
}
BENCHMARK(BM_PeakRssLevel1)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The same autoplay after 10 minutes and after 4 hours of game time side by side (seed 1430):
// memory that grows with play shows as a gap between the two. Headless, about half a minute.
void BM_PeakRssLevel1TenMinutesFourHours(benchmark::State& state) {
  auto args = [](int seconds) {
    return std::vector<std::string>{gameBinary(), "--scene",    "Level_1",
                                    "--headless", "--autoplay", "--seed",
                                    "1430",       "--seconds",  std::to_string(seconds),
                                    "--scenes",   scenesDir()};
  };
  ChildRun tenMinutes, fourHours;
  for (auto _ : state) {
    tenMinutes = runChild(args(600));
    fourHours = runChild(args(pick(14400, 1200)));
    if (!tenMinutes.ok || !fourHours.ok) {
      state.SkipWithError("the game did not finish Level_1");
      return;
    }
    state.SetIterationTime((tenMinutes.wallMs + fourHours.wallMs) / 1000);
  }
  state.counters["peak_rss_mb_10min"] = tenMinutes.peakRssMb;
  state.counters["peak_rss_mb_4h"] = fourHours.peakRssMb;
  state.counters["peak_rss_mb_4h_run_seconds"] = pick(14400, 1200);
}
BENCHMARK(BM_PeakRssLevel1TenMinutesFourHours)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Real time: 5 minutes (20 s quick), next to a 10 s run.
void BM_WindowPeakRssLevel1(benchmark::State& state) {
  peakRss(state, "Level_1", true, pick(300, 20), "window_peak_rss", true);
}
BENCHMARK(BM_WindowPeakRssLevel1)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_PeakRssPeerWorkload(benchmark::State& state) {
  peakRss(state, "Peer_Workload", false, pick(3600, 600), "peer_peak_rss");
}
BENCHMARK(BM_PeakRssPeerWorkload)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace ms::bench

int main(int argc, char** argv) {
  return ms::bench::runMain(argc, argv);
}
