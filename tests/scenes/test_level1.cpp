// Level 1 as a whole, through the real binary: the scene's wiring, the end of a run by the
// countdown, the two openings, and a minute of autopilot play chaining the track.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "level_run.h"
#include "track/block_chainers.h"

namespace ms::test {
namespace {

// The run controller's fields that level 1 must fill for its run to work.
constexpr const char* kWiredFields[] = {
    "soundManager", "textPause",  "bgBlack",      "deathParticle", "camera",
    "element1UI",   "element2UI", "element3UI",   "element4UI",    "element5UI",
    "scoreText",    "keysText",   "timerText",    "textScoreAll",  "textScoreBest",
    "textScore",    "footer_1",   "footer_2",     "bgTale_1",      "bgTale_2",
    "bgTale_3",     "bgTale_4",   "defeatCanvas", "uICanvas",      "splashTimeUp"};
// The pool slots level 1 draws from.
constexpr const char* kPoolFields[] = {"blockA_1", "blockA_2", "blockA_3", "blockA_4", "blockA_5",
                                       "blockA_6", "blockA_7", "blockA_8", "blockA_9", "blockB_1",
                                       "blockB_2", "blockB_3", "blockB_5", "blockB_6", "blockB_7"};

constexpr const char* kLines[] = {"NewLineAll", "NewLineBackground", "EndLineTiles",
                                  "EndLineBackground"};
constexpr const char* kCarriers[] = {"SpawnEnemy", "SpawnEnemy_2", "SpawnEnemyBig"};

TEST(Level1Scene, LoadsWithTheRunControllerFullyWired) {
  const LevelRun run = runLevel1(0.6);
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.dump["scene"], "Level_1");
  for (const char* name : kWiredFields) {
    EXPECT_FALSE(run.controller(name).is_null()) << name << " is not set";
  }
  // Every slot holds a block whose name is in the distance table, or the chain would end there.
  for (const char* slot : kPoolFields) {
    const json t = run.controller(slot);
    ASSERT_TRUE(t.is_string()) << slot;
    EXPECT_TRUE(newBlockTable().distanceFor(t.get<std::string>()).has_value())
        << slot << " holds " << t;
  }
  EXPECT_EQ(run.controller("pause"), true);
  EXPECT_NEAR(run.controller("_timerDeath").get<float>(), 58.4f, 0.02f);
  EXPECT_EQ(run.text("HUD/Countdown/TimerText"), "0:58");
  EXPECT_EQ(run.text("HUD/ScoreText"), "0");

  const json* runner = run.object("timen");
  ASSERT_TRUE(runner);
  EXPECT_EQ((*runner)["tag"], "Player");
  EXPECT_EQ((*runner)["layer"], "Player");
  EXPECT_EQ(run.field("timen", "PlayerController", "levelInterface"), "LevelInterface");
  EXPECT_EQ(run.field("timen", "PlayerController", "whatIsGround"), json::array({"Ground"}));
  EXPECT_EQ(run.field("timen", "PlayerController", "grounded"), true);
  for (const char* line : kLines) EXPECT_TRUE(run.object(line)) << line;
  for (const char* carrier : kCarriers) {
    EXPECT_GT(run.field(carrier, "MoveX", "moveSpeed").get<float>(), 0) << carrier;
  }
  EXPECT_TRUE(run.object("PlayServicesManager"));
  const json* defeat = run.object("DefeatCanvas");
  ASSERT_TRUE(defeat);
  EXPECT_FALSE((*defeat)["activeInHierarchy"].get<bool>());
}

TEST(Level1Scene, TheViewFramesTheTrackWithTheRunnerNearTheLeft) {
  // After a few seconds of easing the camera keeps the runner about 8.9 u from the left edge
  // of a 26.7 u view, and the view spans about y -9.5 to 5.5 while the runner is on the track.
  const LevelRun run = runLevel1(1.5);
  ASSERT_EQ(run.code, 0) << run.output;
  const json* camera = run.object("Main Camera");
  const json* runner = run.object("timen");
  ASSERT_TRUE(camera && runner);
  EXPECT_NEAR(xOf(*camera) - 13.35f, xOf(*runner) - 8.9f, 0.6f);
  EXPECT_NEAR(yOf(*camera), -2.0f, 0.1f);
}

TEST(Level1Scene, TheCountdownRunningOutEndsTheRunAndShowsTheDefeatScreen) {
  const LevelRun run = runLevel1(2.6, {"--set", "LevelInterface.LevelInterface._timerDeath=2"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.dump["prefs"]["CountDeath"], 1);
  EXPECT_FALSE(run.object("timen"));
  for (const char* line : kLines) EXPECT_FALSE(run.object(line)) << line;
  for (const char* carrier : kCarriers) {
    EXPECT_EQ(run.field(carrier, "MoveX", "moveSpeed"), 0) << carrier;
  }

  const json* defeat = run.object("DefeatCanvas");
  const json* hud = run.object("HUD");
  ASSERT_TRUE(defeat && hud);
  EXPECT_TRUE((*defeat)["activeInHierarchy"].get<bool>());
  EXPECT_FALSE((*hud)["activeInHierarchy"].get<bool>());

  const json& services = run.dump["services"];
  ASSERT_EQ(services["scores"].size(), 1u) << services;
  const int posted = services["scores"][0].get<int>();
  EXPECT_EQ(posted, 2) << "one point per second";
  EXPECT_EQ(run.text("DefeatCanvas/TextScore"), std::to_string(posted));
  EXPECT_EQ(run.text("DefeatCanvas/TextScoreBest"),
            std::to_string(run.controller("scoreBest").get<int>()));
  EXPECT_EQ(run.text("DefeatCanvas/TextScoreAll"),
            std::to_string(run.controller("scoreAll").get<int>()));
  EXPECT_EQ(run.dump["prefs"]["ScoreAll"], posted);
  const json& firstDeath = services["ids"]["achievement_the_first_death"];
  const json& unlocked = services["achievements"];
  EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), firstDeath), unlocked.end()) << unlocked;
}

TEST(Level1Scene, TheAutopilotStartsTheNextRunFromTheDefeatScreen) {
  // The countdown ends the first run at 1 s; about a second later the autopilot presses R and
  // the level starts again with a new runner.
  const LevelRun early =
      runLevel1(1.9, {"--autoplay", "--set", "LevelInterface.LevelInterface._timerDeath=1"});
  ASSERT_EQ(early.code, 0) << early.output;
  EXPECT_EQ(early.dump["scenesLoaded"].size(), 1u) << "not before the wait is over";
  const LevelRun run =
      runLevel1(3.5, {"--autoplay", "--set", "LevelInterface.LevelInterface._timerDeath=1"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.dump["scenesLoaded"], json::array({"Level_1", "Level_1"}));
  EXPECT_TRUE(run.object("timen"));
  EXPECT_EQ(run.dump["prefs"]["CountDeath"], 1);
}

// ---- the opening ----

struct Opening {
  const char* name;
  std::vector<std::string> prefs;
  bool firstVisitPieces;  // showcase, star and raised tile present
  float t05x;
};

class Level1Opening : public ::testing::TestWithParam<Opening> {};

TEST_P(Level1Opening, LaysOutItsVariant) {
  std::vector<std::string> args;
  for (const std::string& p : GetParam().prefs) {
    args.push_back("--pref");
    args.push_back(p);
  }
  const LevelRun run = runLevel1(0.05, args);
  ASSERT_EQ(run.code, 0) << run.output;
  for (const char* piece : {"vitrina_2", "star", "t08"}) {
    EXPECT_EQ(run.object(piece) != nullptr, GetParam().firstVisitPieces) << piece;
  }
  const json* t05 = run.object("t05");
  ASSERT_TRUE(t05);
  EXPECT_NEAR(xOf(*t05), GetParam().t05x, 1e-3);
  // The keys lie on the same arc in both variants; the chain starts from t07.
  const json* key04 = run.object("key04");
  const json* t07 = run.object("Tile_Light_6");
  ASSERT_TRUE(key04 && t07);
  EXPECT_NEAR(xOf(*key04), 6.96f, 1e-3);
  EXPECT_NEAR(xOf(*t07), 15.3685f, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, Level1Opening,
    ::testing::Values(Opening{"FirstVisit", {}, true, -0.4662f},
                      Opening{"FirstVisitStored", {"levelname=0"}, true, -0.4662f},
                      Opening{"ReturnFromBonus", {"levelname=1"}, false, 1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Level1Opening, TheAutopilotCrossesTheReturnOpening) {
  const LevelRun run = runLevel1(6, {"--autoplay", "--pref", "levelname=1"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_FALSE(run.died());
  const json* runner = run.object("timen");
  ASSERT_TRUE(runner);
  EXPECT_GT(xOf(*runner), 35) << "past the opening and into the chained track";
}

// ---- a minute of play ----

// Consecutive roots whose names are keys of `distances`, sorted by x: each one's right
// neighbour stands exactly its distance further on (when the neighbour exists).
void expectRowSpacing(const LevelRun& run, const std::map<std::string, float>& distances,
                      float height, int minimumPairs, const char* row) {
  std::vector<const json*> pieces;
  for (const json& o : run.dump["objects"]) {
    if (o["parent"].is_null() && distances.count(o["name"].get<std::string>())) {
      pieces.push_back(&o);
    }
  }
  std::sort(pieces.begin(), pieces.end(),
            [](const json* a, const json* b) { return xOf(*a) < xOf(*b); });
  int pairs = 0;
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    const std::string name = (*pieces[i])["name"];
    EXPECT_NEAR(xOf(*pieces[i + 1]) - xOf(*pieces[i]), distances.at(name), 2e-3)
        << row << ": after " << name << " at x " << xOf(*pieces[i]);
    EXPECT_NEAR(yOf(*pieces[i + 1]), height, 1e-4) << row;
    ++pairs;
  }
  EXPECT_GE(pairs, minimumPairs) << row;
}

std::map<std::string, float> blockDistances() {
  std::map<std::string, float> out;
  for (const BlockDistance& d : newBlockTable().distances) out[std::string(d.name)] = d.distance;
  return out;
}

class Level1Minute : public ::testing::TestWithParam<double> {};

TEST_P(Level1Minute, TheAutopilotRunsAndTheTrackChainsAtTheTableDistances) {
  const double seconds = GetParam();
  // No portal in this run: the bonus level would interrupt the chain (the round trip has its
  // own tests).
  const LevelRun run = runLevel1(seconds, {"--autoplay", "--seed", "3", "--set",
                                           "LevelInterface.LevelInterface.timenToScene=false"});
  ASSERT_EQ(run.code, 0) << run.output;
  // No death before the countdown could end the run (a death would have been followed by the
  // autopilot's restart).
  EXPECT_EQ(run.dump["scenesLoaded"], json::array({"Level_1"}));
  if (const json* runner = run.object("timen")) {
    EXPECT_GT(xOf(*runner), -17 + 9.5 * seconds) << "the runner kept its pace";
  } else {
    EXPECT_LE(run.controller("_timerDeath").get<float>(), 0) << "only the countdown ends it";
  }
  expectRowSpacing(run, blockDistances(), -4.5f, 2, "track");
  expectRowSpacing(
      run, {{"BgTiles_1", 5.94f}, {"BgTiles_2", 4.95f}, {"BgTiles_3", 5.94f}, {"BgTiles_4", 3.96f}},
      6.0f, 5, "upper row");
  expectRowSpacing(run, {{"Footer_1", 10.5f}, {"Footer_2", 10.5f}}, -9.47f, 3, "floor row");
  // The end lines keep the scene small.
  EXPECT_LT(run.dump["objects"].size(), 700u);
}

INSTANTIATE_TEST_SUITE_P(Durations, Level1Minute, ::testing::Values(20.0, 40.0, 60.0),
                         [](const auto& info) {
                           return std::to_string(static_cast<int>(info.param)) + "s";
                         });

}  // namespace
}  // namespace ms::test
