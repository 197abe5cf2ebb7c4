// Damaged data never crashes the game. Every scene and template file of scenes/ is damaged in
// every way of one kind at a time: one key of one JSON object removed, one component, child,
// object or template removed, one reference broken (its target renamed to something that does
// not exist) or emptied (null). For each damage a copy of scenes/ holding the damaged file is
// played by the real binary (--scenes DIR, headless, autopilot, a few seconds): it must either
// stop with exit code 2 and an error naming the file and JSON path at fault (the damaged file,
// or the file that refers to what the damage removed), or play to the end with exit 0.
// A signal, an abort, a sanitizer report or a hang is a fault.
//
// Damages that differ only in the name or position of the piece they hit count once. A damaged
// template is played in a scene that uses it; when it is a track block or part of one, every
// block slot of the run controller points at that block so that the track clones it within the
// first seconds.
//
// The store and the services file the binary is started with are damaged too: the binary logs
// one line, keeps the file aside and runs. A damaged replay stops it with an error naming it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "engine/prefs.h"

namespace ms {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kScenes = fs::path(MS_SOURCE_DIR) / "scenes";
constexpr const char* kPlaySeconds = "3";

// ---- running the binary ----

struct Outcome {
  int status = 0;
  bool hung = false;
  std::string output;
  bool exitedWith(int code) const {
    return !hung && WIFEXITED(status) && WEXITSTATUS(status) == code;
  }
  std::string describe() const {
    if (hung) return "hung";
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit code " + std::to_string(WEXITSTATUS(status));
  }
};

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

/// Runs the game binary with these arguments, stdout and stderr into `log`; kills it after
/// the time limit.
Outcome runGame(const std::vector<std::string>& args, const fs::path& log,
                std::chrono::seconds limit = std::chrono::seconds(120)) {
  std::vector<std::string> all{MS_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  Outcome out;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    out.status = -1;
    out.output = "cannot start " + all[0];
    return out;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (waitpid(pid, &out.status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &out.status, 0);
      out.hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  out.output = readText(log);
  return out;
}

// ---- damage ----

/// One way of damaging a file.
struct Damage {
  enum Kind { RemoveKey, RemoveElement, BreakReference, EmptyReference };
  Kind kind = RemoveKey;
  json::json_pointer at;   ///< the object, the array or the reference
  std::string key;         ///< RemoveKey: the key
  std::size_t index = 0;   ///< RemoveElement: the element
  int templateIndex = -1;  ///< in a template file: the template it damages

  std::string describe() const {
    switch (kind) {
      case RemoveKey:
        return "removed " + at.to_string() + "/" + key;
      case RemoveElement:
        return "removed " + at.to_string() + "/" + std::to_string(index);
      case BreakReference:
        return "broke the reference at " + at.to_string();
      case EmptyReference:
        return "emptied the reference at " + at.to_string();
    }
    return {};
  }

  json apply(const json& original) const {
    json doc = original;
    json& node = doc[at];
    switch (kind) {
      case RemoveKey:
        node.erase(key);
        break;
      case RemoveElement:
        node.erase(index);
        break;
      case BreakReference:
        if (node.contains("object")) {
          node["object"] = node["object"].get<std::string>() + "/Missing";
        } else {
          node["template"] = node["template"].get<std::string>() + "_Missing";
        }
        break;
      case EmptyReference:
        node = nullptr;
        break;
    }
    return doc;
  }
};

bool isReference(const json& node) {
  return node.is_object() && node.size() == 1 &&
         ((node.contains("object") && node["object"].is_string()) ||
          (node.contains("template") && node["template"].is_string()));
}

void collectDamage(const json& node, const json::json_pointer& at, int templateIndex,
                   std::vector<Damage>& out) {
  if (node.is_object()) {
    for (auto it = node.begin(); it != node.end(); ++it) {
      out.push_back({Damage::RemoveKey, at, it.key(), 0, templateIndex});
    }
    if (isReference(node)) {
      out.push_back({Damage::BreakReference, at, {}, 0, templateIndex});
      out.push_back({Damage::EmptyReference, at, {}, 0, templateIndex});
    } else if (node.contains("template") && node["template"].is_string()) {
      out.push_back({Damage::BreakReference, at, {}, 0, templateIndex});  // an instance
    }
    for (auto it = node.begin(); it != node.end(); ++it) {
      const bool list = it.value().is_array();
      const std::string& key = it.key();
      if (list &&
          (key == "components" || key == "children" || key == "objects" || key == "templates")) {
        for (std::size_t i = 0; i < it.value().size(); ++i) {
          const int t = at.empty() && key == "templates" ? static_cast<int>(i) : templateIndex;
          out.push_back({Damage::RemoveElement, at / key, {}, i, t});
        }
      }
      for (std::size_t i = 0; list && i < it.value().size(); ++i) {
        const int t = at.empty() && key == "templates" ? static_cast<int>(i) : templateIndex;
        collectDamage(it.value()[i], at / key / i, t, out);
      }
      if (!list) collectDamage(it.value(), at / key, templateIndex, out);
    }
  } else if (node.is_array()) {
    for (std::size_t i = 0; i < node.size(); ++i) {
      collectDamage(node[i], at / i, templateIndex, out);
    }
  }
}

/// A node as a damage sees it: names and positions left out, so that the same damage to pieces
/// that differ only there (the seven floor tiles, the ten keys of a row) counts once.
std::string likeness(const json& node) {
  if (!node.is_object()) return node.dump();
  json copy = node;
  copy.erase("name");
  copy.erase("position");
  return copy.dump();
}

/// What makes two damages alike: the kind, what they remove or break, and the node it is in.
std::string signature(const json& doc, const Damage& d) {
  const std::string kind = std::to_string(static_cast<int>(d.kind)) + ":";
  switch (d.kind) {
    case Damage::RemoveKey:
      return kind + d.key + ":" + likeness(doc[d.at]);
    case Damage::RemoveElement:
      return kind + d.at.back() + ":" + likeness(doc[d.at][d.index]);
    case Damage::BreakReference:
    case Damage::EmptyReference:
      if (d.at.empty()) return kind + likeness(doc);
      return kind + d.at.back() + ":" + likeness(doc[d.at.parent_pointer()]);
  }
  return kind;
}

/// Every damage of a document, alike ones once.
std::vector<Damage> damageOf(const json& doc) {
  std::vector<Damage> all;
  collectDamage(doc, json::json_pointer(), -1, all);
  std::set<std::string> seen;
  std::vector<Damage> out;
  for (const Damage& d : all) {
    if (seen.insert(signature(doc, d)).second) out.push_back(d);
  }
  return out;
}

/// Sanitizer builds play each damaged copy many times slower: they play every kStride-th damage
/// (a fixed choice), the plain build plays them all.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStride = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kStride = 8;
#else
constexpr std::size_t kStride = 1;
#endif
#else
constexpr std::size_t kStride = 1;
#endif

// ---- which scene plays a file ----

/// Every template name a JSON tree names (instances and references alike).
void namedTemplates(const json& node, std::set<std::string>& out) {
  if (node.is_object()) {
    if (node.contains("template") && node["template"].is_string()) {
      out.insert(node["template"].get<std::string>());
    }
    for (const auto& v : node) namedTemplates(v, out);
  } else if (node.is_array()) {
    for (const auto& v : node) namedTemplates(v, out);
  }
}

/// The real project read once: its scenes, its templates and what uses what.
class Project {
 public:
  Project() {
    const json list = json::parse(readText(kScenes / "list.json"));
    for (const auto& s : list["scenes"]) {
      const std::string name = s.get<std::string>();
      if (fs::exists(kScenes / (name + ".json"))) scenes.push_back(name);
    }
    if (fs::is_directory(kScenes / "templates")) {
      for (const auto& e : fs::directory_iterator(kScenes / "templates")) {
        if (e.path().extension() != ".json") continue;
        const json doc = json::parse(readText(e.path()), nullptr, false);
        if (!doc.is_object() || !doc.contains("templates")) continue;
        for (const auto& t : doc["templates"]) {
          if (t.contains("name") && t["name"].is_string()) namedTemplates(t, uses_[t["name"]]);
        }
      }
    }
  }

  /// The templates a tree uses, directly or through other templates.
  std::set<std::string> closure(std::set<std::string> names) const {
    std::vector<std::string> todo(names.begin(), names.end());
    while (!todo.empty()) {
      const std::string n = todo.back();
      todo.pop_back();
      const auto it = uses_.find(n);
      if (it == uses_.end()) continue;
      for (const std::string& m : it->second) {
        if (names.insert(m).second) todo.push_back(m);
      }
    }
    return names;
  }

  /// How to play a damaged template: the first scene that uses it (else "Level_1"), with
  /// every block slot of the scene's run controller pointed at a block that holds it.
  std::vector<std::string> playTemplate(const std::string& name) const {
    std::string scene;
    json doc;
    for (const std::string& s : scenes) {
      doc = json::parse(readText(kScenes / (s + ".json")), nullptr, false);
      std::set<std::string> used;
      namedTemplates(doc, used);
      if (closure(used).count(name)) {
        scene = s;
        break;
      }
    }
    if (scene.empty()) {
      scene = "Level_1";
      doc = json::parse(readText(kScenes / "Level_1.json"), nullptr, false);
    }
    std::vector<std::string> args{"--scene", scene};
    const auto [hub, slots] = blockSlots(doc);
    for (const auto& [field, block] : slots) {
      if (!closure({block}).count(name)) continue;
      for (const auto& [other, unused] : slots) {
        args.push_back("--set");
        args.push_back(hub + ".LevelInterface." + other + "={\"template\":\"" + block + "\"}");
      }
      break;
    }
    return args;
  }

  std::vector<std::string> scenes;  ///< in list order, those with a file

 private:
  /// The run controller's object and its block fields (blockA_1 ...) with their templates.
  static std::pair<std::string, std::vector<std::pair<std::string, std::string>>> blockSlots(
      const json& scene) {
    std::vector<std::pair<std::string, std::string>> slots;
    if (!scene.is_object() || !scene.contains("objects")) return {};
    for (const auto& o : scene["objects"]) {
      if (!o.is_object() || !o.contains("components") || !o.contains("name")) continue;
      for (const auto& c : o["components"]) {
        if (c.value("type", "") != "LevelInterface") continue;
        for (auto it = c.begin(); it != c.end(); ++it) {
          if (it.key().rfind("block", 0) == 0 && isReference(it.value()) &&
              it.value().contains("template")) {
            slots.emplace_back(it.key(), it.value()["template"].get<std::string>());
          }
        }
        return {o["name"].get<std::string>(), slots};
      }
    }
    return {};
  }

  std::map<std::string, std::set<std::string>> uses_;
};

const Project& project() {
  static const Project p;
  return p;
}

// ---- the test over every file ----

/// Scene files and template files, relative to scenes/.
std::vector<std::string> dataFiles() {
  std::vector<std::string> files{"list.json"};
  std::vector<std::string> more;
  for (const auto& e : fs::directory_iterator(kScenes)) {
    if (e.path().extension() == ".json" && e.path().filename() != "list.json") {
      more.push_back(e.path().filename().string());
    }
  }
  if (fs::is_directory(kScenes / "templates")) {
    for (const auto& e : fs::directory_iterator(kScenes / "templates")) {
      if (e.path().extension() == ".json")
        more.push_back("templates/" + e.path().filename().string());
    }
  }
  std::sort(more.begin(), more.end());
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

class DamagedFile : public ::testing::TestWithParam<std::string> {
 protected:
  DamagedFile()
      : root_(fs::temp_directory_path() /
              ("ms-faults-" + std::to_string(::getpid()) + "-" + testName())) {}
  ~DamagedFile() override { fs::remove_all(root_); }

  static std::string testName() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  /// The arguments that play the file (before any damage).
  std::vector<std::string> playArgs(const std::string& file, int templateIndex,
                                    const json& original) const {
    if (file.rfind("templates/", 0) == 0) {
      // Damage to the file as a whole plays as damage to its first template.
      const json& t = original["templates"][static_cast<std::size_t>(std::max(templateIndex, 0))];
      if (t.contains("name") && t["name"].is_string()) {
        return project().playTemplate(t["name"].get<std::string>());
      }
      return {"--scene", "Level_1"};
    }
    if (file == "list.json") return {"--scene", project().scenes.front()};
    return {"--scene", fs::path(file).stem().string()};
  }

  /// Plays one damaged copy in a worker's own folder; returns "" or what went wrong.
  std::string play(const fs::path& dir, const std::string& file, const std::string& damaged,
                   std::vector<std::string> args, const std::string& what) const {
    writeText(dir / file, damaged);
    std::vector<std::string> all{"--headless", "--scenes",   dir.string(),
                                 "--seconds",  kPlaySeconds, "--autoplay"};
    all.insert(all.end(), args.begin(), args.end());
    const Outcome out = runGame(all, dir.parent_path() / (dir.filename().string() + ".log"));
    if (out.exitedWith(0)) return {};
    if (out.exitedWith(2)) {
      // The error names the damaged file, or the file whose reference the damage broke (a
      // removed template or layer shows where it is missed), with the JSON path.
      const std::string named = "mainspring: " + dir.string() + "/";
      const auto at = out.output.find(named);
      if (at != std::string::npos && out.output.find(".json: /", at) != std::string::npos) {
        return {};
      }
      return what + ": exit 2 without naming a scene file: " + out.output.substr(0, 400);
    }
    return what + ": " + out.describe() + ": " + out.output.substr(0, 1500);
  }

  fs::path root_;
};

TEST_P(DamagedFile, StopsWithAnErrorNamingItOrPlaysWithoutCrashing) {
  const std::string file = GetParam();
  const std::string text = readText(kScenes / file);
  const json original = json::parse(text, nullptr, false);
  ASSERT_FALSE(original.is_discarded()) << file << " is not valid JSON";
  std::vector<Damage> damage;
  const std::vector<Damage> every = damageOf(original);
  for (std::size_t i = 0; i < every.size(); i += kStride) damage.push_back(every[i]);
  ASSERT_FALSE(damage.empty());

  const unsigned workers = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<fs::path> dirs;
  for (unsigned w = 0; w < workers; ++w) {
    dirs.push_back(root_ / ("w" + std::to_string(w)));
    fs::create_directories(dirs.back());
    fs::copy(kScenes, dirs.back(), fs::copy_options::recursive);
  }

  // The undamaged file must play, or the faults below would mean nothing.
  const std::string baseline = play(dirs[0], file, text, playArgs(file, 0, original), "undamaged");
  ASSERT_EQ(baseline, "") << "the real " << file << " does not play cleanly";

  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::vector<std::string> faults;
  auto work = [&](const fs::path& dir) {
    for (std::size_t i = next++; i < damage.size(); i = next++) {
      const Damage& d = damage[i];
      const std::string fault =
          play(dir, file, d.apply(original).dump(1), playArgs(file, d.templateIndex, original),
               file + ": " + d.describe());
      if (!fault.empty()) {
        std::lock_guard lock(mutex);
        faults.push_back(fault);
      }
    }
    writeText(dir / file, text);
  };
  std::vector<std::thread> threads;
  for (const fs::path& dir : dirs) threads.emplace_back(work, dir);
  for (std::thread& t : threads) t.join();

  std::sort(faults.begin(), faults.end());
  std::string report;
  for (std::size_t i = 0; i < faults.size() && i < 15; ++i) report += faults[i] + "\n";
  EXPECT_TRUE(faults.empty()) << faults.size() << " of " << damage.size() << " damaged copies of "
                              << file << " went wrong:\n"
                              << report;
}

INSTANTIATE_TEST_SUITE_P(RealScenes, DamagedFile, ::testing::ValuesIn(dataFiles()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// ---- damaged files the binary is started with ----

class StartFiles : public ::testing::Test {
 protected:
  StartFiles()
      : dir_(fs::temp_directory_path() / ("ms-faults-start-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~StartFiles() override { fs::remove_all(dir_); }

  /// Runs a short scene with a dump; the dump's log lines (empty when it did not run).
  std::vector<std::string> runAndReadLog(std::vector<std::string> args, Outcome& out) {
    const fs::path dump = dir_ / "dump.json";
    fs::remove(dump);
    args.insert(args.end(), {"--headless", "--scene", "Test_Physics", "--frames", "30", "--dump",
                             dump.string()});
    out = runGame(args, dir_ / "out.log");
    std::vector<std::string> lines;
    const json j = json::parse(readText(dump), nullptr, false);
    if (j.is_object() && j.contains("log")) {
      for (const auto& l : j["log"]) lines.push_back(l.get<std::string>());
    }
    return lines;
  }

  fs::path dir_;
};

struct DamagedStore {
  const char* name;
  const char* content;
};

class DamagedStoreFile : public StartFiles, public ::testing::WithParamInterface<DamagedStore> {};

TEST_P(DamagedStoreFile, IsKeptAsideWithOneLineAndTheGameRuns) {
  const fs::path prefs = dir_ / "prefs.json";
  const std::string content = GetParam().content;
  writeText(prefs, content);
  Outcome out;
  const auto log = runAndReadLog({"--prefs", prefs.string()}, out);
  ASSERT_TRUE(out.exitedWith(0)) << out.describe() << "\n" << out.output;
  const auto damaged = std::count_if(log.begin(), log.end(), [&](const std::string& l) {
    return l.find(prefs.string()) != std::string::npos;
  });
  EXPECT_EQ(damaged, 1) << "one log line names the store file";
  const fs::path aside = prefs.string() + ".damaged-1";
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(readText(aside), content) << "the damaged copy is kept as it was";
  // The store saved on quit is whole again, and the next start reads it without a word.
  std::map<std::string, PreferencesStore::Value, std::less<>> values;
  EXPECT_TRUE(PreferencesStore::parse(readText(prefs), values)) << readText(prefs);
  const auto again = runAndReadLog({"--prefs", prefs.string()}, out);
  EXPECT_TRUE(out.exitedWith(0));
  EXPECT_TRUE(std::none_of(again.begin(), again.end(), [&](const std::string& l) {
    return l.find(prefs.string()) != std::string::npos;
  }));
  EXPECT_FALSE(fs::exists(prefs.string() + ".damaged-2"));
}

INSTANTIATE_TEST_SUITE_P(
    Contents, DamagedStoreFile,
    ::testing::Values(
        DamagedStore{"garbage", "\x01\x02 not a store \xff"}, DamagedStore{"empty", ""},
        DamagedStore{"truncated", "{\"float\":{\"MusicVolume\":0.5},\"format\":1,\"int\":{\"Ke"},
        DamagedStore{"wrongTypes", "{\"float\":{},\"format\":1,\"int\":{\"Keys\":\"many\"}}"},
        DamagedStore{"otherFormat", "{\"float\":{},\"format\":99,\"int\":{}}"},
        DamagedStore{"array", "[1, 2, 3]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartFiles, FolderInPlaceOfTheStoreIsAnErrorAndStaysWhereItIs) {
  const fs::path prefs = dir_ / "prefs.json";
  fs::create_directories(prefs / "inside");
  Outcome out;
  runAndReadLog({"--prefs", prefs.string()}, out);
  EXPECT_TRUE(out.exitedWith(2)) << out.describe() << "\n" << out.output;
  EXPECT_NE(out.output.find(prefs.string() + ": is a folder"), std::string::npos) << out.output;
  EXPECT_TRUE(fs::is_directory(prefs / "inside"));
  EXPECT_FALSE(fs::exists(prefs.string() + ".damaged-1"));
}

TEST_F(StartFiles, DamagedServicesFileIsKeptAsideWithOneLineAndTheGameRuns) {
  const fs::path services = dir_ / "services.json";
  writeText(services, "{\"achievements\": [1, 2");
  Outcome out;
  const auto log = runAndReadLog({"--services", services.string()}, out);
  ASSERT_TRUE(out.exitedWith(0)) << out.describe() << "\n" << out.output;
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [&](const std::string& l) {
                            return l.find(services.string()) != std::string::npos;
                          }),
            1);
  EXPECT_EQ(readText(services.string() + ".damaged-1"), "{\"achievements\": [1, 2");
}

TEST_F(StartFiles, TruncatedReplayStopsWithAnErrorNamingIt) {
  const fs::path replay = dir_ / "run.replay.json";
  Outcome out;
  runAndReadLog({"--record", replay.string()}, out);
  ASSERT_TRUE(out.exitedWith(0)) << out.output;
  const std::string whole = readText(replay);
  for (const std::size_t keep : {std::size_t{0}, whole.size() / 3, whole.size() - 2}) {
    writeText(replay, whole.substr(0, keep));
    const Outcome bad = runGame({"--headless", "--replay", replay.string()}, dir_ / "bad.log");
    EXPECT_TRUE(bad.exitedWith(2)) << keep << " bytes: " << bad.describe();
    EXPECT_NE(bad.output.find(replay.string()), std::string::npos) << bad.output;
  }
}

}  // namespace
}  // namespace ms
