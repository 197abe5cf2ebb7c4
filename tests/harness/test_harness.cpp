// The headless harness: input scripts, the command line, the dump and determinism, driven
// through the real binary where the whole run is the point.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/input_script.h"

namespace ms {
namespace {

namespace fs = std::filesystem;

struct ScriptError {
  const char* name;
  const char* text;
  const char* reason;
};

class BadScript : public ::testing::TestWithParam<ScriptError> {};

TEST_P(BadScript, NamesTheFileLineAndReason) {
  std::vector<ScriptAction> actions;
  std::string error;
  EXPECT_FALSE(parseInputScript(GetParam().text, "run.txt", actions, error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_EQ(error.rfind("run.txt:", 0), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadScript,
    ::testing::Values(ScriptError{"noTime", "press space\n", "run.txt:1: expected a time"},
                      ScriptError{"unknownAction", "0.5 jump\n", "run.txt:1: unknown action"},
                      ScriptError{"badKey", "# comment\n0.5 press escape\n",
                                  "run.txt:2: press takes space or mouse"},
                      ScriptError{"badKeyKey", "1 key q\n", "key takes escape, r or space"},
                      ScriptError{"pointerArgs", "1 pointer 3\n", "pointer takes two numbers"},
                      ScriptError{"pointerHuge", "0 pointer 0 1e39\n", "out of range"},
                      ScriptError{"backwards", "2 quit\n1 quit\n",
                                  "run.txt:2: times must not go back"},
                      ScriptError{"negative", "-1 quit\n", "expected a time"},
                      ScriptError{"clickNoName", "1 click\n", "click takes an object name"},
                      ScriptError{"quitArgs", "1 quit now\n", "quit takes nothing"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputScript, ParsesEveryAction) {
  const char* text =
      "0 press space # jump\n0.5 down mouse\n0.6 up mouse\n1 key escape\n1 key r\n"
      "1.5 pointer 2.5 -1\n2 hover Main Camera\n2 click Button\n3 quit\n";
  std::vector<ScriptAction> actions;
  std::string error;
  ASSERT_TRUE(parseInputScript(text, "ok.txt", actions, error)) << error;
  ASSERT_EQ(actions.size(), 9u);
  EXPECT_EQ(actions[3].key, Key::Escape);
  EXPECT_EQ(actions[4].key, Key::R);
  EXPECT_FLOAT_EQ(actions[5].point.y, -1);
  EXPECT_EQ(actions[6].name, "Main Camera");
  EXPECT_EQ(actions[8].kind, ScriptAction::Kind::Quit);
}

// ---- the binary ----

struct RunResult {
  int code = -1;
  std::string output;
};

RunResult runBinary(const std::string& args) {
  const std::string cmd = std::string(MS_BINARY) + " " + args + " 2>&1";
  RunResult r;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) r.output.append(buf, n);
  const int status = pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Binary : public ::testing::Test {
 protected:
  Binary() : dir(fs::temp_directory_path() / ("ms-harness-" + std::to_string(::getpid()))) {
    fs::create_directories(dir);
  }
  ~Binary() override { fs::remove_all(dir); }
  std::string file(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(Binary, WritesTheDumpWithEveryTopLevelKey) {
  const RunResult r = runBinary("--headless --scene Test_Physics --seconds 2 --dump " +
                                file("out.json") + " --pref Keys=450 --pref MusicVolume=0.2");
  ASSERT_EQ(r.code, 0) << r.output;
  const auto j = nlohmann::json::parse(readAll(file("out.json")));
  for (const char* key : {"scene", "frame", "time", "timeScale", "scenesLoaded", "log", "prefs",
                          "prefsSaved", "services", "objects"}) {
    EXPECT_TRUE(j.contains(key)) << key;
  }
  EXPECT_EQ(j["scene"], "Test_Physics");
  EXPECT_EQ(j["frame"], 120);
  EXPECT_EQ(j["prefs"]["Keys"], 450);
  EXPECT_FLOAT_EQ(j["prefs"]["MusicVolume"].get<float>(), 0.2f);
  EXPECT_EQ(j["services"]["ids"].size(), 13u);
  bool crateResting = false;
  for (const auto& o : j["objects"]) {
    if (o["name"] == "Crate") crateResting = o["position"][1].get<float>() < -2.9f;
  }
  EXPECT_TRUE(crateResting) << "the crate falls onto the ground";
}

TEST_F(Binary, TwoRunsWithTheSameSeedAndScriptGiveTheSameDump) {
  std::ofstream(file("in.txt"))
      << "0.1 press space\n0.5 pointer 1 1\n1 key escape\n1.2 key escape\n";
  for (const char* name : {"a.json", "b.json"}) {
    const RunResult r = runBinary("--headless --scene Test_Physics --seconds 2 --seed 5 --input " +
                                  file("in.txt") + " --dump " + file(name));
    ASSERT_EQ(r.code, 0) << r.output;
  }
  EXPECT_EQ(readAll(file("a.json")), readAll(file("b.json")));
}

TEST_F(Binary, AReplayOfARecordedRunEndsInTheSameState) {
  // The recorded run sees the autopilot, a script and a stored value; the replay has only the
  // record, whose store, seed and first scene it restores.
  std::ofstream(file("in.txt")) << "3 key escape\n3.5 key escape\n";
  const RunResult rec = runBinary(
      "--headless --scene Level_1 --autoplay --seconds 12 --seed 21 "
      "--pref Keys=7 --input " +
      file("in.txt") + " --record " + file("run.rec") + " --dump " + file("recorded.json"));
  ASSERT_EQ(rec.code, 0) << rec.output;
  const RunResult rep =
      runBinary("--headless --replay " + file("run.rec") + " --dump " + file("replayed.json"));
  ASSERT_EQ(rep.code, 0) << rep.output;
  EXPECT_EQ(readAll(file("recorded.json")), readAll(file("replayed.json")));
  const auto j = nlohmann::json::parse(readAll(file("replayed.json")));
  EXPECT_EQ(j["frame"], 720);
}

TEST_F(Binary, ADamagedRecordIsRefused) {
  std::ofstream(file("bad.rec")) << "{\"format\": 1, \"seed\": 1}";
  const RunResult r = runBinary("--headless --replay " + file("bad.rec"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("not a recording"), std::string::npos) << r.output;
}

struct BadArgs {
  const char* name;
  const char* args;
  const char* message;
};

class BadArguments : public Binary, public ::testing::WithParamInterface<BadArgs> {};

TEST_P(BadArguments, ExitWithCodeTwoAndAClearMessage) {
  std::ofstream(file("bad.txt")) << "0.5 fly\n";
  std::string args = GetParam().args;
  if (const auto at = args.find("BAD"); at != std::string::npos)
    args.replace(at, 3, file("bad.txt"));
  const RunResult r = runBinary("--headless " + args);
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadArguments,
    ::testing::Values(
        BadArgs{"unknownScene", "--scene Nowhere --frames 1", "no scene named"},
        BadArgs{"badDt", "--dt zero --frames 1", "--dt zero"},
        BadArgs{"badPref", "--scene Test_Physics --pref Keys=many", "--pref Keys=many"},
        BadArgs{"badSet", "--scene Test_Physics --set Crate=1", "--set Crate=1"},
        BadArgs{"setUnknownObject", "--scene Test_Physics --set Ghost.Rigidbody2D.mass=1",
                "no object named \"Ghost\""},
        BadArgs{"badScript", "--scene Test_Physics --input BAD", "bad.txt:1: unknown action"},
        BadArgs{"unknownFlag", "--teleport", "teleport"},
        BadArgs{"unknownRenderer", "--renderer metal --frames 1", "--renderer"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ms
