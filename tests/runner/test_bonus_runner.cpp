/*
 * Runs the bonus runner on flat ground and checks how it jumps, what it picks up and how it dies.
 * Each test builds the scene, steps a few frames so that starts and ground contact happen, then
 * presses a key or lays a trigger in the runner's path. Results are read from the bonus
 * controller, the body, the animator and the stored values. Score and keys are set after the first
 * frame, so the expected totals begin from known numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "run/prefs_keys.h"
#include "runner_fixture.h"

namespace ms::test {
namespace {

// The bonus runner on flat ground, reporting to a bonus controller; nothing started yet. (The
// fixture's level controller stands by; the bonus runner never reports to it.)
class BonusRunnerTest : public RunnerFixture {
 protected:
  // The runner gets its controller, speeds and ground mask before any frame has run. No probe is
  // made here, so the fixture's probe stays null.
  PlayerControllerBonus& buildBonusRunner(Vec3 at = kStanding) {
    box("Ground", {0, -0.5f, 0}, {400, 1}, kGroundLayer);
    bonus = &game.createObject("BonusInterface")->add<LevelBonusInterface>();
    GameObject* hud = game.createObject("BonusHUD");
    bonus->hud.scoreText = &game.createObject("Score", hud)->add<TextLabel>();
    bonus->hud.keysText = &game.createObject("Keys", hud)->add<TextLabel>();
    buildLevelAndBody(at);
    setField(runnerObject->add<BoxCollider2D>(), "size", {0.8, 1.0});
    animator = &runnerObject->add<Animator>();
    auto& runner = runnerObject->add<PlayerControllerBonus>();
    runner.levelBonusInterface = bonus;
    runner.jumpForce = kJumpForce;
    runner.moveSpeed = kMoveSpeed;
    runner.whatIsGround.bits = 1u << kGroundLayer;
    return runner;
  }

  // Null until buildBonusRunner has run; the object belongs to the game.
  LevelBonusInterface* bonus = nullptr;
};

struct BonusPressCase {
  const char* name;
  Vec3 start;
  // Also the expected ground state: the test checks it before the press and in the animator after
  // it.
  bool jumps;
};

class BonusPressTest : public BonusRunnerTest,
                       public ::testing::WithParamInterface<BonusPressCase> {};

TEST_P(BonusPressTest, RunsAndJumpsOnlyFromTheGround) {
  const BonusPressCase c = GetParam();
  PlayerControllerBonus& runner = buildBonusRunner(c.start);
  // Lets the standing runner find its ground; the one at y = 6 is still falling after three
  // frames.
  frames(3);
  ASSERT_EQ(runner.grounded, c.jumps) << "the case's premise";
  frame(Key::Space);
  if (c.jumps) {
    EXPECT_GT(body->velocity().y, kJumpForce - 1) << "launched at jumpForce";
  } else {
    EXPECT_LT(body->velocity().y, 0) << "still falling";
  }
  EXPECT_EQ(body->velocity().x, kMoveSpeed);
  EXPECT_EQ(animator->getFloat("Speed"), kMoveSpeed);
  // In the launch frame the animator still shows grounded, although the body is already rising.
  EXPECT_EQ(animator->getBool("grounded"), c.jumps);
}

INSTANTIATE_TEST_SUITE_P(Cases, BonusPressTest,
                         ::testing::Values(BonusPressCase{"OnGround", kStanding, true},
                                           BonusPressCase{"InAir", {0, 6, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the bonus runner makes of what it touches: only keys tagged "Key" count, and nothing
// reaches the lifetime counters or the achievements.
struct TouchCase {
  const char* name;
  const char* objectName;
  const char* tag;
  // Gains, not totals: the test adds them to its starting 4 keys and 100 points.
  int keys;
  int score;
  bool removed;
};

class BonusTouchTest : public BonusRunnerTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(BonusTouchTest, OnlyPlainKeysCount) {
  const TouchCase c = GetParam();
  buildBonusRunner();
  frame();
  bonus->score = 100;
  bonus->keys = 4;
  trigger(c.objectName, c.tag, {3, 0.5f, 0});
  // 30 frames at speed 10 cover 5 units. The runner is 0.8 wide and the trigger 0.5, so they touch
  // from about x = 2.35 to 3.65 and the whole passage lies within the run.
  frames(30);
  EXPECT_EQ(bonus->keys, 4 + c.keys);
  EXPECT_EQ(bonus->score, 100 + c.score) << "no second of play has passed in 0.5 s";
  EXPECT_EQ(game.findAny(c.objectName) == nullptr, c.removed);
  if (c.keys) {
    EXPECT_EQ(bonus->hud.keysText->text, "5");
    EXPECT_EQ(bonus->hud.scoreText->text, "110");
  }
  EXPECT_EQ(game.prefs().getInt(keys::KeysMoment), 0);
  EXPECT_TRUE(game.localServices()->reportedAchievements().empty());
  EXPECT_TRUE(game.log().lines().empty()) << "no \"jump\" from a jump pad";
  // The two bounds together say the runner is still on the ground: a launch would break the upper
  // one, a fall the lower.
  EXPECT_GT(body->velocity().y, -1) << "no launch";
  EXPECT_LT(body->velocity().y, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, BonusTouchTest,
                         ::testing::Values(TouchCase{"Key", "key01", "Key", 1, 10, true},
                                           TouchCase{"Key20", "key02", "Key_20", 0, 0, false},
                                           TouchCase{"JumpPad", "pad", "Tramplin", 0, 0, false},
                                           TouchCase{"Element", "Element_3", "Element", 0, 0,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BonusRunnerTest, ADeadlyContactEndsTheBonusRun) {
  buildBonusRunner();
  frame();
  bonus->score = 77;
  trigger("Spikes", "DeathCol", {3, 0.5f, 0});
  frames(30);
  EXPECT_TRUE(bonus->_timeLostWinOn);
  // Looked up by name, because runnerObject and body must not be used after the removal.
  EXPECT_EQ(game.findAny("timen"), nullptr);
  EXPECT_EQ(game.prefs().getInt(keys::Score), 77) << "stored by the controller's lostWin";
}

}  // namespace
}  // namespace ms::test
