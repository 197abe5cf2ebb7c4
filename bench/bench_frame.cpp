// Frame cost at steady state, next to the bare physics of the same world.
//
// Each level: the autopilot plays (no drawing); after a warm-up each frame is timed on its own
// (the autopilot's input is fed outside the timed part). The figures are taken in turn, in
// blocks of kBlock frames: the bodies are copied out, kBlock game frames are timed, then the copy
// is rebuilt in a plain Box2D world and kBlock bare steps are timed. Each block gives one ratio
// of the two means (same bodies, same second of the machine; not of the medians: most bare steps
// of a fresh copy cost far less than its few expensive ones); the ratio is the
// median of the blocks and its spread the distance between their quartiles. The plain ratio of
// all frames over all bare steps is reported beside it. The engine's PhysicsWorld is stepped on the
// same copies afterwards.
//
// Peer workload: scenes/Peer_Workload.json, 3660 frames at 60 Hz, one physics step each, frames
// 61 to 3660 timed. A frame that chains a block is one in which a new block appears; its
// bodies are made at the start of the next frame, which is reported too.

#include "app/autopilot.h"
#include "bench_common.h"
#include "physics_snapshot.h"

namespace ms::bench {
namespace {

constexpr int kSnapshotEvery = 600;  // a multiple of kBlock
constexpr int kBlock = 60;
constexpr int kStepsPerBuild = 60;

/// Frame cost of one level. Level 1 reports its figures under their plain names; every other
/// level adds its suffix ("_level5") to each name.
void levelFrame(benchmark::State& state, const char* scene, const std::string& suffix) {
  Session s;
  if (!s.load(scene)) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  Autopilot pilot;
  auto feed = [&] {
    s.game.input().beginFrame();
    pilot.apply(s.game);
  };
  for (int i = 0; i < pick(600, 300); ++i) {
    feed();
    s.game.frame(static_cast<float>(Session::kDt));
  }
  const std::size_t loadsBefore = s.game.scenesLoaded().size();
  Samples frames, bare, ratios, block;
  std::vector<Snapshot> snapshots;
  Snapshot blockStart;
  std::size_t maxObjects = 0;
  long k = 0;
  for (auto _ : state) {
    if (k % kBlock == 0) blockStart = takeSnapshot(s.game);
    feed();
    const auto start = Clock::now();
    s.game.frame(static_cast<float>(Session::kDt));
    const double us = microsSince(start);
    state.SetIterationTime(us * 1e-6);
    frames.add(us);
    block.add(us);
    maxObjects = std::max(maxObjects, s.game.objectCount());
    if (k % kSnapshotEvery == 0) snapshots.push_back(blockStart);
    if (++k % kBlock == 0) {
      const Samples steps = timeSteps<BareWorld>({blockStart}, 1, kBlock);
      bare.add(steps);
      if (steps.mean() > 0) ratios.add(block.mean() / steps.mean());
      block = Samples();
    }
  }
  const Samples engine = timeSteps<EngineWorld>(snapshots, pick(10, 3), kStepsPerBuild);
  const std::string level = suffix.empty() ? "level1" : suffix.substr(1);
  state.counters["frame_cost_us" + suffix] = frames.mean();
  state.counters["frame_cost_us_median" + suffix] = frames.median();
  state.counters["frame_cost_us_p99" + suffix] = frames.quantile(0.99);
  state.counters["box2d_step_us" + suffix] = bare.mean();
  state.counters["box2d_step_us_median" + suffix] = bare.median();
  state.counters["physicsworld_step_us" + suffix] = engine.mean();
  state.counters["frame_cost_ratio" + suffix] = ratios.median();
  state.counters["frame_cost_ratio_spread" + suffix] =
      ratios.quantile(0.75) - ratios.quantile(0.25);
  // The plain ratio of the means, blocks that chain or clean up at full weight.
  state.counters["frame_cost_ratio_of_means" + suffix] =
      bare.mean() > 0 ? frames.mean() / bare.mean() : 0;
  state.counters["frame_cost_ratio_blocks" + suffix] = static_cast<double>(ratios.size());
  state.counters[level + "_objects_max"] = static_cast<double>(maxObjects);
  state.counters[level + "_shapes"] = snapshots.empty() ? 0 : snapshots.back().shapeCount();
  state.counters[level + "_scene_loads"] =
      static_cast<double>(s.game.scenesLoaded().size() - loadsBefore);
}

void BM_Level1Frame(benchmark::State& state) {
  levelFrame(state, "Level_1", "");
}
BENCHMARK(BM_Level1Frame)
    ->UseManualTime()
    ->Iterations(pick(18000, 1200))
    ->Unit(benchmark::kMicrosecond);

// The double-jump levels: the world of watches, the city of mechanisms, the factory.
void BM_Level2Frame(benchmark::State& state) {
  levelFrame(state, "Level_2", "_level2");
}
BENCHMARK(BM_Level2Frame)
    ->UseManualTime()
    ->Iterations(pick(18000, 1200))
    ->Unit(benchmark::kMicrosecond);

void BM_Level3Frame(benchmark::State& state) {
  levelFrame(state, "Level_3", "_level3");
}
BENCHMARK(BM_Level3Frame)
    ->UseManualTime()
    ->Iterations(pick(18000, 1200))
    ->Unit(benchmark::kMicrosecond);

void BM_Level4Frame(benchmark::State& state) {
  levelFrame(state, "Level_4", "_level4");
}
BENCHMARK(BM_Level4Frame)
    ->UseManualTime()
    ->Iterations(pick(18000, 1200))
    ->Unit(benchmark::kMicrosecond);

// The flying levels: the jet runner in the ocean, the tilting flyer over the dump.
void BM_Level5Frame(benchmark::State& state) {
  levelFrame(state, "Level_5", "_level5");
}
BENCHMARK(BM_Level5Frame)
    ->UseManualTime()
    ->Iterations(pick(18000, 1200))
    ->Unit(benchmark::kMicrosecond);

void BM_Level6Frame(benchmark::State& state) {
  levelFrame(state, "Level_6", "_level6");
}
BENCHMARK(BM_Level6Frame)
    ->UseManualTime()
    ->Iterations(pick(18000, 1200))
    ->Unit(benchmark::kMicrosecond);

// The bonus level: a hand-laid track of about 33 s with no chaining or clean-up, so all of it
// stands in the scene from the start; timed frames end well before the exit.
void BM_BonusFrame(benchmark::State& state) {
  levelFrame(state, "BonusPortalLevel_1", "_bonus");
}
BENCHMARK(BM_BonusFrame)
    ->UseManualTime()
    ->Iterations(pick(1200, 600))
    ->Unit(benchmark::kMicrosecond);

/// One run of the peer workload with every frame's time and what happened in it.
struct PeerRun {
  Samples all, chaining, afterChaining, removing;
  std::vector<Snapshot> snapshots;
  double x = 0;  ///< where the runner ended
  std::size_t maxObjects = 0;
  std::string error;
};

PeerRun runPeerWorkload(bool snapshots) {
  constexpr int kFrames = 3660;
  constexpr int kWarmUp = 60;
  PeerRun run;
  Session s;
  if (!s.load("Peer_Workload")) {
    run.error = s.error;
    return run;
  }
  bool chainedLast = false;
  for (int frame = 1; frame <= kFrames; ++frame) {
    const std::uint64_t newest = s.game.roots().empty() ? 0 : s.game.roots().back()->id();
    const std::size_t before = s.game.objectCount();
    s.game.input().beginFrame();
    const auto start = Clock::now();
    s.game.frame(static_cast<float>(Session::kDt));
    const double us = microsSince(start);
    const bool chained = !s.game.roots().empty() && s.game.roots().back()->id() != newest;
    const bool removed = s.game.objectCount() < before;
    if (frame > kWarmUp) {
      run.all.add(us);
      if (chained) run.chaining.add(us);
      if (chainedLast) run.afterChaining.add(us);
      if (removed && !chained) run.removing.add(us);
    }
    chainedLast = chained;
    run.maxObjects = std::max(run.maxObjects, s.game.objectCount());
    if (snapshots && frame % kSnapshotEvery == 0) run.snapshots.push_back(takeSnapshot(s.game));
  }
  if (const GameObject* runner = s.game.find("timen")) run.x = runner->position().x;
  return run;
}

void BM_PeerWorkload(benchmark::State& state) {
  PeerRun total;
  bool first = true;
  for (auto _ : state) {
    PeerRun run = runPeerWorkload(first);
    if (!run.error.empty()) {
      state.SkipWithError(run.error.c_str());
      return;
    }
    state.SetIterationTime(run.all.sum() * 1e-6);
    total.all.add(run.all);
    total.chaining.add(run.chaining);
    total.afterChaining.add(run.afterChaining);
    total.removing.add(run.removing);
    if (first) {
      total.snapshots = std::move(run.snapshots);
      total.x = run.x;
      total.maxObjects = run.maxObjects;
    }
    first = false;
  }
  const Samples bare = timeSteps<BareWorld>(total.snapshots, pick(20, 5), kStepsPerBuild);
  const Samples engine = timeSteps<EngineWorld>(total.snapshots, pick(20, 5), kStepsPerBuild);
  state.counters["peer_frame_us_mean"] = total.all.mean();
  state.counters["peer_frame_us_median"] = total.all.median();
  state.counters["peer_frame_us_p99"] = total.all.quantile(0.99);
  state.counters["peer_chain_frame_us"] = total.chaining.mean();
  state.counters["peer_chain_next_frame_us"] = total.afterChaining.mean();
  state.counters["peer_remove_frame_us"] = total.removing.mean();
  state.counters["peer_box2d_step_us"] = bare.mean();
  state.counters["peer_box2d_step_us_median"] = bare.median();
  state.counters["peer_physicsworld_step_us"] = engine.mean();
  state.counters["peer_chains_per_run"] =
      static_cast<double>(total.chaining.size()) / static_cast<double>(state.iterations());
  state.counters["peer_objects_max"] = static_cast<double>(total.maxObjects);
  state.counters["peer_runner_end_x"] = total.x;
}
BENCHMARK(BM_PeerWorkload)->UseManualTime()->Iterations(pick(50, 5))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ms::bench

int main(int argc, char** argv) {
  return ms::bench::runMain(argc, argv);
}
