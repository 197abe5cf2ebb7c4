// Fuzz target for the scene file reader: any bytes given as a scene file either load or stop
// with an error naming the file; a scene that loads then plays half a second without a crash.
//
// The input is written as the scene "Fuzz" of a project folder made once per process: the real
// layer table, templates, sprites and clips (linked, not copied) and a scene list of that one
// scene. Every input gets a fresh game, so a crash replays from its input alone.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/registry.h"
#include "platform/game.h"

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
  }
  ~FuzzProject() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  const fs::path& dir() const { return dir_; }
  fs::path scene() const { return dir_ / "Fuzz.json"; }

 private:
  fs::path dir_;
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
  ms::GameConfig config;
  config.scenesDir = p.dir().string();
  ms::Game game(config);
  ms::registerGameBehaviours(game.registry());
  if (const std::string broken = game.loadProject(); !broken.empty()) {
    std::fprintf(stderr, "fuzz_scene: the project itself does not load: %s\n", broken.c_str());
    std::exit(2);
  }
  const std::string error = game.loadSceneNow("Fuzz");
  if (!error.empty()) {
    if (error.rfind(p.scene().string() + ":", 0) != 0) std::abort();  // names the file
    return 0;
  }
  for (int frame = 0; frame < 30; ++frame) {
    game.input().beginFrame();
    game.frame(1.0f / 60.0f);
  }
  return 0;
}
