// The portal and the bonus run through the real binary: the portal armed after the delay and
// placed by the first spawn point created after it, none in a resumed run, the 0.4 s to the
// load (in the small scene Test_Portal, where a standing runner hops into a portal overhead),
// the bonus run's score clock, its pause while dying, its exit, and a recorded round trip.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "level_run.h"

namespace ms::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBonus = "BonusPortalLevel_1";
constexpr double kDt = 1.0 / 60.0;

// --set arguments that make level 1's portal delay exactly `seconds`.
std::vector<std::string> portalDelay(double seconds) {
  const std::string s = std::to_string(seconds);
  return {"--set", "LevelInterface.LevelInterface.randomTimeOpenPortalMin=" + s, "--set",
          "LevelInterface.LevelInterface.randomTimeOpenPortalMax=" + s};
}

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

LevelRun runFrames(const std::string& scene, long frames, const std::vector<std::string>& extra) {
  return runHeadless(with({"--scene", scene, "--frames", std::to_string(frames)}, extra));
}

// The first frame count in [lo, hi] after which `holds` is true of the run (it must stay true
// from there on), or -1.
long firstFrame(const std::string& scene, long lo, long hi, const std::vector<std::string>& extra,
                const std::function<bool(const LevelRun&)>& holds) {
  if (!holds(runFrames(scene, hi, extra))) return -1;
  while (lo < hi) {
    const long mid = (lo + hi) / 2;
    if (holds(runFrames(scene, mid, extra))) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

int count(const LevelRun& run, const std::string& name) {
  return static_cast<int>(run.roots(name).size());
}

// An input script in a temporary file, removed with this object.
class Script {
 public:
  explicit Script(const std::string& lines) {
    static int n = 0;
    path_ = fs::temp_directory_path() /
            ("ms-bonus-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + ".txt");
    std::ofstream(path_) << lines;
  }
  ~Script() { fs::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

// The time to put in a script for an action in frame k (frames count from 1).
std::string atFrame(long k) {
  return std::to_string((static_cast<double>(k) - 1.5) * kDt);
}

// ---- the portal in level 1 ----

TEST(Portal, IsArmedAfterExactlyTheDelay) {
  const std::vector<std::string> args = with({"--autoplay"}, portalDelay(3));
  const LevelRun before = runLevel1(2.98, args);
  const LevelRun after = runLevel1(3.02, args);
  ASSERT_EQ(before.code, 0) << before.output;
  ASSERT_EQ(after.code, 0) << after.output;
  EXPECT_EQ(before.controller("portalOpenTime"), false);
  EXPECT_EQ(after.controller("portalOpenTime"), true);
}

TEST(Portal, TheFirstSpawnPointCreatedAfterTheDelayPlacesIt) {
  const LevelRun run = runLevel1(5.5, with({"--autoplay"}, portalDelay(3)));
  ASSERT_EQ(run.code, 0) << run.output;
  ASSERT_EQ(run.dump["scene"], "Level_1");
  const std::vector<const json*> portals = run.roots("Portal(Clone)");
  ASSERT_EQ(portals.size(), 1u);
  EXPECT_EQ(run.controller("timenToScene"), false);

  // Spawn points that started after the delay ran out, in creation order.
  std::vector<const json*> late;
  int early = 0;
  for (const json& o : run.dump["objects"]) {
    if (!o["behaviours"].contains("PortalThis")) continue;
    const json& p = o["behaviours"]["PortalThis"];
    if (p["_portOpenTime"] == true) {
      late.push_back(&o);
    } else {
      ++early;
      EXPECT_TRUE(p["_portalOpen"].is_null()) << o["path"] << " started before the delay ran out";
    }
  }
  ASSERT_GT(early, 0) << "the premise: spawn points of the opening's first blocks";
  ASSERT_FALSE(late.empty());
  std::sort(late.begin(), late.end(),
            [](const json* a, const json* b) { return (*a)["id"] < (*b)["id"]; });
  const json& first = (*late.front())["behaviours"]["PortalThis"];
  EXPECT_EQ(first["_portalOpen"], "Portal(Clone)");
  EXPECT_EQ(first["_timeToScene"], true);
  for (std::size_t i = 1; i < late.size(); ++i) {
    EXPECT_TRUE((*late[i])["behaviours"]["PortalThis"]["_portalOpen"].is_null());
    EXPECT_EQ((*late[i])["behaviours"]["PortalThis"]["_timeToScene"], false);
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR((*portals[0])["position"][axis].get<float>(),
                (*late.front())["position"][axis].get<float>(), 1e-4)
        << "placed at the spawn point, axis " << axis;
  }
}

TEST(Portal, NoneInARunThatContinuesAfterTheBonusLevel) {
  const LevelRun run = runLevel1(
      20, with({"--autoplay", "--pref", "levelname=1", "--pref", "Score=40"}, portalDelay(1)));
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.dump["scenesLoaded"], json::array({"Level_1"}));
  EXPECT_EQ(run.controller("portalOpenTime"), false);
  EXPECT_EQ(run.controller("timenToScene"), true);
  EXPECT_EQ(count(run, "Portal(Clone)"), 0);
  for (const json& o : run.dump["objects"]) {
    if (o["behaviours"].contains("PortalThis")) {
      EXPECT_EQ(o["behaviours"]["PortalThis"]["_portOpenTime"], false) << o["path"];
    }
  }
}

// ---- entering (Test_Portal: the runner stands under the portal and hops into it) ----

bool windowShown(const LevelRun& run) {
  return count(run, "PortalWindow(Clone)") > 0 || run.dump["scene"] != "Test_Portal";
}

TEST(PortalEntry, TheBonusLevelLoadsFourTenthsOfASecondAfterTheEntry) {
  const Script hop("0.8 press space\n");
  const std::vector<std::string> args{"--input", hop.path()};
  const long entry = firstFrame("Test_Portal", 40, 70, args, windowShown);
  ASSERT_GT(entry, 0) << "the runner never entered the portal";
  const LevelRun waiting = runFrames("Test_Portal", entry + 22, args);
  EXPECT_EQ(waiting.dump["scene"], "Test_Portal");
  EXPECT_EQ(count(waiting, "PortalWindow(Clone)"), 1);
  // 24 frames of 1/60 s make the 0.4 s: the load is asked for in the 24th frame counted from the
  // entry (or one later, as the float sum falls) and takes effect at its end.
  const LevelRun loaded = runFrames("Test_Portal", entry + 24, args);
  EXPECT_EQ(loaded.dump["scene"], kBonus);
  const json& unlocked = loaded.dump["services"]["achievements"];
  const json& portal = loaded.dump["services"]["ids"]["achievement_portal"];
  EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), portal), unlocked.end()) << unlocked;
}

TEST(PortalEntry, ASecondEntryShowsASecondWindowAndTheLoadKeepsItsTime) {
  // In at about 0.83 s with a score of 0, out, in again at about 1.13 s with a score of 1.
  const Script hops("0.8 press space\n1.1 press space\n");
  const LevelRun twice = runHeadless(
      {"--scene", "Test_Portal", "--seconds", "1.2", "--input", hops.path(), "--pref", "Keys=7"});
  ASSERT_EQ(twice.code, 0) << twice.output;
  ASSERT_EQ(twice.dump["scene"], "Test_Portal");
  EXPECT_EQ(count(twice, "PortalWindow(Clone)"), 2);
  EXPECT_EQ(twice.dump["prefs"]["Score"], 1) << "stored again at the second entry";
  EXPECT_EQ(twice.dump["prefs"]["Keys"], 7);
  const LevelRun later =
      runHeadless({"--scene", "Test_Portal", "--seconds", "1.3", "--input", hops.path()});
  EXPECT_EQ(later.dump["scene"], kBonus) << "0.4 s after the first entry";
}

TEST(PortalEntry, ADeathInsideTheFourTenthsDoesNotStopTheLoad) {
  const Script hop("0.8 press space\n");
  const LevelRun run =
      runHeadless({"--scene", "Test_Portal", "--seconds", "1.4", "--input", hop.path(), "--set",
                   "LevelInterface.LevelInterface._timerDeath=0.95"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.dump["scene"], kBonus);
  EXPECT_EQ(run.dump["prefs"]["CountDeath"], 1) << "the premise: the countdown ended the run";
}

TEST(PortalEntry, TheAutopilotJumpsIntoAPortalItWouldPassUnder) {
  const LevelRun run = runHeadless({"--scene", "Test_Portal", "--seconds", "3", "--autoplay"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.dump["scenesLoaded"], json::array({"Test_Portal", kBonus}));
}

// ---- the bonus run ----

LevelRun runBonus(double seconds, const std::vector<std::string>& extra) {
  return runHeadless(with({"--scene", kBonus, "--seconds", std::to_string(seconds)}, extra));
}

json bonusField(const LevelRun& run, const std::string& name) {
  return run.field("LevelInterface", "LevelBonusInterface", name);
}

TEST(BonusRun, TheScoreClockRunsOnFromTheCarriedScore) {
  const std::vector<std::string> carried{"--pref", "Score=250", "--pref", "Keys=12"};
  for (const auto& [seconds, ticks] : {std::pair{0.1, 0}, std::pair{0.9, 0}, std::pair{1.1, 1}}) {
    const LevelRun run = runBonus(seconds, carried);
    ASSERT_EQ(run.code, 0) << run.output;
    const int keys = bonusField(run, "keys").get<int>();
    const int score = bonusField(run, "score").get<int>();
    EXPECT_EQ(score, 250 + ticks + 10 * (keys - 12)) << "at " << seconds << " s";
    EXPECT_EQ(run.text("HUD/ScoreText"), std::to_string(score));
    EXPECT_EQ(run.text("HUD/KeysText"), std::to_string(keys));
  }
}

TEST(BonusRun, APauseWhileDyingHoldsTheReturnBack) {
  // Slowed down and without a pilot, the runner drops into the first pit, onto the spikes.
  const std::vector<std::string> slow{"--set", "timen.PlayerControllerBonus.moveSpeed=4"};
  auto gone = [](const LevelRun& run) {
    return !run.object("timen") || run.dump["scene"] != kBonus;
  };
  const long death = firstFrame(kBonus, 60, 600, slow, gone);
  ASSERT_GT(death, 0) << "the runner never fell";
  const Script pause("# pause just after the death, resume two seconds later\n" +
                     atFrame(death + 2) + " key escape\n" + atFrame(death + 122) + " key escape\n");
  const std::vector<std::string> args = with({"--input", pause.path()}, slow);
  const LevelRun held = runFrames(kBonus, death + 110, args);
  EXPECT_EQ(held.dump["scene"], kBonus);
  EXPECT_EQ(held.dump["timeScale"], 0);
  EXPECT_EQ(bonusField(held, "pause"), true);
  const LevelRun back = runFrames(kBonus, death + 122 + 30, args);
  EXPECT_EQ(back.dump["scene"], "Level_1");
  EXPECT_EQ(back.dump["prefs"]["levelname"], 1);
  EXPECT_EQ(back.dump["timeScale"], 1);
}

TEST(BonusRun, LeavingThroughTheExitContinuesLevelOneWithTheRunsScoreAndKeys) {
  const LevelRun run = runBonus(36, {"--autoplay", "--pref", "Score=250", "--pref", "Keys=12"});
  ASSERT_EQ(run.code, 0) << run.output;
  ASSERT_EQ(run.dump["scenesLoaded"], json::array({kBonus, "Level_1"})) << "no death on the way";
  EXPECT_EQ(run.dump["prefs"]["levelname"], 1);
  const int stored = run.dump["prefs"]["Score"].get<int>();
  EXPECT_GT(stored, 250 + 33) << "the clock and the keys of the bonus run";
  EXPECT_GT(run.dump["prefs"]["Keys"].get<int>(), 12 + 30) << "a level rich in keys";
  // The level run continues from the stored score, with a fresh countdown, the return opening
  // and no portal.
  EXPECT_GE(run.controller("score").get<int>(), stored);
  EXPECT_GT(run.controller("_timerDeath").get<float>(), 55);
  EXPECT_GE(run.controller("keys").get<int>(), run.dump["prefs"]["Keys"].get<int>());
  EXPECT_FALSE(run.object("vitrina_2"));
  EXPECT_EQ(run.controller("portalOpenTime"), false);
}

// ---- the round trip ----

TEST(RoundTrip, ARecordedRoundTripReplaysToTheSameDumpAndTheScoreNeverFalls) {
  const fs::path dir = fs::temp_directory_path() / ("ms-roundtrip-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string rec = (dir / "trip.rec").string();
  const LevelRun recorded =
      runLevel1(45, with({"--autoplay", "--seed", "3", "--record", rec}, portalDelay(3)));
  const LevelRun replayed = runHeadless({"--replay", rec});
  fs::remove_all(dir);
  ASSERT_EQ(recorded.code, 0) << recorded.output;
  ASSERT_EQ(replayed.code, 0) << replayed.output;
  EXPECT_EQ(recorded.dump["scenesLoaded"], json::array({"Level_1", kBonus, "Level_1"}));
  EXPECT_EQ(recorded.dump, replayed.dump);
  EXPECT_GE(recorded.controller("score").get<int>(), recorded.dump["prefs"]["Score"].get<int>())
      << "the level run goes on from what the bonus run stored";
}

}  // namespace
}  // namespace ms::test
