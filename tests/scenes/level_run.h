#pragma once
// Runs the real binary headless on a level and reads its JSON dump: the scene tests look at a
// whole run the way a player would see it (what is on screen, what was stored and reported).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace ms::test {

using nlohmann::json;

/// One headless run: its exit code, what it printed and its dump (null when none was written).
struct LevelRun {
  int code = -1;
  std::string output;
  json dump;

  /// The object at this path, or null.
  const json* object(const std::string& path) const {
    if (!dump.contains("objects")) return nullptr;
    for (const json& o : dump["objects"]) {
      if (o["path"] == path) return &o;
    }
    return nullptr;
  }
  /// Root objects with this name, in dump order.
  std::vector<const json*> roots(const std::string& name) const {
    std::vector<const json*> out;
    if (!dump.contains("objects")) return out;
    for (const json& o : dump["objects"]) {
      if (o["parent"].is_null() && o["name"] == name) out.push_back(&o);
    }
    return out;
  }
  /// A field of a behaviour on the object at path (null json when missing).
  json field(const std::string& path, const std::string& behaviour, const std::string& name) const {
    const json* o = object(path);
    if (!o || !(*o)["behaviours"].contains(behaviour)) return nullptr;
    const json& b = (*o)["behaviours"][behaviour];
    return b.contains(name) ? b[name] : json(nullptr);
  }
  json controller(const std::string& name) const {
    return field("LevelInterface", "LevelInterface", name);
  }
  /// The text of the TextLabel at path ("" when missing).
  std::string text(const std::string& path) const {
    const json* o = object(path);
    if (!o || !(*o)["components"].contains("TextLabel")) return "";
    return (*o)["components"]["TextLabel"]["text"].get<std::string>();
  }
  bool died() const { return dump.contains("prefs") && dump["prefs"].contains("CountDeath"); }
  /// Where the runner last died, as the log says ("x 12.30, y -3.70"); "" when it did not.
  /// The level's own fields are reset when the autopilot restarts it.
  std::string deathPlace() const {
    static const std::string kLine = "level: the runner died at ";
    std::string place;
    if (!dump.contains("log")) return place;
    for (const json& line : dump["log"]) {
      const std::string text = line.get<std::string>();
      if (text.rfind(kLine, 0) == 0) place = text.substr(kLine.size());
    }
    return place;
  }
};

/// Quotes one argument for the shell.
inline std::string quoted(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

/// Runs `mainspring --headless --dump FILE ARGS...` and reads the dump.
/// Writes an input script to a temporary file of this process and returns its path.
inline std::string writeScript(const std::string& text) {
  static int counter = 0;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("ms-script-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".txt");
  std::ofstream(path) << text;
  return path.string();
}

inline LevelRun runHeadless(const std::vector<std::string>& args) {
  namespace fs = std::filesystem;
  static int counter = 0;
  const fs::path dumpFile = fs::temp_directory_path() / ("ms-level-" + std::to_string(::getpid()) +
                                                         "-" + std::to_string(counter++) + ".json");
  std::string cmd = quoted(MS_BINARY) + " --headless --dump " + quoted(dumpFile.string());
  for (const std::string& a : args) cmd += " " + quoted(a);
  cmd += " 2>&1";
  LevelRun run;
  if (FILE* pipe = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) run.output.append(buf, n);
    const int status = ::pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::ifstream in(dumpFile);
  if (in) {
    std::stringstream ss;
    ss << in.rdbuf();
    run.dump = json::parse(ss.str(), nullptr, false);
  }
  fs::remove(dumpFile);
  return run;
}

/// Level_1 for `seconds`, with extra arguments.
inline LevelRun runLevel1(double seconds, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"--scene", "Level_1", "--seconds", std::to_string(seconds)};
  args.insert(args.end(), extra.begin(), extra.end());
  return runHeadless(args);
}

/// --set arguments that fill every pool slot of level 1 (both score bands) with one block.
inline std::vector<std::string> poolOf(const std::string& block) {
  std::vector<std::string> out;
  for (const char* pool : {"blockA_", "blockB_"}) {
    for (int n = 1; n <= 9; ++n) {
      out.push_back("--set");
      out.push_back("LevelInterface.LevelInterface." + std::string(pool) + std::to_string(n) +
                    "={\"template\":\"" + block + "\"}");
    }
  }
  return out;
}

inline float xOf(const json& o) {
  return o["position"][0].get<float>();
}
inline float yOf(const json& o) {
  return o["position"][1].get<float>();
}

}  // namespace ms::test
