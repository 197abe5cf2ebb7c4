// Loading and cloning: the project files, the scene "Level_1", the time from launch to the
// first frame, and the clone of one block template with its contents.
//
// first_frame_ms spawns the game binary (`--headless --scene Level_1 --frames 1`) and takes
// the wall time from the spawn to its exit: process start, dynamic linking, project, sprite
// and clip libraries, scene load, the first frame and the exit. first_frame_inproc_ms is the
// game's part alone: Game construction, behaviour registration, loadProject, loadSceneNow and
// the first frame; presentation_load_ms is the sprite and clip libraries the binary loads too.

#include "app/presentation.h"
#include "bench_common.h"

namespace ms::bench {
namespace {

void BM_ProjectLoad(benchmark::State& state) {
  Samples ms;
  for (auto _ : state) {
    const auto start = Clock::now();
    Session s;
    const double us = microsSince(start);
    if (!s.error.empty()) {
      state.SkipWithError(s.error.c_str());
      return;
    }
    state.SetIterationTime(us * 1e-6);
    ms.add(us / 1000);
  }
  state.counters["project_load_ms"] = ms.median();
}
BENCHMARK(BM_ProjectLoad)->UseManualTime()->Iterations(pick(50, 10))->Unit(benchmark::kMillisecond);

/// Scene load time of one level; levels other than Level_1 add their suffix to each name.
void sceneLoad(benchmark::State& state, const char* scene, const std::string& suffix) {
  Session s;
  if (!s.load(scene)) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  Samples ms;
  std::size_t objects = 0;
  for (auto _ : state) {
    // A tiny scene in between, so that the timed load has almost nothing to take down.
    if (std::string error = s.game.loadSceneNow("Test_Physics"); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    const auto start = Clock::now();
    const std::string error = s.game.loadSceneNow(scene);
    const double us = microsSince(start);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(us * 1e-6);
    ms.add(us / 1000);
    objects = s.game.objectCount();
  }
  const std::string level = suffix.empty() ? "level1" : suffix.substr(1);
  state.counters["scene_load_ms" + suffix] = ms.median();
  state.counters["scene_load_ms_mean" + suffix] = ms.mean();
  state.counters[level + "_objects_loaded"] = static_cast<double>(objects);
}

void BM_SceneLoad(benchmark::State& state) {
  sceneLoad(state, "Level_1", "");
}
BENCHMARK(BM_SceneLoad)->UseManualTime()->Iterations(pick(200, 40))->Unit(benchmark::kMillisecond);

void BM_SceneLoadLevel2(benchmark::State& state) {
  sceneLoad(state, "Level_2", "_level2");
}
BENCHMARK(BM_SceneLoadLevel2)
    ->UseManualTime()
    ->Iterations(pick(200, 40))
    ->Unit(benchmark::kMillisecond);

void BM_SceneLoadLevel3(benchmark::State& state) {
  sceneLoad(state, "Level_3", "_level3");
}
BENCHMARK(BM_SceneLoadLevel3)
    ->UseManualTime()
    ->Iterations(pick(200, 40))
    ->Unit(benchmark::kMillisecond);

void BM_SceneLoadLevel4(benchmark::State& state) {
  sceneLoad(state, "Level_4", "_level4");
}
BENCHMARK(BM_SceneLoadLevel4)
    ->UseManualTime()
    ->Iterations(pick(200, 40))
    ->Unit(benchmark::kMillisecond);

void BM_SceneLoadLevel5(benchmark::State& state) {
  sceneLoad(state, "Level_5", "_level5");
}
BENCHMARK(BM_SceneLoadLevel5)
    ->UseManualTime()
    ->Iterations(pick(200, 40))
    ->Unit(benchmark::kMillisecond);

void BM_SceneLoadLevel6(benchmark::State& state) {
  sceneLoad(state, "Level_6", "_level6");
}
BENCHMARK(BM_SceneLoadLevel6)
    ->UseManualTime()
    ->Iterations(pick(200, 40))
    ->Unit(benchmark::kMillisecond);

// Each menu screen loaded from the logo (the menu music object survives between them).
void BM_MenuSceneLoad(benchmark::State& state) {
  static const char* const kMenus[] = {"Logo", "MainMenu", "Levels", "Options"};
  const char* name = kMenus[state.range(0)];
  Session s;
  if (!s.load("Logo")) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  Samples ms;
  for (auto _ : state) {
    if (std::string error = s.game.loadSceneNow("Test_Physics"); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    const auto start = Clock::now();
    const std::string error = s.game.loadSceneNow(name);
    const double us = microsSince(start);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(us * 1e-6);
    ms.add(us / 1000);
  }
  state.counters[std::string("menu_load_ms_") + name] = ms.median();
}
BENCHMARK(BM_MenuSceneLoad)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Iterations(pick(100, 20))
    ->Unit(benchmark::kMillisecond);

void BM_FirstFrameInProcess(benchmark::State& state) {
  Samples ms;
  for (auto _ : state) {
    const auto start = Clock::now();
    Session s;
    if (!s.load("Level_1")) {
      state.SkipWithError(s.error.c_str());
      return;
    }
    s.frame();
    const double us = microsSince(start);
    state.SetIterationTime(us * 1e-6);
    ms.add(us / 1000);
  }
  state.counters["first_frame_inproc_ms"] = ms.median();
}
BENCHMARK(BM_FirstFrameInProcess)
    ->UseManualTime()
    ->Iterations(pick(50, 10))
    ->Unit(benchmark::kMillisecond);

void BM_PresentationLoad(benchmark::State& state) {
  Samples ms;
  for (auto _ : state) {
    const auto start = Clock::now();
    Presentation presentation;
    const std::string error = presentation.load(scenesDir(), true);
    const double us = microsSince(start);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(us * 1e-6);
    ms.add(us / 1000);
  }
  state.counters["presentation_load_ms"] = ms.median();
}
BENCHMARK(BM_PresentationLoad)
    ->UseManualTime()
    ->Iterations(pick(20, 5))
    ->Unit(benchmark::kMillisecond);

void BM_FirstFrameSpawn(benchmark::State& state) {
  const std::vector<std::string> args{gameBinary(), "--headless", "--scene",  "Level_1",
                                      "--frames",   "1",          "--scenes", scenesDir()};
  Samples ms;
  for (auto _ : state) {
    const ChildRun run = runChild(args);
    if (!run.ok) {
      state.SkipWithError(("the game did not run: " + args[0]).c_str());
      return;
    }
    state.SetIterationTime(run.wallMs / 1000);
    ms.add(run.wallMs);
  }
  state.counters["first_frame_ms"] = ms.median();
}
BENCHMARK(BM_FirstFrameSpawn)
    ->UseManualTime()
    ->Iterations(pick(30, 8))
    ->Unit(benchmark::kMillisecond);

/// Clones a template into a loaded scene, then makes its bodies; both parts are timed apart.
/// The clone is removed again (untimed) by a frame of no time.
void cloneTemplate(benchmark::State& state, const char* scene, const char* templateName,
                   const char* figure) {
  Session s;
  if (!s.load(scene)) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  s.frame();
  const TemplateRef block = s.game.findTemplate(templateName);
  if (!block) {
    state.SkipWithError((std::string("no template ") + templateName).c_str());
    return;
  }
  Samples clone, bodies;
  std::size_t objects = 0;
  for (auto _ : state) {
    const std::size_t before = s.game.objectCount();
    auto start = Clock::now();
    GameObject* copy = s.game.instantiate(block);
    const double cloneUs = microsSince(start);
    copy->setPosition({1000, 1000, 0});  // away from everything of the scene
    start = Clock::now();
    s.game.syncPhysics();
    const double bodiesUs = microsSince(start);
    objects = s.game.objectCount() - before;
    state.SetIterationTime((cloneUs + bodiesUs) * 1e-6);
    clone.add(cloneUs);
    bodies.add(bodiesUs);
    s.game.destroy(copy);
    s.game.input().beginFrame();
    s.game.frame(0);
  }
  const std::string name = figure;
  state.counters[name + "_us"] = clone.median();
  state.counters[name + "_bodies_us"] = bodies.median();
  state.counters[name + "_objects"] = static_cast<double>(objects);
}

void BM_ClonePeerBlock(benchmark::State& state) {
  cloneTemplate(state, "Peer_Workload", "PeerBlock", "clone_block");
}
BENCHMARK(BM_ClonePeerBlock)
    ->UseManualTime()
    ->Iterations(pick(2000, 300))
    ->Unit(benchmark::kMicrosecond);

void BM_CloneLevel1Block(benchmark::State& state) {
  cloneTemplate(state, "Level_1", "Tile_Light_1", "clone_level1_block");
}
BENCHMARK(BM_CloneLevel1Block)
    ->UseManualTime()
    ->Iterations(pick(2000, 300))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ms::bench

int main(int argc, char** argv) {
  return ms::bench::runMain(argc, argv);
}
