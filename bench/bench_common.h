#pragma once
// What the benchmark programs share: a game set up as the harness sets it up, per-frame samples
// and a reporter that ends every program with one "NAME: VALUE UNIT" line per figure, which
// scripts/bench collects. MS_BENCH_QUICK=1 asks every program for a short run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "app/registry.h"
#include "engine/game.h"
#include "engine/game_host.h"

namespace ms::bench {

/// True when MS_BENCH_QUICK is set to anything but "0".
inline bool quick() {
  const char* q = std::getenv("MS_BENCH_QUICK");
  return q && *q && std::string(q) != "0";
}

/// n in a full run, q in a quick one.
inline int pick(int n, int q) {
  return quick() ? q : n;
}

inline std::string scenesDir() {
  return std::string(MS_SOURCE_DIR) + "/scenes";
}

/// The game binary, built next to the benchmark programs.
inline std::string gameBinary() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path() / "mainspring").string();
}

using Clock = std::chrono::steady_clock;

inline double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

/// A headless game as the harness makes it: every behaviour registered, the project loaded.
class Session {
 public:
  explicit Session(std::uint64_t seed = 1) : game(config(seed)) {
    registerGameBehaviours(game.registry());
    error = game.host().loadProject();
  }
  /// Loads a scene at once; false (with error set) when it cannot.
  bool load(const std::string& scene) {
    if (error.empty()) error = game.loadSceneNow(scene);
    return error.empty();
  }
  /// One headless frame at 1/60 s.
  void frame() {
    game.input().beginFrame();
    game.frame(static_cast<float>(kDt));
  }

  static constexpr double kDt = 1.0 / 60.0;
  Game game;
  std::string error;

 private:
  static GameConfig config(std::uint64_t seed) {
    GameConfig c;
    c.scenesDir = scenesDir();
    c.seed = seed;
    return c;
  }
};

/// Time samples in microseconds.
class Samples {
 public:
  void add(double us) { values_.push_back(us); }
  void add(const Samples& other) {
    values_.insert(values_.end(), other.values_.begin(), other.values_.end());
  }
  std::size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  double sum() const { return std::accumulate(values_.begin(), values_.end(), 0.0); }
  double mean() const { return empty() ? 0 : sum() / static_cast<double>(size()); }
  /// The q quantile (0.5: the median).
  double quantile(double q) const {
    if (empty()) return 0;
    std::vector<double> sorted = values_;
    std::sort(sorted.begin(), sorted.end());
    const auto i = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
  }
  double median() const { return quantile(0.5); }
  double max() const { return empty() ? 0 : *std::max_element(values_.begin(), values_.end()); }

 private:
  std::vector<double> values_;
};

/// Runs a program to its end; returns its wall time in ms, its peak resident memory in MB, its
/// CPU time (user and system) in ms and whether it exited with status 0. Output goes to
/// /dev/null.
struct ChildRun {
  double wallMs = 0;
  double peakRssMb = 0;
  double cpuMs = 0;  ///< user and system time of the child
  bool ok = false;
};
inline ChildRun runChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  ChildRun run;
  pid_t pid = 0;
  const auto start = Clock::now();
  const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.wallMs = microsSince(start) / 1000.0;
  run.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
  };
  run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

/// The console reporter, plus every user counter of every run kept as a figure and printed
/// at the end as "NAME: VALUE UNIT".
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      for (const auto& [name, counter] : run.counters) figures_[name] = counter.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::ostream& out = GetOutputStream();
    out << "\n";
    for (const auto& [name, value] : figures_) {
      char line[256];
      std::snprintf(line, sizeof line, "%s: %.4g %s\n", name.c_str(), value, unitOf(name));
      out << line;
    }
    out.flush();
  }

 private:
  // The unit is the last unit word of the name: frame_cost_us_median is in us.
  static const char* unitOf(const std::string& name) {
    static const std::map<std::string, const char*> units{
        {"us", "us"},   {"ms", "ms"},     {"mb", "MB"},    {"ratio", "x"},
        {"x", "units"}, {"seconds", "s"}, {"lufs", "LUFS"}};
    const char* unit = "count";
    std::size_t start = 0;
    while (start <= name.size()) {
      const std::size_t end = std::min(name.find('_', start), name.size());
      if (auto it = units.find(name.substr(start, end - start)); it != units.end()) {
        unit = it->second;
      }
      start = end + 1;
    }
    return unit;
  }
  std::map<std::string, double> figures_;
};

/// The main of every benchmark program here.
inline int runMain(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace ms::bench
