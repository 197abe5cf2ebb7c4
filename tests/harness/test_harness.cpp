// The headless harness: input scripts, the command line, the dump and determinism, driven
// through the real binary where the whole run is the point.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <utility>

#include "app/input_script.h"

namespace ms {
namespace {

namespace fs = std::filesystem;

// One row of the bad-script table. A row holds a whole script as text, so the parser is tested
// without a file on disk.
struct ScriptError {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // characters gtest accepts there: letters, digits and underscores.
  const char* name;
  const char* text;
  // Sought anywhere in the error. Rows that begin it with "run.txt:1:" or "run.txt:2:" pin the
  // line number too; the others pin the wording alone.
  const char* reason;
};

class BadScript : public ::testing::TestWithParam<ScriptError> {};

// The parser gets the script as text and "run.txt" only as the name to put in its errors. The last
// check finds that name at position 0, so the error has to begin with it even in rows whose reason
// leaves it out.
TEST_P(BadScript, NamesTheFileLineAndReason) {
  std::vector<ScriptAction> actions;
  std::string error;
  EXPECT_FALSE(parseInputScript(GetParam().text, "run.txt", actions, error));
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_EQ(error.rfind("run.txt:", 0), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadScript,
    ::testing::Values(
        ScriptError{"noTime", "press space\n", "run.txt:1: expected a time"},
        ScriptError{"unknownAction", "0.5 jump\n", "run.txt:1: unknown action"},
        ScriptError{"badKey", "# comment\n0.5 press escape\n",
                    "run.txt:2: press takes space, mouse or pad"},
        ScriptError{"badKeyKey", "1 key q\n",
                    "key takes escape, r, space, south, west, north or start"},
        ScriptError{"badUnplug", "1 unplug mouse\n", "unplug takes pad"},
        ScriptError{"pointerArgs", "1 pointer 3\n", "pointer takes two numbers"},
        ScriptError{"pointerHuge", "0 pointer 0 1e39\n", "out of range"},
        ScriptError{"backwards", "2 quit\n1 quit\n", "run.txt:2: times must not go back"},
        ScriptError{"negative", "-1 quit\n", "expected a time"},
        ScriptError{"clickNoName", "1 click\n", "click takes an object name"},
        ScriptError{"quitArgs", "1 quit now\n", "quit takes nothing"},
        ScriptError{"dragBeyondOne", "1 drag MusicSlider 1.5\n", "drag takes a value from 0 to 1"},
        ScriptError{"dragBelowZero", "1 drag MusicSlider -0.1\n",
                    "drag takes a value from 0 to 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers a script saved by an editor that puts the three UTF-8 mark bytes in front. If they were
// left in the line, its first word would not read as a time.
TEST(InputScript, AByteOrderMarkIsNoPartOfTheFirstLine) {
  std::vector<ScriptAction> actions;
  std::string error;
  // The literal is split in two because a hex escape takes in every hex digit that follows it.
  // Written as one string, the 0 of "0.5" would be read as part of \xBF.
  ASSERT_TRUE(
      parseInputScript("\xEF\xBB\xBF"
                       "0.5 press space\n",
                       "bom.txt", actions, error))
      << error;
  // One action with the time 0.5 shows that the mark neither made a line of its own nor spoiled
  // the number behind it.
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_DOUBLE_EQ(actions[0].time, 0.5);
}

// Nine lines give nine actions in the order of the lines, so actions[3] is the first key line and
// actions[8] is the quit. The script also covers a comment after an action and two actions at the
// same time (1 and 1, 2 and 2): times may repeat, they only must not go back.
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
  // The name holds a blank, so hover has to take the rest of the line as the name and not just the
  // next word.
  EXPECT_EQ(actions[6].name, "Main Camera");
  EXPECT_EQ(actions[8].kind, ScriptAction::Kind::Quit);
}

// ---- the binary ----

struct RunResult {
  // Stays -1 when the command could not be started or did not exit by itself. No test here expects
  // -1, so such a run cannot pass for a success (0) or a refusal (2).
  int code = -1;
  std::string output;
};

// Runs the command through the shell and waits for its end. Errors are joined to the normal
// output, so tests can look for a message without caring which stream it came from. The
// redirection is added at the end of the text: in a command joined with ; or && it would cover the
// last part only.
RunResult runCommand(const std::string& command) {
  const std::string cmd = command + " 2>&1";
  RunResult r;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) r.output.append(buf, n);
  // pclose gives a wait status, not an exit code, so it has to be unpacked. A shell ended by a
  // signal becomes -1. If the shell outlives a program that was killed, it reports 128 plus the
  // signal number, which is neither 0 nor 2.
  const int status = pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// env: a prefix such as "env -u DISPLAY" or "SDL_VIDEODRIVER=offscreen".
RunResult runBinary(const std::string& args, const std::string& env = "") {
  // The shell splits the arguments, which is how '' in a table row reaches the binary as an empty
  // value. For the same reason a path put into args must not contain blanks, as nothing here
  // quotes it.
  return runCommand(env + " " + std::string(MS_BINARY) + " " + args);
}

// A file that is missing or cannot be opened reads as an empty string, with no error. Tests that
// compare two files therefore check the exit codes of the runs first.
std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Gives each test an empty folder of its own and removes it afterwards, with whatever the run left
// in it. The derived fixtures below rely on this: names such as store.json or run.rec can be used
// again in every test, and a ".damaged-1" file can only come from the test's own run.
class Binary : public ::testing::Test {
 protected:
  // The process number keeps test processes that run side by side apart. Within one process the
  // tests run one after the other, so they can share the path, as each destructor clears it for
  // the next test.
  Binary() : dir(fs::temp_directory_path() / ("ms-harness-" + std::to_string(::getpid()))) {
    fs::create_directories(dir);
  }
  ~Binary() override { fs::remove_all(dir); }
  std::string file(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

// Checks the dump's top-level keys, then a few values that can be worked out from the command line
// and the scene.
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
  // Two seconds make 120 frames, which is a headless step of 1/60 s when no --dt is given.
  EXPECT_EQ(j["frame"], 120);
  EXPECT_EQ(j["prefs"]["Keys"], 450);
  // Read back as a float and compared with a small tolerance, since 0.2 has no exact binary form.
  EXPECT_FLOAT_EQ(j["prefs"]["MusicVolume"].get<float>(), 0.2f);
  EXPECT_EQ(j["services"]["ids"].size(), 13u);
  // Starts as false, so a dump without any object named Crate fails as well, not only one where
  // the crate is still in the air.
  bool crateResting = false;
  for (const auto& o : j["objects"]) {
    if (o["name"] == "Crate") crateResting = o["position"][1].get<float>() < -2.9f;
  }
  EXPECT_TRUE(crateResting) << "the crate falls onto the ground";
}

// The dumps are compared as text, so the order of keys and the way numbers are printed must repeat
// too, not just the values. Both exit codes are checked first, because two missing dumps would
// also compare as equal.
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
  // The record and the dump come from one run, so recorded.json is the state the replay has to
  // reach. The replay below gets neither --scene nor --seconds: what it plays and for how long
  // comes from the record.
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
  // 12 seconds at 60 frames each make 720. This rules out two dumps that agree only because both
  // runs stopped early.
  EXPECT_EQ(j["frame"], 720);
}

// The text is valid JSON with the right format number but has no scene and no frames, so the
// refusal has to come from checking the content and not from the JSON parser.
TEST_F(Binary, ADamagedRecordIsRefused) {
  std::ofstream(file("bad.rec")) << "{\"format\": 1, \"seed\": 1}";
  const RunResult r = runBinary("--headless --replay " + file("bad.rec"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("not a recording"), std::string::npos) << r.output;
}

// One row of the bad-argument table: the command line after --headless and a piece of the message
// it must cause. Both may hold the marks that withFiles replaces with paths.
struct BadArgs {
  const char* name;
  const char* args;
  const char* message;
};

// Binary is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base. The fixture's folder is what the marks in a row
// point to.
class BadArguments : public Binary, public ::testing::WithParamInterface<BadArgs> {
 protected:
  // BAD: a script with an unknown action; CLICK: a script that clicks a name nobody bears; DIR:
  // a folder with a file in it, which no run may move or change.
  std::string withFiles(std::string text) const {
    // The marks are replaced one after the other, and a later mark is also sought in paths put in
    // earlier. The file names are lower case so that they hold no mark; a new name or a new mark
    // must keep to that.
    for (const auto& [mark, path] : {std::pair<std::string, std::string>{"BAD", file("bad.txt")},
                                     {"CLICK", file("click.txt")},
                                     {"HIDDEN", file("hidden.txt")},
                                     {"PARKED", file("parked.txt")},
                                     {"NOSLIDER", file("noslider.txt")},
                                     {"DIR", file("folder")}}) {
      for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, mark.size(), path);
        // Goes on behind the path just put in, so a path that happened to contain the mark itself
        // could not be replaced without end. For "--input BAD" the search resumes after the whole
        // path of bad.txt.
        at += path.size();
      }
    }
    return text;
  }
};

// All the files are made for each row, whichever of them the row names, so a row needs no set-up
// of its own. The expected message goes through withFiles too, because the binary prints the real
// path and not the mark.
TEST_P(BadArguments, ExitWithCodeTwoAndAClearMessage) {
  std::ofstream(file("bad.txt")) << "0.5 fly\n";
  std::ofstream(file("click.txt")) << "0.1 hover Crate\n0.5 click Nobody\n";
  std::ofstream(file("hidden.txt")) << "0.5 click DeleteAll\n";
  std::ofstream(file("parked.txt")) << "0.5 drag SoundSlider 0.3\n";
  std::ofstream(file("noslider.txt")) << "0.5 drag Crate 0.3\n";
  fs::create_directories(file("folder"));
  std::ofstream(file("folder") + "/keep.txt") << "mine\n";
  const RunResult r = runBinary("--headless " + withFiles(GetParam().args));
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find(withFiles(GetParam().message)), std::string::npos) << r.output;
  // The last two checks run for each row but matter for those that pass DIR. A store that cannot
  // be read as one is moved aside under ".damaged-1", as DamagedStores shows, and a folder given
  // by mistake must not be treated that way.
  EXPECT_EQ(readAll(file("folder") + "/keep.txt"), "mine\n") << "the folder stays as it was";
  EXPECT_FALSE(fs::exists(file("folder") + ".damaged-1"));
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
        BadArgs{"unknownRenderer", "--renderer metal --frames 1", "--renderer"},
        // Paths that are not files of ours: named, never moved.
        BadArgs{"prefsFolder", "--scene Test_Physics --frames 1 --prefs DIR",
                "--prefs DIR: is a folder, not a file"},
        BadArgs{"servicesFolder", "--scene Test_Physics --frames 1 --services DIR",
                "--services DIR: is a folder, not a file"},
        BadArgs{"prefsDevice", "--scene Test_Physics --frames 1 --prefs /dev/null",
                "--prefs /dev/null: is not a regular file"},
        BadArgs{"inputFolder", "--scene Test_Physics --frames 1 --input DIR",
                "--input DIR: is a folder, not a file"},
        BadArgs{"inputMissing", "--scene Test_Physics --frames 1 --input DIR/none.txt",
                "--input DIR/none.txt: does not exist"},
        BadArgs{"replayFolder", "--replay DIR", "--replay DIR: is a folder"},
        BadArgs{"dumpFolder", "--scene Test_Physics --frames 1 --dump DIR",
                "--dump DIR: is a folder, not a file"},
        BadArgs{"recordDevice", "--scene Test_Physics --frames 1 --record /dev/null",
                "--record /dev/null: is not a regular file"},
        BadArgs{"screenshotNoFolder",
                "--scene Test_Physics --frames 1 --screenshot DIR/none/shot.png",
                "its folder DIR/none does not exist"},
        // Script names judged when the action happens.
        BadArgs{"clickNobody", "--scene Test_Physics --seconds 2 --input CLICK",
                "click.txt:2: no object named \"Nobody\" at 0.5 s"},
        // Only what a player could press: the options' hidden panels are parked out of view.
        BadArgs{"clickOutOfView", "--scene Options --seconds 1 --input HIDDEN",
                "hidden.txt:1: \"DeleteAll\" lies outside the view at 0.5 s"},
        BadArgs{"dragOutOfView", "--scene Options --seconds 1 --input PARKED",
                "parked.txt:1: \"SoundSlider\" lies outside the view at 0.5 s"},
        BadArgs{"dragNoSlider", "--scene Test_Physics --seconds 1 --input NOSLIDER",
                "noslider.txt:1: \"Crate\" is not a slider at 0.5 s"},
        // Empty values and numbers outside what is allowed, each saying what is.
        BadArgs{"emptyScene", "--scene '' --frames 1", "--scene: expected a value, not an empty"},
        BadArgs{"emptySeed", "--seed '' --frames 1", "--seed: expected a value, not an empty"},
        BadArgs{"emptyPrefs", "--prefs '' --frames 1", "--prefs: expected a value, not an empty"},
        BadArgs{"negativeFraction", "--dt -1/-60 --frames 1",
                "--dt -1/-60: expected a frame time above 0 and at most 1 second"},
        BadArgs{"hugeDt", "--dt 1e300 --frames 1",
                "--dt 1e300: expected a frame time above 0 and at most 1 second"},
        BadArgs{"negativeSeconds", "--seconds -2/-1", "--seconds -2/-1: expected a positive"},
        BadArgs{"windowZero", "--window 0x0 --frames 1",
                "--window 0x0: expected WxH from 160x90 to 16384x16384"},
        // Numbers out of range.
        BadArgs{"seedNegative", "--seed -1 --frames 1", "--seed -1: expected a whole number"},
        BadArgs{"seedBeyond64Bits", "--seed 18446744073709551616 --frames 1",
                "--seed 18446744073709551616"},
        BadArgs{"framesBeyondRange", "--frames 99999999999999999999", "--frames 9999"},
        BadArgs{"framesSigned", "--frames +5", "--frames +5"},
        BadArgs{"tinyDt", "--dt 1e-300", "more frames than a run can count"},
        BadArgs{"windowTrailing", "--window 1280x720x", "--window 1280x720x"},
        // A replay brings its own start and length.
        BadArgs{"replayWithOverrides", "--replay DIR/run.rec --scene Level_1 --dt 1/30 --autoplay",
                "drop --scene, --autoplay, --dt"},
        // ... and its own store and overrides, and writes no store.
        BadArgs{"replayWithStore",
                "--replay DIR/run.rec --prefs DIR/p.json --pref Keys=1 --set A.B.c=1 "
                "--services DIR/s.json",
                "drop --prefs, --pref, --set, --services"},
        // Folders no run can write in, checked before the first frame (root included).
        BadArgs{"dumpInSystemFolder", "--scene Test_Physics --frames 1 --dump /proc/dump.json",
                "--dump /proc/dump.json: its folder /proc cannot be written ("},
        BadArgs{"storeUnderSystemFolder",
                "--scene Test_Physics --frames 1 --prefs /proc/none/prefs.json",
                "--prefs /proc/none/prefs.json: its folder /proc cannot be written ("}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamagedStore {
  const char* name;
  const char* flag;
  // The opening of the message, up to the store's path. It tells which of the two stores was
  // damaged.
  const char* line;
};

class DamagedStores : public Binary, public ::testing::WithParamInterface<DamagedStore> {};

// A damaged store does not stop the game: the run ends with 0 and plays on without it. The folder
// is new for each test, so the first free number for the copy is 1. The copy must equal the broken
// text byte for byte, so that the user can still repair it by hand.
TEST_P(DamagedStores, AreKeptAsideWithALineOnStderrEvenWithoutVerbose) {
  const std::string store = file("store.json");
  std::ofstream(store) << "{broken";
  const RunResult r = runBinary("--headless --scene Test_Physics --frames 2 " +
                                std::string(GetParam().flag) + " " + store);
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find(std::string(GetParam().line) + store + " could not be read"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("kept as " + store + ".damaged-1"), std::string::npos) << r.output;
  EXPECT_EQ(readAll(store + ".damaged-1"), "{broken");
}

INSTANTIATE_TEST_SUITE_P(Stores, DamagedStores,
                         ::testing::Values(DamagedStore{"prefs", "--prefs", "preferences: "},
                                           DamagedStore{"services", "--services",
                                                        "game services: "}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart to DamagedStores: here the content is good and only the permissions stand in the
// way. The run must refuse with code 2 instead of moving the file aside and starting from an empty
// store.
TEST_F(Binary, AnUnreadableStoreIsAnErrorAndStaysInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string store = file("prefs.json");
  std::ofstream(store) << "{\"format\": 1}";
  // Takes away every permission of the file itself. The fixture can still delete it, since that
  // depends on the folder's permissions and not on the file's.
  fs::permissions(store, fs::perms::none);
  const RunResult r = runBinary("--headless --scene Test_Physics --frames 1 --prefs " + store);
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("--prefs " + store + ": cannot be read"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(store));
  EXPECT_FALSE(fs::exists(store + ".damaged-1"));
}

TEST_F(Binary, ALinkedStoreIsRewrittenThroughItsLink) {
  // A store kept elsewhere and linked in: the save replaces the file, the link stays.
  const std::string target = file("real.json");
  const std::string link = file("link.json");
  // The link is made before its target exists, which a symbolic link allows. The next line then
  // creates the target with the old value, 3.
  fs::create_symlink(target, link);
  std::ofstream(target) << "{\"format\": 1, \"int\": {\"Keys\": 3}}\n";
  const RunResult r =
      runBinary("--headless --scene Test_Physics --frames 1 --pref Keys=9 --prefs " + link);
  ASSERT_EQ(r.code, 0) << r.output;
  // A save that simply renamed its new file onto the given path would turn the link into a plain
  // file and leave the target at 3. So both are checked: the link is still a link and the target
  // holds the new value 9.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(readAll(target).find("\"Keys\": 9"), std::string::npos) << readAll(target);
}

// Both display variables are removed, and SDL_VIDEODRIVER as well, since a driver named there
// could open a window without a display. The missing prefs.json shows that the refusal comes
// before anything is saved.
TEST_F(Binary, WithoutADisplayAWindowRunSaysHowToRunHeadless) {
  const RunResult r = runBinary("--scene Test_Physics --seconds 1 --prefs " + file("prefs.json"),
                                "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("no display was found"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(file("prefs.json"))) << "nothing was played nor saved";
}

TEST_F(Binary, InAWindowSecondsAreSecondsOfPlay) {
  // The user chose the invisible driver: the window runs, at whatever frame rate it gets, for
  // two seconds of game time (a frame lasts at most 1/3 s).
  const RunResult r = runBinary("--scene Test_Physics --seconds 2 --prefs " + file("prefs.json") +
                                    " --dump " + file("out.json"),
                                "SDL_VIDEODRIVER=offscreen");
  ASSERT_EQ(r.code, 0) << r.output;
  const auto j = nlohmann::json::parse(readAll(file("out.json")));
  // The lower bound leaves a millionth of a second for rounding in the sum of frame times. The
  // upper bound is one longest frame: the run ends with the frame that reaches 2 s, so it can
  // overshoot by less than 1/3 s.
  EXPECT_GE(j["time"].get<double>(), 2.0 - 1e-6);
  EXPECT_LT(j["time"].get<double>(), 2.0 + 1.0 / 3.0);
}

TEST_F(Binary, ScriptLinesTheRunNeverReachedAreTold) {
  std::ofstream(file("late.txt")) << "0.1 press space\n# a comment\n5 press space\n9 quit\n";
  const RunResult r =
      runBinary("--headless --scene Test_Physics --seconds 2 --input " + file("late.txt"));
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find(file("late.txt") + ": lines 3, 4 never ran (the run ended at 2 s)"),
            std::string::npos)
      << r.output;
  // The other half of the rule: when the run reached each action, the note must not appear at all.
  std::ofstream(file("all.txt")) << "0.1 press space\n";
  const RunResult all =
      runBinary("--headless --scene Test_Physics --seconds 2 --input " + file("all.txt"));
  EXPECT_EQ(all.output.find("never ran"), std::string::npos) << all.output;
}

TEST_F(Binary, ARecordingMadeWithOtherSceneFilesIsRefused) {
  const fs::path scenes = dir / "scenes";
  // Works on a copy, because the test changes a scene file and must not touch the ones in the
  // source tree.
  fs::copy(fs::path(MS_SOURCE_DIR) / "scenes", scenes, fs::copy_options::recursive);
  const std::string args = "--headless --scenes " + scenes.string();
  ASSERT_EQ(runBinary(args + " --scene Test_Physics --frames 30 --record " + file("run.rec")).code,
            0);
  // Replaying with unchanged files has to succeed first. Without this step the refusal below could
  // have some other cause than the byte that was added.
  ASSERT_EQ(runBinary(args + " --replay " + file("run.rec")).code, 0);
  // Any change to the content, here one byte of a file the run does not even read.
  std::ofstream(scenes / "FORMAT.md", std::ios::app) << " ";
  const RunResult r = runBinary(args + " --replay " + file("run.rec"));
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find(file("run.rec") + ": recorded with other scene files"), std::string::npos)
      << r.output;
}

// One row of the damaged-recording table: the text of the record and what the refusal must say
// about it.
struct DamagedRecording {
  const char* name;
  const char* text;  // FRAMES: a good list of frames
  // Has to follow "not a recording (" directly, so it is the start of the reason and not just some
  // part of it.
  const char* why;
};

class DamagedRecordings : public Binary, public ::testing::WithParamInterface<DamagedRecording> {};

// Writes the row's text as a record and replays it. FRAMES stands for a list the reader accepts,
// so that a row using it can fail only for the fault it is about.
TEST_P(DamagedRecordings, SayWhatIsWrong) {
  std::string text = GetParam().text;
  if (const auto at = text.find("FRAMES"); at != std::string::npos) {
    // The 6 is the length of the word FRAMES. The list has both forms of a frame: one with three
    // numbers, and one with a pointer position as its fourth and fifth.
    text.replace(at, 6, "[[0.016, 0, 0], [0.016, 1, 1, 2.5, -1]]");
  }
  std::ofstream(file("bad.rec")) << text;
  const RunResult r = runBinary("--headless --replay " + file("bad.rec"));
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find(file("bad.rec") + ": not a recording (" + GetParam().why),
            std::string::npos)
      << r.output;
}

// Frames and sets count from 0, so the bad mask 300 in the second frame is reported as "frame 1".
// The pointer value 1e30 is a valid number but lies beyond the limit of 1e6. The otherFormat row
// has no scene either, yet must complain about the format, so the format has to be checked first.
// The set row holds one text and a number where four texts are expected.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedRecordings,
    ::testing::Values(
        DamagedRecording{"cutShort", "{\"format\": 1, \"seed\": 1, \"scene\": \"Te",
                         "it ends early"},
        DamagedRecording{"notJson", "{\"format\": 1, seed}", "invalid JSON at byte"},
        DamagedRecording{"otherFormat", "{\"format\": 2}", "format 2, expected 1"},
        DamagedRecording{"noScene", "{\"format\": 1, \"seed\": 1, \"frames\": []}",
                         "no scene name"},
        DamagedRecording{"keyMask",
                         "{\"format\": 1, \"seed\": 1, \"scene\": \"Test_Physics\", \"frames\": "
                         "[[0.016, 0, 0], [0.016, 300, 0]]}",
                         "frame 1: a key mask is not a whole number from 0 to"},
        DamagedRecording{"pointer",
                         "{\"format\": 1, \"seed\": 1, \"scene\": \"Test_Physics\", \"frames\": "
                         "[[0.016, 0, 0, 1e30, 0]]}",
                         "frame 0: a pointer position is not a number within 1e6"},
        DamagedRecording{"set",
                         "{\"format\": 1, \"seed\": 1, \"scene\": \"Test_Physics\", \"sets\": "
                         "[[\"A\", 1]], \"frames\": FRAMES}",
                         "set 0 is not 4 texts"}),
    [](const auto& info) { return std::string(info.param.name); });

// The record is well formed, with four texts in its set, but no object is named Ghost. The error
// therefore comes up only when the set is applied, and must name the record, since the user typed
// no --set. The record also lacks any mark of its scene files; the run says so but does not refuse
// it for that.
TEST_F(Binary, AnErrorOfARecordedSetSaysItCameFromTheRecording) {
  std::ofstream(file("run.rec"))
      << "{\"format\": 1, \"seed\": 1, \"scene\": \"Test_Physics\", \"sets\": "
         "[[\"Ghost\", \"Rigidbody2D\", \"mass\", \"1\"]], \"frames\": [[0.016, 0, 0]]}";
  const RunResult r = runBinary("--headless --replay " + file("run.rec"));
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find(file("run.rec") + ": the recorded --set Ghost.Rigidbody2D.mass"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("does not say which scene files"), std::string::npos) << r.output;
}

// Runs the same script headless and in a window and expects the same stored value. The click on
// Volume comes half a second before the drag because a slider outside the view is refused, as
// BadArguments shows for SoundSlider. The value 1.0 is the upper end of the allowed range, which
// is included.
TEST_F(Binary, AScriptedWindowRunIsNotHeldUpByFocusAndActsOnTheSlider) {
  // In a window the script's drag sets the slider as it does headless (the player's pointer
  // plays no part), and a run of fixed length ends even if the window never has the focus.
  std::ofstream(file("drag.txt")) << "0.3 click Volume\n0.8 drag MusicSlider 1.0\n";
  for (const char* mode : {"--headless", "--window 1280x720"}) {
    const RunResult r = runBinary(std::string(mode) + " --scene Options --seconds 1.5 --input " +
                                      file("drag.txt") + " --dump " + file("out.json"),
                                  "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(r.code, 0) << mode << ": " << r.output;
    const auto j = nlohmann::json::parse(readAll(file("out.json")));
    EXPECT_FLOAT_EQ(j["prefs"]["MusicVolume"].get<float>(), 1.0f) << mode;
  }
}

// SDL_AUDIODRIVER is removed so that a dummy driver set in the tester's environment cannot hide a
// missing device.
TEST_F(Binary, AWindowWithoutAnAudioDeviceSaysSoInOneLine) {
  // The sound libraries under SDL print lines of their own when no device opens; the game's
  // one line says it (none at all on a machine with a device).
  const RunResult r = runBinary("--scene MainMenu --seconds 0.5 --prefs " + file("prefs.json"),
                                "env -u SDL_AUDIODRIVER SDL_VIDEODRIVER=offscreen");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
  int soundLines = 0;
  std::istringstream lines(r.output);
  // Adds 1 for a line that begins with "sound:" and 0 for any other, so the same words in the
  // middle of a line do not count.
  for (std::string line; std::getline(lines, line);) soundLines += line.rfind("sound:", 0) == 0;
  EXPECT_LE(soundLines, 1) << r.output;
}

// ---- the user's files: never lost, never overwritten ----

struct TwoRoles {
  const char* name;
  const char* args;  // MINE: the file that holds the user's content; LINK: a link to it
  // Names the flag, or the store's label, that the refusal must mention besides saying that the
  // two are the same file.
  const char* message;
};

class OneFileInTwoRoles : public Binary, public ::testing::WithParamInterface<TwoRoles> {};

// The user's file is a valid input script but not a valid store. If the shared path were missed in
// a --prefs row, the file would be moved aside as a damaged store; the last check looks for
// exactly that. The content check covers the rows where the second role would overwrite it.
TEST_P(OneFileInTwoRoles, IsRefusedAndLeftAsItWas) {
  const std::string mine = file("mine.txt");
  const std::string content = "0.1 press space\n";
  std::ofstream(mine) << content;
  // A second name for the same file, so that comparing the two paths as text would not be enough
  // to see the clash.
  fs::create_symlink(mine, file("link.txt"));
  std::string args = GetParam().args;
  for (const auto& [mark, path] : {std::pair<std::string, std::string>{"MINE", mine},
                                   {"LINK", file("link.txt")},
                                   {"DIR", dir.string()}}) {
    for (auto at = args.find(mark); at != std::string::npos; at = args.find(mark, at)) {
      args.replace(at, mark.size(), path);
      // Steps over the path just put in, as withFiles does, so the search cannot find a mark
      // inside its own replacement.
      at += path.size();
    }
  }
  const RunResult r = runBinary("--headless --scene Test_Physics --frames 2 " + args);
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("are the same file"), std::string::npos) << r.output;
  EXPECT_EQ(readAll(mine), content);
  EXPECT_FALSE(fs::exists(mine + ".damaged-1"));
}

// In besideTheStore no --services is given, so the services store takes its default place beside
// the prefs file, DIR/services.json, and meets the dump there. The message therefore has "game
// services:" and not a flag. Neither p.json nor services.json exists at that point, so the
// comparison must also work for files not yet made.
INSTANTIATE_TEST_SUITE_P(
    Pairs, OneFileInTwoRoles,
    ::testing::Values(TwoRoles{"inputAndRecord", "--input MINE --record MINE", "--record"},
                      TwoRoles{"inputAndScreenshot", "--input MINE --screenshot MINE",
                               "--screenshot"},
                      TwoRoles{"prefsAndRecord", "--prefs MINE --record MINE", "--prefs"},
                      TwoRoles{"prefsAndServices", "--prefs MINE --services MINE", "--services"},
                      TwoRoles{"throughALink", "--input MINE --dump LINK", "--dump"},
                      TwoRoles{"besideTheStore", "--prefs DIR/p.json --dump DIR/services.json",
                               "game services:"}),
    [](const auto& info) { return std::string(info.param.name); });

// The record is read into memory before the replay, because its bytes hold timing and input that
// could not be recovered if the dump were written over them.
TEST_F(Binary, AReplayAndItsDumpOnOneFileAreRefused) {
  const RunResult rec =
      runBinary("--headless --scene Test_Physics --frames 5 --record " + file("run.rec"));
  ASSERT_EQ(rec.code, 0) << rec.output;
  const std::string recording = readAll(file("run.rec"));
  const RunResult r =
      runBinary("--headless --replay " + file("run.rec") + " --dump " + file("run.rec"));
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("are the same file"), std::string::npos) << r.output;
  EXPECT_EQ(readAll(file("run.rec")), recording);
}

// Each flag gets a file of its own, such as kept--prefs.json, so one pass cannot disturb the next.
// Nothing is skipped for root, who may write to such a file all the same, so the test holds there
// only if the run goes by the permission bits.
TEST_F(Binary, AReadOnlyFileIsRefusedBeforeTheFirstFrameAndKept) {
  for (const char* flag : {"--prefs", "--services", "--dump", "--record"}) {
    const std::string kept = file(std::string("kept") + flag + ".json");
    std::ofstream(kept) << "{\"format\": 1, \"int\": {\"Keys\": 500}}\n";
    fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const RunResult r = runBinary("--headless --scene Test_Physics --frames 2 --pref Keys=12 " +
                                  std::string(flag) + " " + kept);
    EXPECT_EQ(r.code, 2) << flag << ": " << r.output;
    EXPECT_NE(r.output.find(std::string(flag) + " " + kept + ": is read-only"), std::string::npos)
        << r.output;
    EXPECT_EQ(readAll(kept), "{\"format\": 1, \"int\": {\"Keys\": 500}}\n") << flag;
    // A file that was replaced by a new one could have the right content but other permissions, so
    // these are compared as well. The mask leaves only the nine read, write and execute bits.
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read)
        << flag;
  }
}

// A window run under a home folder of the test's own, with the player's store in it.
class PlayersStore : public Binary {
 protected:
  // Binary's constructor has run by now, so dir exists. The store is in place before the test body
  // starts, as if the player had played before.
  PlayersStore() {
    fs::create_directories(storeDir());
    std::ofstream(store()) << kStore;
  }
  // Where the store lies below a home folder when XDG_DATA_HOME is not set. The runs therefore
  // remove that variable; otherwise they would use the tester's real data folder instead of this
  // one. The path must match the one the binary builds.
  fs::path storeDir() const { return dir / "home/.local/share/Mainspring/Mainspring"; }
  std::string store() const { return (storeDir() / "prefs.json").string(); }
  // Extra variables in env come after the fixed ones, and the env command lets the later of two
  // settings win, so a caller can override a driver.
  RunResult runInWindow(const std::string& args, const std::string& env = "") const {
    return runBinary("--scene Test_Physics --seconds 0.5 " + args,
                     "env -u XDG_DATA_HOME HOME=" + (dir / "home").string() +
                         " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + env);
  }
  // Compared byte for byte after a run, including the line end, so even a rewrite with the same
  // values in another layout would show.
  static constexpr const char* kStore = "{\"format\": 1, \"int\": {\"Keys\": 500}}\n";
};

// An override for one run must not end up in the player's saved progress. Keys=12 would show up as
// a changed store, and --set must have the same effect on the store although it names no stored
// value.
TEST_F(PlayersStore, APrefOrSetWithoutPrefsLeavesThePlayersProgressAsItWas) {
  for (const char* args : {"--pref Keys=12", "--set Crate.Rigidbody2D.mass=2"}) {
    const RunResult r = runInWindow(args);
    ASSERT_EQ(r.code, 0) << args << ": " << r.output;
    EXPECT_NE(r.output.find("keeps its store in memory only"), std::string::npos) << r.output;
    EXPECT_EQ(readAll(store()), kStore) << args;
    EXPECT_FALSE(fs::exists(storeDir() / "services.json")) << args;
  }
  // Without them the window plays on the player's own store.
  const RunResult plain = runInWindow("");
  ASSERT_EQ(plain.code, 0) << plain.output;
  EXPECT_EQ(plain.output.find("memory only"), std::string::npos) << plain.output;
}

TEST_F(PlayersStore, AReplayInAWindowWritesNoStore) {
  const RunResult rec = runBinary(
      "--headless --scene Test_Physics --frames 30 --pref Keys=3 "
      "--record " +
      file("run.rec"));
  ASSERT_EQ(rec.code, 0) << rec.output;
  // With the store removed, a replay that saved would have to create it. Its absence afterwards is
  // a plainer proof than comparing contents, since a save could write the same text.
  fs::remove(store());
  const RunResult replay = runBinary(
      "--replay " + file("run.rec"),
      "env -u XDG_DATA_HOME HOME=" + (dir / "home").string() + " SDL_VIDEODRIVER=offscreen");
  ASSERT_EQ(replay.code, 0) << replay.output;
  EXPECT_FALSE(fs::exists(store()));
  EXPECT_FALSE(fs::exists(storeDir() / "services.json"));
}

// With neither variable set there is no place to derive a store folder from. The run still has to
// play and end with 0.
TEST_F(PlayersStore, WithoutAHomeTheRunSaysOnceThatProgressIsNotKept) {
  const RunResult r = runBinary("--scene Test_Physics --seconds 0.5",
                                "env -u HOME -u XDG_DATA_HOME SDL_VIDEODRIVER=offscreen "
                                "SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(r.code, 0) << r.output;
  const auto at = r.output.find("progress will not be kept: no folder for the store (");
  EXPECT_NE(at, std::string::npos) << r.output;
  // Searches again one character further on for a second note. Had the first search found nothing,
  // at + 1 would wrap round to 0 and this would search the whole output, which does no harm.
  EXPECT_EQ(r.output.find("progress will not be kept", at + 1), std::string::npos) << r.output;
}

// Two cases in one test. The first works for any user, as even root cannot make folders in /proc;
// the skip comes after it, so root loses only the second case.
TEST_F(PlayersStore, AHomeThatCannotBeWrittenIsToldOnceAndThePlayGoesOn) {
  // A home where the store's folder cannot even be made (a system folder, for root too).
  const RunResult made = runBinary("--scene Test_Physics --seconds 0.5",
                                   "env -u XDG_DATA_HOME HOME=/proc/no-home "
                                   "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(made.code, 0) << made.output;
  EXPECT_NE(made.output.find("progress will not be kept: no folder for the store ("),
            std::string::npos)
      << made.output;
  // The store's folder is there but read-only: the store is left alone, the play goes on.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into every folder";
  // Read and execute without write: files inside can still be opened, but none can be created,
  // renamed or removed.
  fs::permissions(storeDir(), fs::perms::owner_read | fs::perms::owner_exec);
  const RunResult r = runInWindow("");
  // Given back before the first check, since a failed ASSERT leaves the test at once and the
  // fixture could then not delete the store inside.
  fs::permissions(storeDir(), fs::perms::owner_all);
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("progress will not be kept: " + store() + ": its folder"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(readAll(store()), kStore);
}

// Starts with 2147483647 keys, the largest 32-bit int, and lets the autopilot collect more. A
// plain addition would overflow, so the total has to stop at the limit.
TEST_F(Binary, CountsAtTheIntegerLimitStayThere) {
  const RunResult r = runBinary(
      "--headless --scene Level_1 --autoplay --seconds 15 --seed 1 --pref Keys=2147483647 "
      "--dump " +
      file("out.json"));
  ASSERT_EQ(r.code, 0) << r.output;
  const auto j = nlohmann::json::parse(readAll(file("out.json")));
  bool seen = false;
  for (const auto& o : j["objects"]) {
    if (!o["behaviours"].contains("LevelInterface")) continue;
    seen = true;
    const auto& level = o["behaviours"]["LevelInterface"];
    // Without this the test could pass on a run that took no keys and so left the total untouched.
    EXPECT_GT(level["keysMoment"].get<int>(), 0) << "the run took keys";
    // Read as a 64-bit number so that a total that had grown past the int limit would show as it
    // is, not cut down to fit.
    EXPECT_EQ(level["keys"].get<long long>(), 2147483647LL);
  }
  // Fails if no object has the LevelInterface behaviour, in which case the checks in the loop
  // would not have run at all.
  EXPECT_TRUE(seen);
}

struct FailedSave {
  const char* name;
  const char* flag;
  const char* line;
};

class FailedSaves : public Binary, public ::testing::WithParamInterface<FailedSave> {};

// The program writes a store to a .tmp file first, so a folder of that name makes each save fail,
// for root as well, while the store's own path stays usable. That passes the checks made at the
// start and brings the failure into the middle of play.
TEST_P(FailedSaves, AreToldWhenTheyHappenWithTheirCause) {
  // A folder where the store's temporary file goes: every save fails, the run dies early
  // (a save point) and plays on; each failure is told, and the run does not end as a success.
  const std::string store = file("store.json");
  fs::create_directories(store + ".tmp");
  const RunResult r = runBinary(
      "--headless --scene Level_1 --autoplay --seconds 8 --set "
      "LevelInterface.LevelInterface._timerDeath=1 " +
      std::string(GetParam().flag) + " " + store);
  EXPECT_EQ(r.code, 2) << r.output;
  const std::string line = std::string(GetParam().line) + store + " was not saved: cannot create " +
                           store + ".tmp (Is a directory)";
  const auto first = r.output.find(line);
  // Has to stop here when the line is missing: the second search starts behind the first hit and
  // would otherwise start over at 0.
  ASSERT_NE(first, std::string::npos) << r.output;
  EXPECT_NE(r.output.find(line, first + 1), std::string::npos) << "told at the save, and at exit";
}

INSTANTIATE_TEST_SUITE_P(Stores, FailedSaves,
                         ::testing::Values(FailedSave{"prefs", "--prefs", "preferences: "},
                                           FailedSave{"services", "--services", "game services: "}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the scripts ----

// Every cmake configure line of scripts/: its build folder and the rest of the line.
std::map<std::string, std::set<std::string>> configurationsByFolder() {
  // The lines of a folder are kept as a set, so the same configuration written in several scripts
  // counts once and only different ones add up.
  std::map<std::string, std::set<std::string>> out;
  for (const auto& entry : fs::directory_iterator(fs::path(MS_SOURCE_DIR) / "scripts")) {
    std::string text = readAll(entry.path());
    for (auto at = text.find("\\\n"); at != std::string::npos; at = text.find("\\\n", at)) {
      // Removes the backslash and the line end together, so a command spread over several lines
      // becomes one line. The search goes on from the same place, as the text behind has moved up.
      text.erase(at, 2);  // continuation lines
    }
    std::istringstream lines(text);
    // "... cmake -S . -B FOLDER REST": the folder, and the line without it.
    static constexpr std::string_view kConfigure = "cmake -S . -B ";
    for (std::string line; std::getline(lines, line);) {
      const auto at = line.find(kConfigure);
      if (at == std::string::npos) continue;
      const auto folderAt = at + kConfigure.size();
      const auto end = line.find(' ', folderAt);
      // A line that ends right after the folder name is passed over: there is no blank to mark the
      // end of the name.
      if (end == std::string::npos) continue;
      // For "cmake -S . -B build-test -DX=1" the key is "build-test" and the value "-DX=1".
      // Whatever stands before cmake is kept in the value too, so a different indent or a variable
      // set in front counts as another configuration.
      out[line.substr(folderAt, end - folderAt)].insert(line.substr(0, at) + line.substr(end + 1));
    }
  }
  return out;
}

TEST(Scripts, EachBuildFolderHasOneConfiguration) {
  // Two configurations sharing a folder rebuild everything whenever one runs after the other.
  const auto folders = configurationsByFolder();
  // Guards the loop below: if the scripts moved or their cmake lines changed form, the map would
  // be empty and the loop would pass without checking anything.
  ASSERT_TRUE(folders.count("build")) << "scripts/build makes build/mainspring";
  for (const auto& [folder, configurations] : folders) {
    EXPECT_EQ(configurations.size(), 1u) << folder << " is configured in several ways";
  }
}

// Sets the variable for this one command only. The script must refuse the word "many" with code 2,
// naming both the variable and the value.
TEST(Scripts, TestTakesALimitOfJobsAndRefusesABadOne) {
  const RunResult r = runCommand("MS_JOBS=many " + std::string(MS_SOURCE_DIR) + "/scripts/test");
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("MS_JOBS=many: expected a whole number"), std::string::npos) << r.output;
}

struct ToolHelp {
  const char* tool;
  // The text that follows "usage: tools/" in the help. It is kept apart from the tool's file name,
  // so that a row can ask for more than the name.
  const char* usage;
};

class ToolsSayHowToUseThem : public ::testing::TestWithParam<ToolHelp> {};

// Looks for "Traceback" because Python prints that word when an exception reaches the top. A user
// should see a usage text for --help and a plain refusal with code 2 for an unknown flag.
TEST_P(ToolsSayHowToUseThem, WithHelpAndWithABadArgument) {
  const std::string tool = std::string(MS_SOURCE_DIR) + "/tools/" + GetParam().tool;
  const RunResult help = runCommand("python3 " + tool + " --help");
  EXPECT_EQ(help.code, 0) << help.output;
  EXPECT_NE(help.output.find(std::string("usage: tools/") + GetParam().usage), std::string::npos)
      << help.output;
  EXPECT_EQ(help.output.find("Traceback"), std::string::npos) << help.output;
  const RunResult bad = runCommand("python3 " + tool + " --no-such-flag");
  EXPECT_EQ(bad.code, 2) << bad.output;
  EXPECT_EQ(bad.output.find("Traceback"), std::string::npos) << bad.output;
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolsSayHowToUseThem,
                         ::testing::Values(ToolHelp{"make_content.py", "make_content.py"},
                                           ToolHelp{"menu_scenes.py", "menu_scenes.py"},
                                           ToolHelp{"music.py", "music.py"}),
                         [](const auto& info) {
                           std::string name = info.param.tool;
                           // Cuts the name at the dot, since gtest does not accept one in a test
                           // name: "music.py" becomes "music".
                           return name.substr(0, name.find('.'));
                         });

TEST(Scripts, TheGoldensRenewalCommandIsOneThatExists) {
  // The golden test and the README's recipe name the same command, and its program is one
  // scripts/test builds: the plain build folder, where the whole-game tests are made.
  const std::string command = "MS_UPDATE_GOLDENS=1 build-test/test_scenes";
  const fs::path root(MS_SOURCE_DIR);
  EXPECT_NE(readAll(root / "tests/scenes/test_goldens.cpp").find(command), std::string::npos);
  EXPECT_NE(readAll(root / "README.md").find(command), std::string::npos);
  // The blank after build-test is part of the search. Without it a folder whose name only begins
  // that way, such as build-test-x, would match too.
  EXPECT_NE(readAll(root / "scripts/test").find("cmake -S . -B build-test "), std::string::npos);
}

// The soak driver sits beside the game in a build with the benchmarks.
std::string soakBinary() {
  return (fs::path(MS_BINARY).parent_path() / "soak").string();
}

// A seed that is no number and a scene that does not exist both end with code 2, which sets a
// wrong command line apart from a failed seed, which ends with 1.
TEST(Soak, RefusesBadArgumentsWithOneLine) {
  if (!fs::exists(soakBinary())) GTEST_SKIP() << "built without the benchmarks";
  for (const auto& [args, message] :
       {std::pair<std::string, std::string>{"--seeds abc", "soak: --seeds: Value abc not in range"},
        {"--scene Nope", "soak: --scene Nope: no scene named \"Nope\""}}) {
    const RunResult r = runCommand(soakBinary() + " " + args);
    EXPECT_EQ(r.code, 2) << args << ": " << r.output;
    EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
    // The first line end must be the last character, so there is one line and it is finished. The
    // message check above rules out empty output, for which this comparison would hold as well.
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line: " << r.output;
  }
}

// Runs the driver three times with the same seed and scene and changes only the limits: first too
// little time, then too little memory, then neither.
TEST(Soak, ASeedPastItsTimeOrMemoryIsAFailure) {
  if (!fs::exists(soakBinary())) GTEST_SKIP() << "built without the benchmarks";
  const fs::path out = fs::temp_directory_path() / ("ms-soak-" + std::to_string(::getpid()));
  const std::string base = soakBinary() + " --seeds 1 --scene Level_1 --out " + out.string();
  // Half an hour of play cannot be done in 0.3 seconds, so the time limit strikes in the middle of
  // the run and the message can name the frame.
  const RunResult hang = runCommand(base + " --minutes 30 --seed-seconds 0.3");
  EXPECT_EQ(hang.code, 1) << hang.output;
  EXPECT_NE(hang.output.find("(a hang), in frame"), std::string::npos) << hang.output;
  // A ceiling of 1 MB is less than the running game needs, so this fails whatever the scene does.
  // The 0.1 minutes, 6 seconds of play, keep the test short.
  const RunResult memory = runCommand(base + " --minutes 0.1 --max-memory 1");
  EXPECT_EQ(memory.code, 1) << memory.output;
  EXPECT_NE(memory.output.find("above the ceiling of 1 MB"), std::string::npos) << memory.output;
  // A good seed plays on a store file of its own and leaves nothing behind.
  const RunResult good = runCommand(base + " --minutes 0.1");
  EXPECT_EQ(good.code, 0) << good.output;
  EXPECT_FALSE(fs::exists(out / "seed-1.prefs.json"));
  // This test does not use the Binary fixture, so it has to remove its folder itself.
  fs::remove_all(out);
}

// The benchmark takes its folder from a variable and not from a flag, so the message must name the
// variable with its value, in the same form as the flag errors above.
TEST(Bench, AMissingWavFolderIsRefused) {
  const std::string bench = (fs::path(MS_BINARY).parent_path() / "bench_audio").string();
  if (!fs::exists(bench)) GTEST_SKIP() << "built without the benchmarks";
  const RunResult r = runCommand("MS_WAV_DIR=/nonexistent/wavs " + bench);
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("MS_WAV_DIR=/nonexistent/wavs: no such folder"), std::string::npos)
      << r.output;
}

// One row for scripts/fuzz: its arguments and a piece of the refusal they must cause.
struct FuzzArgs {
  const char* name;
  const char* args;
  const char* message;
};

class FuzzScriptArguments : public ::testing::TestWithParam<FuzzArgs> {};

// Calls the real script, so a bad argument that slipped through would start a whole build from
// within this test.
TEST_P(FuzzScriptArguments, AreCheckedBeforeAnythingIsBuilt) {
  const RunResult r = runCommand(std::string(MS_SOURCE_DIR) + "/scripts/fuzz " + GetParam().args);
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
}

// The missing row ends right after --seconds, so the script has to notice that no value follows.
// Zero is a number but is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Errors, FuzzScriptArguments,
    ::testing::Values(FuzzArgs{"notANumber", "--seconds abc", "--seconds abc: expected"},
                      FuzzArgs{"zero", "--seconds 0", "--seconds 0: expected"},
                      FuzzArgs{"missing", "--seconds", "--seconds needs a number"},
                      FuzzArgs{"unknown", "--minutes 3", "unknown argument --minutes"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ms
