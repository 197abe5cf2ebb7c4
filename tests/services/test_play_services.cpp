/*
 * Checks that the game's achievement, score and leaderboard requests reach the services client
 * through one surviving bridge object. A fixture writes a tiny project to a temporary directory,
 * where only the MainMenu scene holds a bridge, and gives the game a client that records requests
 * instead of sending them. Tests load a scene, make requests through the bridge or a button, step
 * frames where something has to start, load or come back, and then read the client's records. The
 * last test needs no game and checks the id table alone.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/game.h"
#include "engine/game_host.h"
#include "services/gpgs_ids.h"
#include "services/open_google_leaderboard.h"
#include "services/play_services_manager.h"
#include "services/register.h"

namespace ms {
namespace {

namespace fs = std::filesystem;

// Records every request with its arguments; completions run on the next update, like a real
// client's.
class RecordingClient : public GameServicesClient {
 public:
  struct Progress {
    std::string id;
    double progress;
  };
  struct Score {
    std::int64_t score;
    std::string board;
  };
  void activate() override { calls.push_back("activate"); }
  void signIn(Completion done) override {
    calls.push_back("signIn");
    later(std::move(done));
  }
  void reportProgress(const std::string& id, double progress, Completion done) override {
    progress_.push_back({id, progress});
    later(std::move(done));
  }
  void reportScore(std::int64_t score, const std::string& board, Completion done) override {
    scores.push_back({score, board});
    later(std::move(done));
  }
  void showLeaderboard() override { calls.push_back("showLeaderboard"); }
  void update() override {
    // The queue is emptied before any completion runs, so a request made from inside a completion
    // waits for the next update instead of growing the vector being walked.
    auto due = std::move(queued_);
    queued_.clear();
    for (auto& done : due) done(false);  // everything fails: the game must not care
  }

  std::vector<std::string> calls;
  std::vector<Progress> progress_;
  std::vector<Score> scores;

 private:
  void later(Completion done) {
    // A failed assertion returns from this helper only; the caller has already recorded its
    // request, so the records stay complete while the test is marked as failed.
    ASSERT_TRUE(done) << "every request carries a completion";
    queued_.push_back(std::move(done));
  }
  std::vector<Completion> queued_;
};

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs this writable string; the
    // directory's real name is in it only after the call.
    std::string pattern = (fs::path(::testing::TempDir()) / "bridge-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const std::string bridge =
        R"({"objects": [{"name": "PlayServicesManager",
                         "components": [{"type": "PlayServicesManager"}]}]})";
    std::ofstream(dir_ / "list.json") << R"({"scenes": ["Logo", "MainMenu", "Levels"]})";
    std::ofstream(dir_ / "Logo.json") << R"({"objects": []})";
    std::ofstream(dir_ / "MainMenu.json") << bridge;
    std::ofstream(dir_ / "Levels.json") << R"({"objects": [{"name": "Levels"}]})";

    GameConfig config;
    config.scenesDir = dir_.string();
    game_ = std::make_unique<Game>(config);
    registerServicesBehaviours(game_->registry());
    auto client = std::make_unique<RecordingClient>();
    // The raw pointer is taken before ownership moves to the host, and tests may use it only while
    // game_ lives.
    client_ = client.get();
    game_->host().setServices(std::move(client));
    ASSERT_EQ(game_->host().loadProject(), "");
  }
  void TearDown() override {
    // The error_code overload does not throw, so a failed removal cannot fail a test that has
    // otherwise passed.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  Game& game() { return *game_; }
  void frame() {
    game_->input().beginFrame();
    game_->frame(1.0f / 60.0f);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  std::size_t bridgeCount() {
    std::size_t n = 0;
    for (const auto& root : game_->roots()) {
      // An object already marked for removal can still be among the roots, so it is skipped; only
      // root objects are searched.
      if (!root->removalPending() && root->get<PlayServicesManager>()) ++n;
    }
    return n;
  }

  fs::path dir_;
  std::unique_ptr<Game> game_;
  RecordingClient* client_ = nullptr;
};

TEST_F(ServicesTest, TheBridgeStartsBySigningIn) {
  ASSERT_EQ(game().loadSceneNow("MainMenu"), "");
  PlayServicesManager* bridge = PlayServicesManager::Instance(game());
  ASSERT_NE(bridge, nullptr);
  EXPECT_TRUE(client_->calls.empty()) << "nothing before the start step";
  frame();
  frame();  // the failed sign-in comes back and is ignored
  // Comparing the whole list also shows that the failed sign-in is not tried again.
  EXPECT_EQ(client_->calls, (std::vector<std::string>{"activate", "signIn"}));
}

TEST_F(ServicesTest, TheFirstBridgeSurvivesSceneLoadsAndASecondOneRemovesItself) {
  ASSERT_EQ(game().loadSceneNow("MainMenu"), "");
  PlayServicesManager* first = PlayServicesManager::Instance(game());
  ASSERT_NE(first, nullptr);
  frame();

  game().loadScene("Levels");
  // A requested scene is loaded during the frame, so one frame is enough for the name to change.
  frame();
  EXPECT_EQ(game().sceneName(), "Levels");
  EXPECT_EQ(PlayServicesManager::Instance(game()), first);

  game().loadScene("MainMenu");  // brings a second bridge
  frame();
  EXPECT_EQ(PlayServicesManager::Instance(game()), first);
  // The second bridge arrived during the previous frame; this one gives it the chance to remove
  // itself before the count.
  frame();
  EXPECT_EQ(bridgeCount(), 1u);
  EXPECT_EQ(PlayServicesManager::Instance(game()), first);
  EXPECT_EQ(client_->calls, (std::vector<std::string>{"activate", "signIn"}))
      << "the second bridge does nothing more";

  // The surviving bridge must still reach the client after two scene changes, not merely exist.
  first->OpenAchievement(GPGSIds::achievement_portal);
  ASSERT_EQ(client_->progress_.size(), 1u);
}

TEST_F(ServicesTest, TwoBridgesInOneSceneLeaveOne) {
  ASSERT_EQ(game().loadSceneNow("Logo"), "");
  // Logo has no bridge of its own, so both come from the test and the one added first must win.
  auto& a = game().createObject("PlayServicesManager")->add<PlayServicesManager>();
  game().createObject("PlayServicesManager")->add<PlayServicesManager>();
  EXPECT_EQ(PlayServicesManager::Instance(game()), &a);
  frame();
  EXPECT_EQ(bridgeCount(), 1u);
  EXPECT_EQ(PlayServicesManager::Instance(game()), &a);
}

TEST_F(ServicesTest, OpenAchievementReportsAFullUnlock) {
  ASSERT_EQ(game().loadSceneNow("MainMenu"), "");
  PlayServicesManager::Instance(game())->OpenAchievement("any text at all");
  PlayServicesManager::unlock(game(), GPGSIds::achievement_watchmaker);
  // Both reports are there before any frame has run, so reporting does not wait for the bridge's
  // start step.
  ASSERT_EQ(client_->progress_.size(), 2u);
  EXPECT_EQ(client_->progress_[0].id, "any text at all");
  EXPECT_EQ(client_->progress_[0].progress, 100.0);
  EXPECT_EQ(client_->progress_[1].id, GPGSIds::achievement_watchmaker);
  // These frames deliver the two failed completions, which must do no harm.
  frame();
  frame();
}

struct ScoreCase {
  int score;
};

// The fixture already derives from Test, so the parameter comes from the interface class;
// TestWithParam would bring in a second Test base.
class UploadTest : public ServicesTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(UploadTest, PostsTheScoreWidenedToTheScoreBoard) {
  ASSERT_EQ(game().loadSceneNow("MainMenu"), "");
  PlayServicesManager::postScore(game(), GetParam().score);
  ASSERT_EQ(client_->scores.size(), 1u);
  EXPECT_EQ(client_->scores[0].score, static_cast<std::int64_t>(GetParam().score));
  EXPECT_EQ(client_->scores[0].board, GPGSIds::leaderboard_score);
}

// The negative score catches a wrong widening: -7 passed through an unsigned 32-bit value would
// arrive as 4294967289.
INSTANTIATE_TEST_SUITE_P(Values, UploadTest,
                         ::testing::Values(ScoreCase{0}, ScoreCase{42}, ScoreCase{INT_MAX},
                                           ScoreCase{-7}));

TEST_F(ServicesTest, WithoutABridgeReportsAreLoggedAndDropped) {
  ASSERT_EQ(game().loadSceneNow("Levels"), "");
  EXPECT_EQ(PlayServicesManager::Instance(game()), nullptr);
  PlayServicesManager::unlock(game(), GPGSIds::achievement_portal);
  PlayServicesManager::postScore(game(), 42);
  EXPECT_TRUE(client_->progress_.empty());
  EXPECT_TRUE(client_->scores.empty());
  const auto& log = game().log().lines();
  // This guards the size() - 2 index below, which would wrap round on a shorter log; counting from
  // the end leaves room for earlier lines.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2],
            std::string("services: no bridge; dropped ") + GPGSIds::achievement_portal);
  EXPECT_EQ(log.back(), std::string("services: no bridge; dropped ") + GPGSIds::leaderboard_score +
                            " score 42");
}

TEST_F(ServicesTest, OpenLeaderboardShowsTheScreenOnClickAndByName) {
  ASSERT_EQ(game().loadSceneNow("Logo"), "");
  auto& button = game().createObject("BtnLeaderboard")->add<OpenGoogleLeaderboard>();
  button.onClick();
  EXPECT_TRUE(button.call("OpenLeaderboard"));
  EXPECT_FALSE(button.call("SomethingElse"));
  // At 1/60 s a frame, one frame is about 0.017 s, short of the 0.05 s delay, so the count stays
  // at two; after six frames, 0.1 s, the third call has come, and only once.
  game().invoke(button, "OpenLeaderboard", 0.05f);
  frame();
  EXPECT_EQ(client_->calls.size(), 2u);
  frames(5);
  EXPECT_EQ(client_->calls,
            (std::vector<std::string>{"showLeaderboard", "showLeaderboard", "showLeaderboard"}));
}

TEST(GPGSIdTable, ListsThirteenDistinctEighteenCharacterIdsInOrder) {
  const std::vector<std::string> names{"achievement_dump_mechanisms",
                                       "achievement_the_world_of_watches",
                                       "achievement_watchmaker",
                                       "achievement_master_of_death",
                                       "achievement_to_factory",
                                       "achievement_portal",
                                       "achievement_collector",
                                       "achievement_the_keeper_of_time",
                                       "leaderboard_score",
                                       "achievement_key_moment",
                                       "achievement_city_of_mechanisms",
                                       "achievement_the_first_death",
                                       "achievement_the_bottomless_ocean"};
  // The sizes must match before the loop uses one index for both lists.
  ASSERT_EQ(kGPGSIdTable.size(), names.size());
  std::set<std::string> values;
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(kGPGSIdTable[i].name, names[i]);
    EXPECT_EQ(std::strlen(kGPGSIdTable[i].value), 18u) << names[i];
    values.insert(kGPGSIdTable[i].value);
  }
  // A set drops duplicates, so an equal size proves that all values differ.
  EXPECT_EQ(values.size(), names.size());
  // Names and values are checked separately above; these two rows, counted from zero, tie a name
  // to its constant.
  EXPECT_STREQ(kGPGSIdTable[8].value, GPGSIds::leaderboard_score);
  EXPECT_STREQ(kGPGSIdTable[11].value, GPGSIds::achievement_the_first_death);
}

}  // namespace
}  // namespace ms
