#include "app/harness.h"

#include <SDL.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "app/autopilot.h"
#include "app/dump.h"
#include "app/input_script.h"
#include "app/presentation.h"
#include "app/recording.h"
#include "app/registry.h"
#include "platform/game.h"

namespace ms {

namespace {

bool parseSeconds(const std::string& text, double& out) {
  // Accepts a decimal number or a fraction such as 1/120.
  const auto slash = text.find('/');
  try {
    std::size_t used = 0;
    if (slash == std::string::npos) {
      out = std::stod(text, &used);
      return used == text.size() && std::isfinite(out) && out > 0;
    }
    const double a = std::stod(text.substr(0, slash), &used);
    if (used != slash) return false;
    const std::string rest = text.substr(slash + 1);
    const double b = std::stod(rest, &used);
    if (used != rest.size() || b == 0) return false;
    out = a / b;
    return std::isfinite(out) && out > 0;
  } catch (const std::exception&) {
    return false;
  }
}

std::string defaultScenesDir() {
  namespace fs = std::filesystem;
  if (fs::exists("scenes/list.json")) return "scenes";
#ifdef MS_SOURCE_DIR
  if (fs::exists(fs::path(MS_SOURCE_DIR) / "scenes/list.json")) {
    return (fs::path(MS_SOURCE_DIR) / "scenes").string();
  }
#endif
  return "scenes";
}

std::string userDataDir() {
  char* path = SDL_GetPrefPath("Mainspring", "Mainspring");
  if (!path) return {};
  std::string dir = path;
  SDL_free(path);
  return dir;
}

bool readText(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

bool applyPref(Game& game, const std::string& kv, std::string& error) {
  const auto eq = kv.find('=');
  if (eq == std::string::npos || eq == 0) {
    error = "--pref " + kv + ": expected KEY=VALUE";
    return false;
  }
  const std::string key = kv.substr(0, eq);
  const std::string value = kv.substr(eq + 1);
  try {
    std::size_t used = 0;
    if (value.find('.') != std::string::npos) {
      const float f = std::stof(value, &used);
      if (used != value.size() || !std::isfinite(f)) throw std::invalid_argument(value);
      game.prefs().setFloat(key, f);
    } else {
      const long long n = std::stoll(value, &used);
      if (used != value.size() || n < INT32_MIN || n > INT32_MAX)
        throw std::invalid_argument(value);
      game.prefs().setInt(key, static_cast<int>(n));
    }
  } catch (const std::exception&) {
    error = "--pref " + kv + ": the value must be an integer or a decimal number";
    return false;
  }
  return true;
}

bool parseSet(const std::string& text, FieldOverride& out, std::string& error) {
  const auto eq = text.find('=');
  const std::string left = eq == std::string::npos ? "" : text.substr(0, eq);
  const auto lastDot = left.rfind('.');
  const auto midDot = lastDot == std::string::npos || lastDot == 0 ? std::string::npos
                                                                   : left.rfind('.', lastDot - 1);
  if (eq == std::string::npos || midDot == std::string::npos || midDot == 0) {
    error = "--set " + text + ": expected OBJECT.BEHAVIOUR.FIELD=VALUE";
    return false;
  }
  out.object = left.substr(0, midDot);
  out.component = left.substr(midDot + 1, lastDot - midDot - 1);
  out.field = left.substr(lastDot + 1);
  out.value = text.substr(eq + 1);
  return true;
}

RendererChoice rendererChoice(const std::string& name) {
  if (name == "gpu") return RendererChoice::Gpu;
  if (name == "software") return RendererChoice::Software;
  return RendererChoice::Auto;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& o, std::string& error, bool& helpShown) {
  CLI::App app{"Mainspring: a clockwork runner. Without --headless it opens the game's window."};
  std::string dt;
  std::string seconds;
  app.add_option("--scene", o.scene, "first scene (default: the first of the scene list)");
  app.add_flag("--headless", o.headless, "no window and no audio device; fixed frame time");
  app.add_option("--dt", dt, "headless frame time in seconds, e.g. 0.0166 or 1/120 (default 1/60)");
  auto* frames = app.add_option("--frames", o.frames, "number of frames to run");
  app.add_option("--seconds", seconds, "seconds to run: round(S / dt) frames")->excludes(frames);
  app.add_option("--seed", o.seed, "seed of the random source");
  app.add_option("--prefs", o.prefsFile, "preferences store file");
  app.add_option("--pref", o.prefs, "KEY=VALUE written into the store before the first scene");
  app.add_option("--services", o.servicesFile, "game-services file of the local client");
  app.add_option("--input", o.inputFile, "input script (headless)");
  app.add_flag("--autoplay", o.autoplay, "let the autopilot play");
  app.add_option("--record", o.recordFile, "record the run's input into FILE");
  app.add_option("--replay", o.replayFile, "replay a recorded run");
  app.add_option("--set", o.sets, "OBJECT.BEHAVIOUR.FIELD=VALUE after the scene is created");
  app.add_option("--dump", o.dumpFile, "write the JSON state at exit");
  app.add_option("--screenshot", o.screenshotFile, "write a PNG of the last frame");
  app.add_option("--window", o.window, "window size WxH");
  app.add_flag("--fullscreen", o.fullscreen, "start in fullscreen");
  app.add_option("--renderer", o.renderer,
                 "auto (the GPU's when there is one), gpu or software (SDL's own)")
      ->check(CLI::IsMember({"auto", "gpu", "software"}));
  app.add_option("--scenes", o.scenesDir, "folder of the scene files");
  app.add_flag("--verbose", o.verbose, "echo the diagnostic log");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    std::cout << app.help();
    helpShown = true;
    return true;
  } catch (const CLI::ParseError& e) {
    error = e.what();
    return false;
  }
  if (!dt.empty() && !parseSeconds(dt, o.dt)) {
    error = "--dt " + dt + ": expected a positive number of seconds";
    return false;
  }
  if (!seconds.empty()) {
    double s = 0;
    if (!parseSeconds(seconds, s)) {
      error = "--seconds " + seconds + ": expected a positive number";
      return false;
    }
    o.seconds = s;
  }
  if (o.frames && *o.frames < 0) {
    error = "--frames must not be negative";
    return false;
  }
  return true;
}

int run(const Options& o) {
  namespace fs = std::filesystem;
  GameConfig config;
  config.scenesDir = o.scenesDir.empty() ? defaultScenesDir() : o.scenesDir;
  config.seed =
      o.seed ? *o.seed
             : (o.headless ? 1
                           : static_cast<std::uint64_t>(
                                 std::chrono::steady_clock::now().time_since_epoch().count()));
  if (!o.prefsFile.empty()) {
    config.prefsPath = o.prefsFile;
  } else if (!o.headless) {
    const std::string dir = userDataDir();
    if (!dir.empty()) config.prefsPath = dir + "prefs.json";
  }
  if (!o.servicesFile.empty()) {
    config.servicesPath = o.servicesFile;
  } else if (!config.prefsPath.empty()) {
    config.servicesPath = (fs::path(config.prefsPath).parent_path() / "services.json").string();
  }

  Recording replay;
  if (!o.replayFile.empty()) {
    std::string error;
    if (!replay.load(o.replayFile, error)) {
      std::cerr << "mainspring: " << error << "\n";
      return 2;
    }
    config.seed = replay.seed;
    if (o.prefsFile.empty()) config.prefsPath.clear();  // a replay never writes the player's store
  }
  int windowW = 1280;
  int windowH = 720;
  if (!o.window.empty()) {
    char x = 0;
    std::istringstream in(o.window);
    if (!(in >> windowW >> x >> windowH) || x != 'x' || windowW < 160 || windowH < 90 ||
        windowW > 16384 || windowH > 16384) {
      std::cerr << "mainspring: --window " << o.window << ": expected WxH, e.g. 1280x720\n";
      return 2;
    }
  }

  Game game(config);
  game.log().echo = o.verbose || !o.headless;
  registerGameBehaviours(game.registry());
  if (std::string error = game.loadProject(); !error.empty()) {
    std::cerr << "mainspring: " << error << "\n";
    return 2;
  }
  Presentation presentation;
  if (std::string error =
          presentation.load(config.scenesDir, !o.headless || !o.screenshotFile.empty());
      !error.empty()) {
    std::cerr << "mainspring: " << error << "\n";
    return 2;
  }
  if (std::string error =
          o.headless ? presentation.openHeadless(game, !o.screenshotFile.empty(), windowW, windowH)
                     : presentation.openWindow(game, windowW, windowH, o.fullscreen,
                                               rendererChoice(o.renderer));
      !error.empty()) {
    std::cerr << "mainspring: " << error << "\n";
    return 2;
  }
  if (std::string line = game.prefs().load(); !line.empty()) game.log().write(line);
  if (LocalServicesClient* local = game.localServices(); local && !local->loadNote().empty()) {
    game.log().write(local->loadNote());
  }
  if (!o.replayFile.empty()) {
    // The store as it was when the run was recorded.
    std::map<std::string, PreferencesStore::Value, std::less<>> values;
    if (!replay.prefs.empty() && !PreferencesStore::parse(replay.prefs, values)) {
      std::cerr << "mainspring: " << o.replayFile << ": the recorded store cannot be read\n";
      return 2;
    }
    game.prefs().replaceAll(std::move(values));
    game.overrides = replay.sets;
  }
  for (const std::string& kv : o.prefs) {
    std::string error;
    if (!applyPref(game, kv, error)) {
      std::cerr << "mainspring: " << error << "\n";
      return 2;
    }
  }
  for (const std::string& s : o.sets) {
    FieldOverride override;
    std::string error;
    if (!parseSet(s, override, error)) {
      std::cerr << "mainspring: " << error << "\n";
      return 2;
    }
    game.overrides.push_back(override);
  }
  std::vector<ScriptAction> actions;
  if (!o.inputFile.empty()) {
    std::string text;
    std::string error;
    if (!readText(o.inputFile, text)) {
      std::cerr << "mainspring: " << o.inputFile << ": cannot be read\n";
      return 2;
    }
    if (!parseInputScript(text, o.inputFile, actions, error)) {
      std::cerr << "mainspring: " << error << "\n";
      return 2;
    }
  }
  const std::string first = !o.replayFile.empty()      ? replay.scene
                            : !o.scene.empty()         ? o.scene
                            : game.sceneList().empty() ? std::string()
                                                       : game.sceneList().front();
  Recording record;
  if (!o.recordFile.empty()) {
    record.seed = config.seed;
    record.scene = first;
    record.prefs = game.prefs().serialize();
    record.sets = game.overrides;
  }
  if (std::string error = game.loadSceneNow(first); !error.empty()) {
    std::cerr << "mainspring: " << error << "\n";
    return 2;
  }

  const double dt = o.dt;
  const long frames = !o.replayFile.empty() ? static_cast<long>(replay.frames.size())
                      : o.frames            ? *o.frames
                      : o.seconds           ? std::lround(*o.seconds / dt)
                      : o.headless          ? std::lround(10.0 / dt)
                                            : -1;  // a window runs until it is closed
  ScriptPlayer script(std::move(actions));
  Autopilot pilot;
  Window* window = presentation.window();
  for (long k = 1; frames < 0 || k <= frames; ++k) {
    game.input().beginFrame();
    float frameDt = static_cast<float>(dt);
    if (window) {
      if (!window->pumpEvents(game)) break;
      if (window->suspended()) {
        --k;
        continue;
      }
      frameDt = window->frameSeconds();
    }
    if (!o.replayFile.empty()) {
      replay.replay(static_cast<std::size_t>(k - 1), game.input());
      frameDt = replay.frames[static_cast<std::size_t>(k - 1)].dt;
    } else {
      if (!script.apply(game, game.time().unscaledTime())) break;
      if (o.autoplay) pilot.apply(game);
    }
    if (!o.recordFile.empty()) record.capture(game.input(), frameDt);
    game.frame(frameDt);
    if (window) window->present();
    if (game.quitRequested()) break;
  }
  if (!o.recordFile.empty()) {
    std::string error;
    if (!record.save(o.recordFile, error)) {
      std::cerr << "mainspring: " << error << "\n";
      return 2;
    }
  }

  if (!o.dumpFile.empty()) {
    std::ofstream out(o.dumpFile, std::ios::binary);
    out << dumpGame(game).dump(1) << "\n";
    if (!out) {
      std::cerr << "mainspring: " << o.dumpFile << ": cannot be written\n";
      return 2;
    }
  }
  if (!o.screenshotFile.empty()) {
    std::string error;
    if (!presentation.screenshot(game, o.screenshotFile, error)) {
      std::cerr << "mainspring: " << error << "\n";
      return 2;
    }
  }
  game.prefs().save();  // the store is saved on quit
  return 0;
}

}  // namespace ms
