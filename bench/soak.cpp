// The soak driver: many seeds, a long headless run each, the autopilot playing with random
// extra input (taps, Escape, R), and the game's invariants checked after every frame. The
// first broken invariant of a seed is reported with the seed, the frame and a replay file that
// `mainspring --headless --replay FILE` plays back up to that frame.
//
// Each seed runs in a child process, so a crash is caught as well: the child streams every
// frame's input to a file before running the frame, and the parent turns that stream into the
// replay file when the child reports a broken invariant or dies.
//
// Invariants: no crash; the object count stays under a bound; no object has a NaN or infinite
// position; within a run (one LevelInterface object) the score never falls; the stored
// "CountDeath" never exceeds 100 (every other seed starts at 95 to cross that line); keys
// (stored and in the run) never go negative; a hold-to-fly runner never ends a frame above
// its ceiling, nor alive below its fall limit; across a portal trip (level 1, the bonus level,
// level 1 again) the score never falls: the bonus run starts from the score the level run had
// when it left, never falls within itself, and the level run after it starts from what the
// bonus run stored when it ended.
//
// With --monkey the seeds start on the logo and a monkey plays every screen: it clicks random
// widgets of the screen-space canvases (buttons, level slots, sliders dragged to random values),
// clicks at random places and presses keys, so the scenes change through the game's own
// buttons. Extra invariants: "MusicEd" never returns to 0 once set, at most one "musicMenu"
// object, and a level is bought only with enough keys (the keys fall by exactly its price).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/autopilot.h"
#include "app/recording.h"
#include "app/registry.h"
#include "engine/game.h"
#include "engine/game_host.h"
#include "menus/level_choice.h"
#include "run/bonus_run.h"
#include "run/level_interface.h"
#include "run/prefs_keys.h"
#include "runner/flying_runners.h"

namespace ms::soak {
namespace {

namespace fs = std::filesystem;

/// The levels the seeds take turns on unless --scene says otherwise.
const std::vector<std::string> kDefaultScenes{"Level_1", "Level_5", "Level_6"};

struct Options {
  int seeds = 20;
  std::uint64_t firstSeed = 1;
  double minutes = 60;
  std::vector<std::string> scenes = kDefaultScenes;
  std::string out = "soak-out";
  std::string scenesDir = std::string(MS_SOURCE_DIR) + "/scenes";
  std::size_t maxObjects = 1500;
  bool monkey = false;     ///< start on the logo and let the menu monkey play every screen
  int jobs = 0;            ///< 0: half the processors
  double seedSeconds = 0;  ///< wall-clock limit of one seed; 0: 10 s a minute of game time
  long maxMemoryMb = 256;  ///< peak resident memory a seed may reach
};

constexpr double kDt = 1.0 / 60.0;

// ---- random extra input ----

/// Taps (Space, or the mouse somewhere in view), Escape in pairs (pause, then resume a little
/// later) and R, drawn from a source of its own so that the game's random draws stay as they
/// are. Every key is down for one frame, as an input script's press.
class RandomInput {
 public:
  explicit RandomInput(std::uint64_t seed) : engine_(seed * 0x9E3779B97F4A7C15ull + 7) {}

  /// Releases last frame's keys and presses this frame's (after the autopilot's input).
  void apply(Game& game) {
    Input& input = game.input();
    for (Key k : release_) input.keyUp(k);
    release_.clear();
    if (resumeIn_ > 0 && --resumeIn_ == 0) press(input, Key::Escape);
    if (chance(1.0 / 90)) tap(game);
    if (resumeIn_ == 0 && chance(1.0 / 2400)) {
      press(input, Key::Escape);
      resumeIn_ = uniform(10, 180);  // frames until the second Escape
    }
    if (chance(1.0 / 3600)) press(input, Key::R);
  }

 private:
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(engine_) < p; }
  int uniform(int a, int b) { return std::uniform_int_distribution<int>(a, b)(engine_); }

  void press(Input& input, Key k) {
    if (input.held(k)) return;  // the autopilot holds it already
    input.keyDown(k);
    release_.push_back(k);
  }

  void tap(Game& game) {
    if (chance(0.5)) {
      press(game.input(), Key::Space);
      return;
    }
    Vec2 at;
    if (const GameObject* camera = game.mainCamera()) {
      const Vec3 c = camera->position();
      at = {c.x, c.y};
    }
    const float dx = std::uniform_real_distribution<float>(-13, 13)(engine_);
    const float dy = std::uniform_real_distribution<float>(-7.5f, 7.5f)(engine_);
    game.input().setPointer({at.x + dx, at.y + dy});
    press(game.input(), Key::Mouse0);
  }

  std::mt19937_64 engine_;
  std::vector<Key> release_;
  int resumeIn_ = 0;
};

/// The menu monkey: a click on a random widget about every half second, a drag of a slider to a
/// random value now and then, and the random extra input above.
class MenuMonkey {
 public:
  explicit MenuMonkey(std::uint64_t seed) : engine_(seed * 0x2545F4914F6CDD1Dull + 3) {}

  void apply(Game& game) {
    Input& input = game.input();
    if (releaseMouse_) input.keyUp(Key::Mouse0);
    releaseMouse_ = false;
    if (std::uniform_int_distribution<int>(0, 29)(engine_) != 0) return;
    std::vector<GameObject*> widgets;
    ScreenUi& ui = game.screenUi();
    for (GameObject* canvas : ui.canvases(game)) {
      ui.visitCanvas(*canvas, [&](GameObject& node, const WidgetLayout& l) {
        if (l.dimmed) return;
        const Button* b = node.get<Button>();
        if (node.get<Slider>() || (b && b->enabled)) widgets.push_back(&node);
      });
    }
    if (widgets.empty() || input.held(Key::Mouse0)) return;
    GameObject* w =
        widgets[std::uniform_int_distribution<std::size_t>(0, widgets.size() - 1)(engine_)];
    std::optional<float> value;
    if (w->get<Slider>()) value = std::uniform_real_distribution<float>(0, 1)(engine_);
    if (const std::optional<Vec2> at = ui.widgetPoint(game, *w, value)) {
      input.setPointer(*at);
      input.keyDown(Key::Mouse0);
      releaseMouse_ = true;
    }
  }

 private:
  std::mt19937_64 engine_;
  bool releaseMouse_ = false;
};

/// The menu invariants, checked after every frame.
class MenuInvariants {
 public:
  std::string check(Game& game) {
    PreferencesStore& prefs = game.prefs();
    const int musicEd = prefs.getInt(keys::MusicEd);
    if (musicEdSet_ && musicEd != 1) return "MusicEd returned to " + std::to_string(musicEd);
    musicEdSet_ = musicEdSet_ || musicEd == 1;
    int music = 0;
    for (const auto& root : game.roots()) music += root->name() == "musicMenu" ? 1 : 0;
    if (music > 1) return std::to_string(music) + " musicMenu objects";
    const int keysNow = prefs.getInt(keys::Keys);
    for (const LevelEntry& e : levelTable()) {
      if (!e.key || !e.scene) continue;
      const bool open = prefs.getInt(e.key) == 1;
      const auto i = static_cast<std::size_t>(e.level);
      if (open && !open_[i] && seen_) {
        if (keysBefore_ < e.price) {
          return std::string(e.scene) + " bought with " + std::to_string(keysBefore_) + " keys";
        }
        if (keysNow != keysBefore_ - e.price) {
          return std::string(e.scene) + " bought: keys " + std::to_string(keysBefore_) + " -> " +
                 std::to_string(keysNow);
        }
        ++purchases;
      }
      open_[i] = open;
    }
    keysBefore_ = keysNow;
    seen_ = true;
    return {};
  }
  int purchases = 0;

 private:
  bool musicEdSet_ = false;
  bool seen_ = false;
  int keysBefore_ = 0;
  std::array<bool, 9> open_{};
};

// ---- invariants ----

class Invariants {
 public:
  explicit Invariants(std::size_t maxObjects) : maxObjects_(maxObjects) {}

  /// The first broken invariant after a frame, or "".
  std::string check(Game& game) {
    maxSeen = std::max(maxSeen, game.objectCount());
    if (game.objectCount() > maxObjects_) {
      return "object count " + std::to_string(game.objectCount()) + " above the bound " +
             std::to_string(maxObjects_);
    }
    for (const auto& root : game.roots()) {
      if (std::string bad = finiteTree(*root); !bad.empty()) return bad;
    }
    const int deaths = game.prefs().getInt(keys::CountDeath);
    if (deaths > keys::kMaxCountDeath) {
      return "stored CountDeath " + std::to_string(deaths) + " above " +
             std::to_string(keys::kMaxCountDeath);
    }
    if (const int stored = game.prefs().getInt(keys::Keys); stored < 0) {
      return "stored Keys negative: " + std::to_string(stored);
    }
    GameObject* hub = game.findAny("LevelInterface");
    LevelInterface* level = hub ? hub->get<LevelInterface>() : nullptr;
    if (!level) {
      run_ = 0;
      return {};
    }
    if (level->keys < 0) return "LevelInterface.keys negative: " + std::to_string(level->keys);
    if (std::string bad = flightBand(game); !bad.empty()) return bad;
    if (hub->id() == run_ && level->score < score_) {
      return "score fell within a run: " + std::to_string(score_) + " -> " +
             std::to_string(level->score);
    }
    if (hub->id() != run_) ++runs;
    run_ = hub->id();
    score_ = level->score;
    return {};
  }

  std::size_t maxSeen = 0;
  int runs = 0;

 private:
  /// A flyer stays under its ceiling (give or take the contact slop of its physics), and one
  /// below the fall limit is on its way out.
  static std::string flightBand(Game& game) {
    const GameObject* runner = game.find("timen");
    if (!runner || !runner->get<FlyingRunner>()) return {};
    const float y = runner->position().y;
    if (y > FlightRules::kCeiling + 0.05f) {
      return "the flyer is above its ceiling at y " + std::to_string(y);
    }
    if (y < FlightRules::kFallLimit && !runner->removalPending()) {
      return "the flyer fell to y " + std::to_string(y) + " and lives";
    }
    return {};
  }

  static std::string finiteTree(const GameObject& o) {
    const Vec3 p = o.position();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      return "position of \"" + o.path() + "\" is not finite";
    }
    for (const auto& c : o.children()) {
      if (std::string bad = finiteTree(*c); !bad.empty()) return bad;
    }
    return {};
  }

  std::size_t maxObjects_;
  std::uint64_t run_ = 0;
  int score_ = 0;
};

// The score across a portal trip. A controller is looked at once it has started (the frame
// after a scene load); the level run's own score is watched by Invariants.
class RoundTrip {
 public:
  /// The first broken rule after a frame, or "".
  std::string check(Game& game) {
    GameObject* hub = game.findAny("LevelInterface");
    LevelInterface* level = hub ? hub->get<LevelInterface>() : nullptr;
    LevelBonusInterface* bonus = hub ? hub->get<LevelBonusInterface>() : nullptr;
    if ((!level || !level->started()) && (!bonus || !bonus->started())) return {};
    const int score = level ? level->score : bonus->score;
    const int stored = game.prefs().getInt(keys::Score);
    std::string broken;
    if (hub->id() != run_) {
      if (bonus && wasLevel_) {
        ++trips;
        if (score < last_) broken = "score fell into the bonus run: " + from(last_, score);
      }
      const bool resumed = game.prefs().getInt(keys::levelname) == 1;
      if (level && wasBonus_ && resumed && score < stored) {
        broken = "score fell back from the bonus run: " + from(stored, score);
      }
    } else if (bonus && score < last_) {
      broken = "score fell within the bonus run: " + from(last_, score);
    }
    run_ = hub->id();
    wasLevel_ = level != nullptr;
    wasBonus_ = bonus != nullptr;
    last_ = score;
    return broken;
  }

  int trips = 0;

 private:
  static std::string from(int before, int after) {
    return std::to_string(before) + " -> " + std::to_string(after);
  }

  std::uint64_t run_ = 0;
  bool wasLevel_ = false;
  bool wasBonus_ = false;
  int last_ = 0;
};

// ---- one seed (in the child) ----

struct SeedPlan {
  std::uint64_t seed = 1;
  std::string scene;
  long frames = 0;
  fs::path replay;  ///< the replay file (the start written by the child, the frames by the parent)
  fs::path stream;  ///< every frame's input, appended before the frame runs
  fs::path report;  ///< one line: what broke, or the run's summary
  fs::path store;   ///< the seed's store file on disk (and its services file beside it)
};

void writeLine(const fs::path& path, const std::string& line) {
  std::ofstream(path) << line << "\n";
}

/// Runs one seed the way the harness runs a game; returns the process exit code.
int runSeed(const Options& o, const SeedPlan& plan) {
  GameConfig config;
  config.scenesDir = o.scenesDir;
  config.seed = plan.seed;
  // A real store on disk, saved at every save point as a player's would be.
  config.prefsPath = plan.store.string();
  config.servicesPath = plan.store.string() + ".services.json";
  Game game(config);
  registerGameBehaviours(game.registry());
  if (std::string error = game.host().loadProject(); !error.empty()) {
    writeLine(plan.report, "cannot start: " + error);
    return 2;
  }
  // Every other seed starts near the end of the death counter, so that a run of an hour
  // crosses it; the recording keeps this store for the replay.
  if (plan.seed % 2 == 0) game.prefs().setInt(keys::CountDeath, keys::kMaxCountDeath - 5);
  // The monkey starts with keys around the prices, so that purchases happen at their edges.
  if (o.monkey) game.prefs().setInt(keys::Keys, static_cast<int>((plan.seed * 97) % 1300));
  Recording record;
  record.seed = plan.seed;
  record.scene = plan.scene;
  record.prefs = game.prefs().serialize();
  record.content = contentFingerprint(o.scenesDir);
  if (std::string error; !record.save(plan.replay.string(), error)) {
    writeLine(plan.report, "cannot start: " + error);
    return 2;
  }
  if (std::string error = game.loadSceneNow(plan.scene); !error.empty()) {
    writeLine(plan.report, "cannot start: " + error);
    return 2;
  }
  std::string saveError;
  game.prefs().onSaveFailed = [&](const std::string& line) { saveError = line; };
  if (LocalServicesClient* local = game.localServices()) {
    local->onSaveFailed = [&](const std::string& line) { saveError = line; };
  }
  FILE* stream = std::fopen(plan.stream.c_str(), "wb");
  if (!stream) {
    writeLine(plan.report, "cannot start: " + plan.stream.string() + " cannot be written");
    return 2;
  }
  Autopilot pilot;
  RandomInput extra(plan.seed);
  Invariants invariants(o.maxObjects);
  RoundTrip trip;
  MenuMonkey monkey(plan.seed);
  MenuInvariants menuInvariants;
  for (long k = 1; k <= plan.frames; ++k) {
    game.input().beginFrame();
    pilot.apply(game);
    extra.apply(game);
    if (o.monkey) monkey.apply(game);
    record.capture(game.input(), static_cast<float>(kDt));
    std::fwrite(&record.frames.back(), sizeof(Recording::Frame), 1, stream);
    std::fflush(stream);
    record.frames.clear();
    game.frame(static_cast<float>(kDt));
    std::string broken = std::exchange(saveError, {});
    if (broken.empty()) broken = invariants.check(game);
    if (broken.empty()) broken = trip.check(game);
    if (broken.empty() && o.monkey) broken = menuInvariants.check(game);
    if (!broken.empty()) {
      std::fclose(stream);
      writeLine(plan.report, "frame " + std::to_string(k) + ": " + broken);
      return 1;
    }
  }
  std::fclose(stream);
  writeLine(plan.report,
            "ok: " + std::to_string(plan.frames) + " frames, " + std::to_string(invariants.runs) +
                " runs, " + std::to_string(trip.trips) + " portal trips, " +
                std::to_string(game.prefs().getInt(keys::CountDeath)) + " deaths stored, at most " +
                std::to_string(invariants.maxSeen) + " objects, best score " +
                std::to_string(game.prefs().getInt(keys::ScoreBest)) +
                (o.monkey ? ", " + std::to_string(menuInvariants.purchases) + " purchases, " +
                                std::to_string(game.scenesLoaded().size()) + " scene loads"
                          : std::string()));
  return 0;
}

// ---- the parent ----

/// The replay file of the start plus every frame the child streamed.
bool completeReplay(const SeedPlan& plan, long& frames) {
  Recording record;
  std::string error;
  if (!record.load(plan.replay.string(), error)) return false;
  std::ifstream in(plan.stream, std::ios::binary);
  Recording::Frame f;
  while (in.read(reinterpret_cast<char*>(&f), sizeof f)) record.frames.push_back(f);
  frames = static_cast<long>(record.frames.size());
  return record.save(plan.replay.string(), error);
}

std::string readLine(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

struct Outcome {
  bool ok = false;
  std::string line;
};

/// Reads what a finished child left and cleans up after a good run. hungAfter: the seconds
/// after which the parent stopped a child that did not end, or 0.
Outcome collect(const Options& o, const SeedPlan& plan, int status, const rusage& usage,
                double hungAfter) {
  Outcome out;
  const long peakMb = usage.ru_maxrss / 1024;
  const std::string memory = ", peak " + std::to_string(peakMb) + " MB";
  const std::string who = "seed " + std::to_string(plan.seed) + " (" + plan.scene + "): ";
  const bool exited = WIFEXITED(status);
  if (hungAfter > 0) {
    long frames = 0;
    const bool saved = completeReplay(plan, frames);
    out.line = who + "no end after " + std::to_string(std::lround(hungAfter)) +
               " s (a hang), in frame " + std::to_string(frames) +
               (saved ? "; replay " + plan.replay.string() : "; no replay could be written");
  } else if (exited && WEXITSTATUS(status) == 0 && peakMb > o.maxMemoryMb) {
    out.line = who + "memory peak " + std::to_string(peakMb) + " MB above the ceiling of " +
               std::to_string(o.maxMemoryMb) + " MB";
  } else if (exited && WEXITSTATUS(status) == 0) {
    out.ok = true;
    out.line = who + readLine(plan.report) + memory;
    fs::remove(plan.replay);
  } else if (WIFSIGNALED(status) || (exited && WEXITSTATUS(status) == 1)) {
    long frames = 0;
    const bool saved = completeReplay(plan, frames);
    out.line = who +
               (WIFSIGNALED(status) ? "crash (signal " + std::to_string(WTERMSIG(status)) +
                                          ") in frame " + std::to_string(frames)
                                    : readLine(plan.report)) +
               (saved ? "; replay " + plan.replay.string() : "; no replay could be written");
  } else {
    out.line = who + readLine(plan.report);
    fs::remove(plan.replay);
  }
  fs::remove(plan.stream);
  fs::remove(plan.report);
  if (out.ok) {
    for (const std::string suffix : {"", ".services.json"}) {
      fs::remove(plan.store.string() + suffix);
    }
  }
  return out;
}

int soak(const Options& o) {
  for (const std::string& scene : o.scenes) {
    if (!fs::is_regular_file(fs::path(o.scenesDir) / (scene + ".json"))) {
      std::cerr << "soak: --scene " << scene << ": no scene named \"" << scene << "\" in "
                << o.scenesDir << "\n";
      return 2;
    }
  }
  std::error_code error;
  fs::create_directories(o.out, error);
  if (error) {
    std::cerr << "soak: " << o.out << ": cannot be created\n";
    return 2;
  }
  const long frames = std::lround(o.minutes * 60 / kDt);
  std::vector<SeedPlan> plans;
  for (int i = 0; i < o.seeds; ++i) {
    SeedPlan p;
    p.seed = o.firstSeed + static_cast<std::uint64_t>(i);
    p.scene = o.scenes[static_cast<std::size_t>(i) % o.scenes.size()];
    p.frames = frames;
    const std::string base = "seed-" + std::to_string(p.seed);
    p.replay = fs::path(o.out) / (base + ".replay.json");
    p.stream = fs::path(o.out) / (base + ".frames");
    p.report = fs::path(o.out) / (base + ".report");
    p.store = fs::path(o.out) / (base + ".prefs.json");
    for (const std::string suffix : {"", ".services.json"}) {
      fs::remove(p.store.string() + suffix, error);  // a new run starts from a new store
    }
    plans.push_back(p);
  }
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  const int jobs = o.jobs > 0 ? o.jobs : std::max(1, static_cast<int>(processors / 2));
  const double limit = o.seedSeconds > 0 ? o.seedSeconds : std::max(60.0, o.minutes * 10);
  struct Child {
    std::size_t plan = 0;
    std::chrono::steady_clock::time_point started;
    double hungAfter = 0;  ///< set when the parent stopped it
  };
  std::map<pid_t, Child> running;
  std::size_t next = 0;
  int broken = 0;
  std::cout << "soak: " << plans.size() << " seeds, " << o.minutes << " minutes of game time each, "
            << jobs << " at a time, at most " << limit << " s and " << o.maxMemoryMb << " MB each\n"
            << std::flush;
  while (next < plans.size() || !running.empty()) {
    while (next < plans.size() && static_cast<int>(running.size()) < jobs) {
      const pid_t pid = fork();
      if (pid < 0) {
        std::cerr << "soak: cannot start a child process\n";
        return 2;
      }
      if (pid == 0) _exit(runSeed(o, plans[next]));
      running[pid] = {next++, std::chrono::steady_clock::now(), 0};
    }
    int status = 0;
    rusage usage{};
    const pid_t done = wait4(-1, &status, WNOHANG, &usage);
    if (done < 0) break;
    if (done == 0) {
      // A seed past its time is stopped and reported as a hang.
      const auto now = std::chrono::steady_clock::now();
      for (auto& [pid, child] : running) {
        const double seconds = std::chrono::duration<double>(now - child.started).count();
        if (child.hungAfter == 0 && seconds > limit) {
          child.hungAfter = seconds;
          kill(pid, SIGKILL);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    const auto it = running.find(done);
    if (it == running.end()) continue;
    const Outcome out = collect(o, plans[it->second.plan], status, usage, it->second.hungAfter);
    running.erase(it);
    if (!out.ok) ++broken;
    std::cout << (out.ok ? "  " : "FAIL ") << out.line << "\n" << std::flush;
  }
  if (broken > 0) {
    std::cout << "soak: " << broken << " of " << plans.size()
              << " seeds broke an invariant; replay one with: mainspring --headless --replay "
                 "FILE --dump state.json\n";
    return 1;
  }
  std::cout << "soak: every invariant held for all " << plans.size() << " seeds\n";
  return 0;
}

}  // namespace
}  // namespace ms::soak

int main(int argc, char** argv) {
  ms::soak::Options o;
  CLI::App app{"Soak runs: autopilot plus random input, invariants checked after every frame."};
  app.add_option("--seeds", o.seeds, "number of seeds, 1 to 100000")->check(CLI::Range(1, 100000));
  app.add_option("--first-seed", o.firstSeed, "first seed");
  app.add_option("--minutes", o.minutes, "minutes of game time per seed, up to 100000")
      ->check(CLI::Range(1e-3, 1e5));
  app.add_option("--seed-seconds", o.seedSeconds,
                 "wall-clock seconds a seed may take before it counts as a hang (default: 10 "
                 "s a minute of game time, at least 60)")
      ->check(CLI::Range(0.0, 1e7));
  app.add_option("--max-memory", o.maxMemoryMb, "peak memory of a seed in MB (default 256)")
      ->check(CLI::Range(1L, 1000000L));
  app.add_option("--scene", o.scenes, "scene to play (repeat for several; seeds take turns)");
  app.add_option("--out", o.out, "folder for replay files");
  app.add_option("--scenes", o.scenesDir, "folder of the scene files");
  app.add_option("--max-objects", o.maxObjects, "bound of the object count");
  app.add_option("--jobs", o.jobs, "seeds run at once (default: half the processors)");
  app.add_flag("--monkey", o.monkey,
               "start on the logo; a monkey clicks, drags and presses keys on every screen");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "soak: " << e.what() << "\n";
    return 2;
  }
  if (o.scenes.empty()) o.scenes = ms::soak::kDefaultScenes;
  if (o.monkey && o.scenes == ms::soak::kDefaultScenes) o.scenes = {"Logo"};
  return ms::soak::soak(o);
}
