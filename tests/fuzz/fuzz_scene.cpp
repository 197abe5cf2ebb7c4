// Fuzz target for the scene file reader: any bytes given as a scene file either load or stop
// with an error naming the file; a scene that loads then plays half a second without a crash.
//
// The input is written as the scene "Fuzz" of a project folder made once per process: the real
// layer table, templates, sprites and clips (linked, not copied) and a scene list of that one
// scene. One game reads the project once and then loads every input in turn (each load replaces
// the previous scene, as in play); the store it keeps lives in memory only.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/registry.h"
#include "engine/game.h"
#include "engine/game_host.h"

namespace {

namespace fs = std::filesystem;

/// The project folder of the fuzzed scene, removed when the process ends.
class FuzzProject {
 public:
  FuzzProject() {
    char pattern[] = "/tmp/ms-fuzz-scene-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    dir_ = pattern;
    const fs::path real = fs::path(MS_SOURCE_DIR) / "scenes";
    std::ifstream in(real / "list.json");
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json list = nlohmann::json::parse(ss.str());
    list["scenes"] = {"Fuzz"};
    std::ofstream(dir_ / "list.json") << list.dump();
    for (const char* sub : {"templates", "sprites", "clips"}) {
      if (fs::exists(real / sub)) fs::create_directory_symlink(real / sub, dir_ / sub);
    }
    ms::GameConfig config;
    config.scenesDir = dir_.string();
    game_ = std::make_unique<ms::Game>(config);
    ms::registerGameBehaviours(game_->registry());
    if (const std::string broken = game_->host().loadProject(); !broken.empty()) {
      std::fprintf(stderr, "fuzz_scene: the project itself does not load: %s\n", broken.c_str());
      std::exit(2);
    }
  }
  ~FuzzProject() {
    game_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path scene() const { return dir_ / "Fuzz.json"; }
  /// The game that loads every input (the project is read once: it is the slow part).
  ms::Game& game() const { return *game_; }

 private:
  fs::path dir_;
  std::unique_ptr<ms::Game> game_;
};

const FuzzProject& project() {
  static const FuzzProject p;
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzProject& p = project();
  {
    std::ofstream out(p.scene(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ms::Game& game = p.game();
  const std::string error = game.loadSceneNow("Fuzz");
  if (!error.empty()) {
    if (error.rfind(p.scene().string() + ":", 0) == 0) return 0;
    std::fprintf(stderr, "the error does not name the scene file: %s\n", error.c_str());
    std::abort();
  }
  for (int frame = 0; frame < 30; ++frame) {
    game.input().beginFrame();
    game.frame(1.0f / 60.0f);
  }
  return 0;
}
