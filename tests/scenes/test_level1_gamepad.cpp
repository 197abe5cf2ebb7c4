// Level 1 played from input scripts: a gamepad plays it as the keyboard does, and a tap made
// while the run is paused does not make the runner jump when it resumes.

#include <fstream>

#include "level_run.h"

namespace ms::test {
namespace {

/// Level 1 for 5 s at the fixed frame time with the script; the dump without the log.
LevelRun playScript(const std::string& name, const std::string& script) {
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("ms-pad-" + std::to_string(::getpid()) + "-" + name + ".txt"))
                               .string();
  std::ofstream(file) << script;
  LevelRun run = runLevel1(5, {"--seed", "4", "--dt", "0.016666667", "--input", file});
  std::filesystem::remove(file);
  return run;
}

struct SamePlay {
  const char* name;
  const char* script;
  const char* sameAs;
};

void PrintTo(const SamePlay& c, std::ostream* os) {
  *os << c.name;
}

class Level1SamePlay : public ::testing::TestWithParam<SamePlay> {};

TEST_P(Level1SamePlay, EndsInTheSameStateAsItsKeyboardTwin) {
  const SamePlay& c = GetParam();
  const LevelRun a = playScript(std::string(c.name) + "-a", c.script);
  const LevelRun b = playScript(std::string(c.name) + "-b", c.sameAs);
  ASSERT_EQ(a.code, 0) << a.output;
  ASSERT_EQ(b.code, 0) << b.output;
  EXPECT_EQ(a.dump["objects"], b.dump["objects"]);
  EXPECT_EQ(a.dump["prefs"], b.dump["prefs"]);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, Level1SamePlay,
    ::testing::Values(
        // The south button is the press and hold of the runner.
        SamePlay{"southJumps", "0.8 press pad\n1.6 down pad\n1.9 up pad\n2.6 press pad\n",
                 "0.8 press space\n1.6 down space\n1.9 up space\n2.6 press space\n"},
        // Start pauses and resumes as Escape does.
        SamePlay{"startPauses", "1 key start\n2 key start\n2.5 press pad\n",
                 "1 key escape\n2 key escape\n2.5 press space\n"},
        // West and north restart a paused run as R does.
        SamePlay{"westRestarts", "1 key start\n1.5 key west\n", "1 key escape\n1.5 key r\n"},
        SamePlay{"northRestarts", "1 key start\n1.5 key north\n", "1 key escape\n1.5 key r\n"},
        // A pad pulled out while held lets go of its button.
        SamePlay{"unplugLetsGo", "1 down pad\n1.3 unplug pad\n", "1 down space\n1.3 up space\n"},
        // Taps while paused are no jumps once the run resumes.
        SamePlay{"tapWhilePaused", "1 key escape\n1.5 press space\n1.6 press pad\n2 key escape\n",
                 "1 key escape\n2 key escape\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ms::test
