#include "app/harness.h"

#include <SDL.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/autopilot.h"
#include "app/browser_hooks.h"
#include "app/dump.h"
#include "app/file_checks.h"
#include "app/input_script.h"
#include "app/presentation.h"
#include "app/recording.h"
#include "app/registry.h"
#include "engine/game.h"
#include "engine/game_host.h"
#include "platform/data_folder.h"
#include "platform/threads.h"

namespace ms {

namespace {

// The longest run a frame count may ask for: a year of frames at 1/1000 s.
constexpr double kMaxFrames = 3.2e10;
// The longest frame a headless run may step: a second (a recording keeps frames under 10 s).
constexpr double kMaxDt = 1.0;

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
    if (used != slash || !(a > 0)) return false;
    const std::string rest = text.substr(slash + 1);
    const double b = std::stod(rest, &used);
    if (used != rest.size() || !(b > 0)) return false;
    out = a / b;
    return std::isfinite(out) && out > 0;
  } catch (const std::exception&) {
    return false;
  }
}

// Digits only (no sign, no spaces), within max.
template <typename Number>
bool parseUnsigned(const std::string& text, Number max, Number& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  Number value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > max) return false;
  out = value;
  return true;
}

// A source build looks in its source tree too; a release build (the package, the zip) only
// where it is installed.
std::string defaultScenesDir() {
#ifdef MS_SOURCE_DIR
  return findScenesFolder(programFolder(), MS_SOURCE_DIR);
#else
  return findScenesFolder(programFolder(), "");
#endif
}

// The player's own folder (made when missing), or "" with why it cannot be had.
std::string userDataDir(std::string& why) {
  char* path = SDL_GetPrefPath("Mainspring", "Mainspring");
  if (!path) {
    why = SDL_GetError();
    return {};
  }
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
  return !in.bad();
}

std::string applyPref(Game& game, const std::string& kv) {
  const auto eq = kv.find('=');
  if (eq == std::string::npos || eq == 0) return "--pref " + kv + ": expected KEY=VALUE";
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
    return "--pref " + kv + ": the value must be an integer or a decimal number";
  }
  return {};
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

// ---- the command line ----

// A replay brings its own first scene, seed, store, overrides, input and frame times, and
// writes no store: these flags would change the run it plays or write a store, so they are
// refused.
constexpr const char* kReplayOverrides[] = {"--scene",  "--seed",    "--autoplay", "--input",
                                            "--frames", "--seconds", "--dt",       "--prefs",
                                            "--pref",   "--set",     "--services"};

std::string refusedWithReplay(const CLI::App& app) {
  std::string given;
  for (const char* flag : kReplayOverrides) {
    if (app.count(flag) > 0) given += std::string(given.empty() ? "" : ", ") + flag;
  }
  if (given.empty()) return {};
  return "--replay plays the recorded scene, seed, store, overrides, input and frame times and "
         "writes no store; drop " +
         given;
}

// The number-valued flags, read from their text.
std::string readNumbers(const std::string& dt, const std::string& seconds,
                        const std::string& frames, const std::string& seed, Options& o) {
  if (!dt.empty() && (!parseSeconds(dt, o.dt) || o.dt > kMaxDt)) {
    return "--dt " + dt + ": expected a frame time above 0 and at most 1 second, e.g. 1/60";
  }
  if (!seconds.empty()) {
    double s = 0;
    if (!parseSeconds(seconds, s)) return "--seconds " + seconds + ": expected a positive number";
    o.seconds = s;
  }
  if (!frames.empty()) {
    long n = 0;
    if (!parseUnsigned(frames, static_cast<long>(kMaxFrames), n)) {
      return "--frames " + frames + ": expected a whole number from 0 to " +
             std::to_string(static_cast<long>(kMaxFrames));
    }
    o.frames = n;
  }
  if (!seed.empty()) {
    std::uint64_t n = 0;
    if (!parseUnsigned(seed, UINT64_MAX, n)) {
      return "--seed " + seed + ": expected a whole number from 0 to " + std::to_string(UINT64_MAX);
    }
    o.seed = n;
  }
  const double length = o.seconds ? *o.seconds : 10.0;
  if (!o.frames && length / o.dt > kMaxFrames) {
    return "--seconds " + (seconds.empty() ? std::string("10") : seconds) + " at --dt " +
           (dt.empty() ? std::string("1/60") : dt) + " is more frames than a run can count";
  }
  return {};
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& o, std::string& error, bool& helpShown) {
  CLI::App app{"Mainspring: a clockwork runner. Without --headless it opens the game's window."};
  std::string dt;
  std::string seconds;
  std::string frames;
  std::string seed;
  app.add_option("--scene", o.scene, "first scene (default: the first of the scene list)");
  app.add_flag("--headless", o.headless, "no window and no audio device; fixed frame time");
  app.add_option("--dt", dt, "headless frame time in seconds, e.g. 0.0166 or 1/120 (default 1/60)");
  auto* framesOption = app.add_option("--frames", frames, "number of frames to run");
  app.add_option("--seconds", seconds, "seconds of play (headless: round(S / dt) frames)")
      ->excludes(framesOption);
  app.add_option("--seed", seed, "seed of the random source, 0 to 2^64 - 1");
  app.add_option("--prefs", o.prefsFile, "preferences store file");
  app.add_option("--pref", o.prefs, "KEY=VALUE written into the store before the first scene");
  app.add_option("--services", o.servicesFile, "game-services file of the local client");
  app.add_option("--input", o.inputFile, "input script (headless)");
  app.add_flag("--autoplay", o.autoplay, "let the autopilot play");
  app.add_option("--record", o.recordFile, "record the run's input into FILE");
  app.add_option("--replay", o.replayFile,
                 "replay a recorded run (its scene, seed, input and frame times)");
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
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_expected_min() < 1 || option->count() == 0) continue;
    for (const std::string& value : option->results()) {
      if (value.empty()) error = option->get_name() + ": expected a value, not an empty one";
    }
    if (!error.empty()) return false;
  }
  if (!o.replayFile.empty()) error = refusedWithReplay(app);
  if (error.empty()) error = readNumbers(dt, seconds, frames, seed, o);
  return error.empty();
}

// ---- the run ----

namespace {

struct WindowSize {
  int w = 1280;
  int h = 720;
};

std::string parseWindowSize(const std::string& text, WindowSize& out) {
  const std::string error =
      "--window " + text + ": expected WxH from 160x90 to 16384x16384, e.g. 1280x720";
  const auto x = text.find('x');
  if (x == std::string::npos) return error;
  if (!parseUnsigned(text.substr(0, x), 16384, out.w) ||
      !parseUnsigned(text.substr(x + 1), 16384, out.h) || out.w < 160 || out.h < 90) {
    return error;
  }
  return {};
}

// --pref and --set make a run the player did not play: without --prefs it keeps its store in
// memory, so the player's saved progress stays as it was.
bool changesTheRun(const Options& o) {
  return o.prefsFile.empty() && (!o.prefs.empty() || !o.sets.empty());
}

// The store paths a run reads and rewrites: the flags', else in a window the player's own.
// note: a line for the player when their store is not used.
GameConfig configFor(const Options& o, std::string& note) {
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
  } else if (!o.headless && o.replayFile.empty() && changesTheRun(o)) {
    note =
        "--pref and --set without --prefs: this run keeps its store in memory only and the "
        "player's saved progress stays as it was";
  } else if (!o.headless && o.replayFile.empty()) {  // a replay never writes the player's store
    std::string why;
    const std::string dir = userDataDir(why);
    if (!dir.empty()) config.prefsPath = dir + "prefs.json";
    if (dir.empty()) note = "progress will not be kept: no folder for the store (" + why + ")";
  }
  if (!o.servicesFile.empty()) {
    config.servicesPath = o.servicesFile;
  } else if (!config.prefsPath.empty()) {
    config.servicesPath = (fs::path(config.prefsPath).parent_path() / "services.json").string();
  }
  return config;
}

// Checks every path the run reads, writes or moves, before any of them is touched, and takes
// the resolved paths of the stores. No file may serve in two roles: the later write would
// destroy the script, recording or store the other role reads. The player's own store in a
// folder that takes no new files (a read-only home) is not an error: the run plays with its
// store in memory, and note says so.
std::string checkPaths(const Options& o, GameConfig& config, std::string& note) {
  struct Entry {
    const char* flag;
    std::string* path;
    FileUse use;
  };
  std::string record = o.recordFile;
  std::string dump = o.dumpFile;
  std::string screenshot = o.screenshotFile;
  std::string input = o.inputFile;
  std::string replay = o.replayFile;
  const Entry entries[] = {
      {o.prefsFile.empty() ? "preferences:" : "--prefs", &config.prefsPath, FileUse::Store},
      {o.servicesFile.empty() ? "game services:" : "--services", &config.servicesPath,
       FileUse::Store},
      {"--input", &input, FileUse::Input},
      {"--replay", &replay, FileUse::Input},
      {"--record", &record, FileUse::Output},
      {"--dump", &dump, FileUse::Output},
      {"--screenshot", &screenshot, FileUse::Output},
  };
  for (const Entry& e : entries) {
    if (e.path->empty()) continue;
    const CheckedPath checked = checkPath(*e.path, e.use);
    if (checked.folderUnwritable && e.use == FileUse::Store && e.flag[0] != '-') {
      if (note.empty()) note = "progress will not be kept: " + checked.error;
      e.path->clear();
      continue;
    }
    if (!checked.error.empty()) return std::string(e.flag) + " " + checked.error;
    if (e.use == FileUse::Store) *e.path = checked.path;
  }
  for (auto a = std::begin(entries); a != std::end(entries); ++a) {
    for (auto b = a + 1; b != std::end(entries); ++b) {
      if (a->path->empty() || b->path->empty() || !sameFile(*a->path, *b->path)) continue;
      return std::string(a->flag) + " " + *a->path + " and " + b->flag + " " + *b->path +
             " are the same file; give each its own file";
    }
  }
  return {};
}

// Without a display SDL falls back to an invisible driver: a window nobody sees would play in
// real time and write the player's store. A driver the user chose is theirs to use. The video
// it starts stays started for the window (connecting to the display once, not twice) until
// the check goes out of scope.
class DisplayCheck {
 public:
  DisplayCheck() = default;
  ~DisplayCheck() {
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  DisplayCheck(const DisplayCheck&) = delete;
  DisplayCheck& operator=(const DisplayCheck&) = delete;

  std::string run(RendererChoice choice) {
    if (SDL_getenv("SDL_VIDEODRIVER")) return {};
    const std::string advice =
        "; to run without a window add --headless, e.g. mainspring --headless --scene Level_1 "
        "--autoplay --seconds 60 --screenshot shot.png";
    Window::prepareVideo(choice);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      return std::string("no display was found (") + SDL_GetError() + ")" + advice;
    }
    started_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible =
        !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    return invisible ? "no display was found" + advice : std::string();
  }

 private:
  bool started_ = false;
};

// A line about a damaged or unreadable store: in the log, and always on stderr.
void reportStoreNote(Game& game, const std::string& line) {
  if (line.empty()) return;
  game.log().write(line);
  if (!game.log().echo) std::cerr << line << "\n";
}

// The recorded store and overrides of a replay, then the command line's values.
std::string applyStartValues(Game& game, const Options& o, const Recording* replay) {
  if (replay) {
    std::map<std::string, PreferencesStore::Value, std::less<>> values;
    if (!replay->prefs.empty() && !PreferencesStore::parse(replay->prefs, values)) {
      return o.replayFile + ": the recorded store cannot be read";
    }
    game.prefs().replaceAll(std::move(values));
    game.host().overrides = replay->sets;
  }
  for (const std::string& kv : o.prefs) {
    if (std::string error = applyPref(game, kv); !error.empty()) return error;
  }
  for (const std::string& s : o.sets) {
    FieldOverride override;
    std::string error;
    if (!parseSet(s, override, error)) return error;
    game.host().overrides.push_back(override);
  }
  return {};
}

// A recording plays the run it was made with only on the same scene files: with others it
// would silently play another run, so it is refused; one made before recordings carried the
// fingerprint is played with a warning.
std::string checkContent(const std::string& file, const Recording& replay,
                         const std::string& scenesDir) {
  const std::string now = contentFingerprint(scenesDir);
  if (replay.content.empty()) {
    std::cerr << "mainspring: " << file
              << ": the recording does not say which scene files it was made with; if they "
                 "changed since, it plays another run\n";
    return {};
  }
  if (replay.content == now) return {};
  return file + ": recorded with other scene files (" + replay.content + ", now " + now +
         "): it would play another run";
}

std::string loadScript(const std::string& file, std::vector<ScriptAction>& actions) {
  if (file.empty()) return {};
  std::string text;
  if (!readText(file, text)) return file + ": cannot be read";
  std::string error;
  parseInputScript(text, file, actions, error);
  return error;
}

// How long the run lasts: frames to run (-1: until the window closes) or seconds of play.
struct RunLength {
  long frames = -1;
  std::optional<double> seconds;
};

RunLength runLength(const Options& o, const Recording* replay) {
  if (replay) return {static_cast<long>(replay->frames.size()), std::nullopt};
  if (o.frames) return {*o.frames, std::nullopt};
  if (o.headless) return {std::lround((o.seconds ? *o.seconds : 10.0) / o.dt), std::nullopt};
  if (o.seconds) return {-1, o.seconds};  // a window: game time, whatever its frame rate
  return {};
}

// The frame loop: input from the window, a replay, the script and the autopilot, then a frame.
class FrameLoop {
 public:
  enum class Step { Next, Done, Failed };

  FrameLoop(Game& game, const Options& o, Window* window, const Recording* replay,
            std::vector<ScriptAction> actions, RunLength length, Recording* record)
      : game_(game),
        o_(o),
        window_(window),
        replay_(replay),
        script_(std::move(actions), o.inputFile),
        length_(length),
        record_(record) {
    if (window_) {
      // A script or a replay drives the pointer alone, so it gives the same events in a window
      // as headless; a run that must end on its own is not held up by focus changes.
      window_->playerPointer = !replay_ && o.inputFile.empty();
      window_->suspendOnFocusLoss = !replay_ && o.inputFile.empty() && !o.seconds && !o.frames;
    }
  }

  /// Runs until the length is reached, the script or the game quits, or the window closes;
  /// returns what the last frame said (Done, or Failed: see end()).
  Step runToEnd() {
    Step step = Step::Next;
    while ((step = frame()) == Step::Next) {
    }
    return step;
  }

  /// One frame (none while the window is suspended): Next while the run goes on.
  Step frame() {
    constexpr double kTolerance = 1e-9;
    if (length_.frames >= 0 && k_ > length_.frames) return Step::Done;
    if (length_.seconds && game_.time().unscaledTime() + kTolerance >= *length_.seconds) {
      return Step::Done;
    }
    game_.input().beginFrame();
    float dt = static_cast<float>(o_.dt);
    if (window_) {
      if (!window_->pumpEvents(game_)) return Step::Done;
      if (window_->suspended()) return Step::Next;
      dt = window_->frameSeconds();
    }
    if (replay_) {
      replay_->replay(static_cast<std::size_t>(k_ - 1), game_.input());
      dt = replay_->frames[static_cast<std::size_t>(k_ - 1)].dt;
    } else {
      const ScriptPlayer::Step step = script_.apply(game_, game_.time().unscaledTime());
      if (step == ScriptPlayer::Step::Failed) return Step::Failed;
      if (step == ScriptPlayer::Step::Quit) return Step::Done;
      if (o_.autoplay) pilot_.apply(game_);
    }
    if (record_) record_->capture(game_.input(), dt);
    game_.frame(dt);
    if (window_) window_->present();
    ++k_;
    return game_.quitRequested() ? Step::Done : Step::Next;
  }

  /// After the last frame (last: what frame() said then): the script's error when it failed,
  /// else "" (the script's lines never reached are named on stderr).
  std::string end(Step last) const {
    if (last == Step::Failed) return script_.error();
    if (!replay_) {
      const std::string unrun = script_.neverRan(game_.time().unscaledTime());
      if (!unrun.empty()) std::cerr << "mainspring: " << unrun << "\n";
    }
    return {};
  }

 private:
  Game& game_;
  const Options& o_;
  Window* window_;
  const Recording* replay_;
  ScriptPlayer script_;
  Autopilot pilot_;
  RunLength length_;
  Recording* record_;
  long k_ = 1;
};

// What a run leaves behind: the record, the dump, the screenshot and the store.
std::string writeOutputs(Game& game, const Options& o, const Recording* record,
                         Presentation& presentation) {
  std::string error;
  if (record && !record->save(o.recordFile, error)) return error;
  if (!o.dumpFile.empty()) {
    std::ofstream out(o.dumpFile, std::ios::binary);
    out << dumpGame(game).dump(1) << "\n";
    out.close();
    if (!out) return o.dumpFile + ": cannot be written (" + std::strerror(errno) + ")";
  }
  if (!o.screenshotFile.empty() && !presentation.screenshot(game, o.screenshotFile, error)) {
    return error;
  }
  // The store is saved on quit; a failure here is the run's error, told once.
  game.prefs().onSaveFailed = nullptr;
  if (!game.prefs().save()) return game.prefs().lastSaveError();
  if (LocalServicesClient* local = game.localServices()) return local->lastSaveError();
  return {};
}

// A window's start: the project, and the sprites and clips, are read on two threads while
// this one connects to the display and opens the window; then the window is wired in. Neither
// reader touches SDL's video, and the window touches neither the game nor the libraries
// until both readers are done. The first error in that order is the one reported. Without
// threads the three run one after the other.
std::string openWindowWhileLoading(const Options& o, const WindowSize& size, DisplayCheck& display,
                                   Game& game, Presentation& presentation) {
  std::string projectError;
  std::string mediaError;
  const auto loadProject = [&] { projectError = game.host().loadProject(); };
  const auto loadMedia = [&] { mediaError = presentation.load(game.config().scenesDir, true); };
  {
    JoiningThread project;
    JoiningThread media;
    if constexpr (kThreadsAvailable) {
      project = JoiningThread(loadProject);
      media = JoiningThread(loadMedia);
    } else {
      loadProject();
      loadMedia();
    }
    if (std::string error = display.run(rendererChoice(o.renderer)); !error.empty()) {
      return error;
    }
    if (std::string error =
            presentation.openWindowOnly(size.w, size.h, o.fullscreen, rendererChoice(o.renderer));
        !error.empty()) {
      return error;
    }
  }
  if (!projectError.empty()) return projectError;
  if (!mediaError.empty()) return mediaError;
  return presentation.attachWindow(game);
}

// The allocator, for the whole process. The threads that read the scene files and paint the
// sprites free much of what they take; glibc gives threads arenas of their own, and what a
// thread freed there is not reused by the others (a window would peak some 4 MB higher): two
// arenas keep the peak where a single thread would have it. Paintings take and free blocks of
// megabytes (a raster is 16 bytes a pixel), which glibc would keep for reuse once freed: taken
// straight from the system from 1 MB on, they go back to it when freed.
void tuneAllocator() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 2);
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

int fail(const std::string& error) {
  std::cerr << "mainspring: " << error << "\n";
  return 2;
}

// Everything a run holds from its start to its outputs. It lives on the heap: in the web
// build the browser calls each frame after run() has returned.
struct Session {
  Session(const Options& o, const GameConfig& config) : options(o), game(config) {}
  Options options;
  Recording replayed;
  const Recording* replay = nullptr;
  Recording recorded;
  Recording* record = nullptr;
  DisplayCheck display;
  // The presentation outlives the game: the game's audio backend reads the clip library
  // (its synthesis thread may still be working when a short run ends).
  Presentation presentation;
  Game game;
  std::unique_ptr<FrameLoop> loop;
};

// Loads the project and the first scene, opens the window or the headless frame, and makes
// the frame loop. Returns "" or the error.
std::string startSession(Session& s, const WindowSize& size, const std::string& storeNote) {
  const Options& o = s.options;
  Game& game = s.game;
  const Recording* replay = s.replay;
  std::vector<ScriptAction> actions;
  if (std::string error = loadScript(o.inputFile, actions); !error.empty()) return error;
  game.log().echo = o.verbose || !o.headless;
  registerGameBehaviours(game.registry());
  const bool drawn = !o.headless || !o.screenshotFile.empty();
  if (o.headless) {
    if (std::string error = game.host().loadProject(); !error.empty()) return error;
    if (std::string error = s.presentation.load(game.config().scenesDir, drawn); !error.empty()) {
      return error;
    }
    if (std::string error = s.presentation.openHeadless(game, drawn, size.w, size.h);
        !error.empty()) {
      return error;
    }
  } else if (std::string error = openWindowWhileLoading(o, size, s.display, game, s.presentation);
             !error.empty()) {
    return error;
  }
  reportStoreNote(game, storeNote);
  reportStoreNote(game, game.prefs().load());
  // Every failed save is told when it happens, with its cause; the next save point tries again.
  game.prefs().onSaveFailed = [&game](const std::string& line) { reportStoreNote(game, line); };
  if (LocalServicesClient* local = game.localServices()) {
    reportStoreNote(game, local->loadNote());
    local->onSaveFailed = [&game](const std::string& line) { reportStoreNote(game, line); };
  }
  if (std::string error = applyStartValues(game, o, replay); !error.empty()) return error;

  const std::string first = replay                     ? replay->scene
                            : !o.scene.empty()         ? o.scene
                            : game.sceneList().empty() ? std::string()
                                                       : game.sceneList().front();
  if (!o.recordFile.empty()) {
    s.record = &s.recorded;
    s.recorded.seed = game.config().seed;
    s.recorded.scene = first;
    s.recorded.content = contentFingerprint(game.config().scenesDir);
    s.recorded.prefs = game.prefs().serialize();
    s.recorded.sets = game.host().overrides;
  }
  if (std::string error = game.loadSceneNow(first); !error.empty()) {
    // The first scene's overrides of a replay are the recording's own.
    if (replay && error.starts_with("--set ")) error = o.replayFile + ": the recorded " + error;
    return error;
  }
  s.loop = std::make_unique<FrameLoop>(game, o, s.presentation.window(), replay, std::move(actions),
                                       runLength(o, replay), s.record);
  return {};
}

// After the last frame (last: what the loop's last frame said): the script's error, else the
// outputs. Returns the exit code.
int finishSession(Session& s, FrameLoop::Step last) {
  if (std::string error = s.loop->end(last); !error.empty()) return fail(error);
  if (std::string error = writeOutputs(s.game, s.options, s.record, s.presentation);
      !error.empty()) {
    return fail(error);
  }
  return 0;
}

#ifdef __EMSCRIPTEN__
// The browser's frame: one frame of the loop; after the last, the outputs, and no more frames.
void browserFrame(void* session) {
  Session& s = *static_cast<Session*>(session);
  const double start = emscripten_get_now();
  const FrameLoop::Step step = s.loop->frame();
  reportBrowserFrame(emscripten_get_now() - start);
  if (step == FrameLoop::Step::Next) return;
  emscripten_cancel_main_loop();
  setBrowserGame(nullptr);
  finishSession(s, step);
  delete &s;
}
#endif

}  // namespace

int run(const Options& o) {
  tuneAllocator();
  std::string storeNote;
  GameConfig config = configFor(o, storeNote);
  if (std::string error = checkPaths(o, config, storeNote); !error.empty()) return fail(error);
  WindowSize size;
  if (!o.window.empty()) {
    if (std::string error = parseWindowSize(o.window, size); !error.empty()) return fail(error);
  }
  Recording replayed;
  if (!o.replayFile.empty()) {
    if (std::string error; !replayed.load(o.replayFile, error)) return fail(error);
    config.seed = replayed.seed;
    if (std::string error = checkContent(o.replayFile, replayed, config.scenesDir);
        !error.empty()) {
      return fail(error);
    }
  }
  auto session = std::make_unique<Session>(o, config);
  if (!o.replayFile.empty()) {
    session->replayed = std::move(replayed);
    session->replay = &session->replayed;
  }
  if (std::string error = startSession(*session, size, storeNote); !error.empty()) {
    return fail(error);
  }
#ifdef __EMSCRIPTEN__
  // The browser paces the frames (at the display's rate) and draws after each; run() returns
  // at once and the session lives on until the last frame.
  if (!o.headless) {
    setBrowserGame(&session->game);
    emscripten_set_main_loop_arg(browserFrame, session.release(), 0, false);
    return 0;
  }
#endif
  return finishSession(*session, session->loop->runToEnd());
}

}  // namespace ms
