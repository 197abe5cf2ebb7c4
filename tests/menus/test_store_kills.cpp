// The store writes of the menu screens (first launch, a purchase, the reset, the sliders, the
// save on quit) keep the store file readable when the game is killed at any moment: the real
// binary plays the screens with one store file and is killed at random moments.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs.h"

namespace ms {
namespace {

namespace fs = std::filesystem;

struct Screen {
  const char* scene;
  const char* script;
  std::vector<std::string> extra;
};

// First launch, a purchase (saved at once), the reset and both sliders (saved on quit).
const Screen kScreens[] = {
    {"MainMenu", "1.2 click Options\n", {}},
    // Both levels for sale again in every round: a level bought in an earlier round would
    // start at the first click, and the second click would find no level choice.
    {"Levels",
     "0.1 click Level_2\n0.3 click Level_3\n",
     {"--pref", "Keys=350", "--pref", "LevelNumber_2=0", "--pref", "LevelNumber_3=0"}},
    {"Options",
     "0.1 click ResetData\n0.2 click DeleteAll\n0.3 click BackReset\n0.4 click Volume\n"
     "0.5 drag MusicSlider 0.3\n0.6 drag SoundSlider 0.8\n",
     {}},
};

pid_t launch(const std::string& prefs, const std::string& scriptFile, const Screen& s) {
  std::vector<std::string> args{MS_BINARY, "--headless", "--prefs", prefs,     "--scene",
                                s.scene,   "--seconds",  "3",       "--input", scriptFile};
  args.insert(args.end(), s.extra.begin(), s.extra.end());
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  ::dup2(null, 2);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

TEST(StoreKills, MenuScreensKilledAtRandomMomentsLeaveAReadableStore) {
  const fs::path dir = fs::temp_directory_path() / ("ms-store-kills-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string prefs = (dir / "prefs.json").string();
  std::vector<std::string> scripts;
  for (std::size_t i = 0; i < std::size(kScreens); ++i) {
    scripts.push_back((dir / ("screen" + std::to_string(i) + ".txt")).string());
    std::ofstream(scripts.back()) << kScreens[i].script;
  }
  std::mt19937 random(7031);
  std::uniform_int_distribution<int> delayMs(0, 120);
  bool musicEdSeen = false;
  int finished = 0;
  constexpr int kRounds = 36;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::size_t screen = static_cast<std::size_t>(round) % std::size(kScreens);
    const pid_t pid = launch(prefs, scripts[screen], kScreens[screen]);
    ASSERT_GT(pid, 0);
    // Every sixth run is left to reach its end (and save on quit) however slow the machine.
    if (round % 6 != 5) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
      ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
      ++finished;
    }
    PreferencesStore check(prefs);
    ASSERT_EQ(check.load(), "") << "the store must stay readable";
    const int keys = check.getInt("Keys");
    // The keys given, or what a purchase of level 2 and/or 3 left of them.
    EXPECT_TRUE(std::set<int>({0, 350, 250, 150, 50}).count(keys)) << keys;
    if (musicEdSeen) {
      EXPECT_EQ(check.getInt("MusicEd"), 1) << "MusicEd never returns to 0";
    }
    musicEdSeen = musicEdSeen || check.getInt("MusicEd") == 1;
  }
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos) << entry.path();
  }
  EXPECT_GT(finished, 0) << "some runs reached their end and saved on quit";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ms
