#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "run/prefs_keys.h"
#include "runner_fixture.h"

namespace ms::test {
namespace {

/// Table cases print as their names in failure messages.
template <class Case>
requires requires(const Case& c) {
  *c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class PlayerControllerTest : public RunnerFixture {};

// ---- jumping ----

struct PressCase {
  const char* name;
  Vec3 start;
  Key key;
  bool jumps;
};

class PressTest : public RunnerFixture, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressTest, APressJumpsOnlyFromTheGround) {
  const PressCase c = GetParam();
  PlayerController& runner = buildRunner(c.start);
  frames(3);
  ASSERT_EQ(runner.grounded, c.jumps) << "the case's premise";
  frame(c.key);
  ASSERT_FALSE(probe->velocities.empty());
  const Vec2 v = probe->velocities.back();
  if (c.jumps) {
    EXPECT_EQ(v.y, kJumpForce) << "exactly jumpForce, set before the world steps";
  } else {
    EXPECT_LT(v.y, 0) << "still falling";
  }
  EXPECT_EQ(v.x, kMoveSpeed);
  EXPECT_EQ(animator->getBool("grounded"), c.jumps);
}

INSTANTIATE_TEST_SUITE_P(Cases, PressTest,
                         ::testing::Values(PressCase{"SpaceOnGround", kStanding, Key::Space, true},
                                           PressCase{"TapOnGround", kStanding, Key::Mouse0, true},
                                           PressCase{"SpaceInAir", {0, 6, 0}, Key::Space, false},
                                           PressCase{"TapInAir", {0, 6, 0}, Key::Mouse0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerControllerTest, APressIsUsedByOneStepOnly) {
  // A ceiling just above the head holds the runner on the ground, so every step of the frame
  // finds it grounded: a press seen twice would jump twice.
  PlayerController& runner = buildRunner();
  box("Ceiling", {0, 1.5f, 0}, {400, 1});
  frames(3);
  ASSERT_TRUE(runner.grounded);
  probe->velocities.clear();
  probe->groundedAt.clear();

  frame(Key::Space, 4 * kDt);  // four physics steps in one frame

  ASSERT_EQ(probe->velocities.size(), 4u);
  ASSERT_EQ(std::count(probe->groundedAt.begin(), probe->groundedAt.end(), true), 4);
  EXPECT_EQ(probe->velocities[0].y, kJumpForce);
  for (std::size_t i = 1; i < probe->velocities.size(); ++i) {
    EXPECT_NE(probe->velocities[i].y, kJumpForce) << "step " << i;
  }
}

TEST_F(PlayerControllerTest, APressInAFrameWithoutAStepJumpsAtTheNextStep) {
  buildRunner();
  frames(3);
  probe->velocities.clear();
  frame(Key::Mouse0, kDt / 4);  // too short for a physics step
  EXPECT_TRUE(probe->velocities.empty());
  frame();
  ASSERT_EQ(probe->velocities.size(), 1u);
  EXPECT_EQ(probe->velocities[0].y, kJumpForce);
}

TEST_F(PlayerControllerTest, AWallKeepsTheRunSpeedOnEveryStep) {
  buildRunner();
  box("Wall", {3, 2, 0}, {1, 4});
  frames(60);
  // The runner pushes against the wall's left face (x = 2.5) and stays there.
  EXPECT_LT(runnerObject->position().x, 2.5f);
  EXPECT_GT(runnerObject->position().x, 1.9f);
  ASSERT_EQ(probe->velocities.size(), 60u);
  for (const Vec2& v : probe->velocities) EXPECT_EQ(v.x, kMoveSpeed);
  EXPECT_EQ(animator->getFloat("Speed"), kMoveSpeed);
}

// ---- jump pads ----

struct PadCase {
  const char* name;
  Vec3 start;
  bool grounded;
};

class JumpPadTest : public RunnerFixture, public ::testing::WithParamInterface<PadCase> {};

TEST_P(JumpPadTest, APadLaunchesAtJumpForcePlus15) {
  const PadCase c = GetParam();
  PlayerController& runner = buildRunner(c.start);
  frames(3);
  ASSERT_EQ(runner.grounded, c.grounded) << "the case's premise";
  // A pad appears around the runner: the overlap begins at the next step.
  trigger("Pad", "Tramplin", runnerObject->position());
  frame();
  EXPECT_EQ(body->velocity().y, kJumpForce + 15);
  EXPECT_EQ(std::count(game.log().lines().begin(), game.log().lines().end(), "jump"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, JumpPadTest,
                         ::testing::Values(PadCase{"InTheAir", {0, 6, 0}, false},
                                           PadCase{"OnTheGround", kStanding, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- pickups ----

struct PickupCase {
  const char* label;
  const char* name;
  const char* tag;
  bool elementAlreadyHeld;                     // elem3 set before the contact
  int keys, score, keysMoment, countElements;  // changes
  int flag;                                    // element flag expected set (0..4), or -1
  bool removed;
};

void PrintTo(const PickupCase& c, std::ostream* os) {
  *os << c.label;
}

class PickupTest : public RunnerFixture, public ::testing::WithParamInterface<PickupCase> {};

TEST_P(PickupTest, PickupsCreditTheRunAndGo) {
  const PickupCase c = GetParam();
  buildRunner();
  GameObject& pickup = trigger(c.name, c.tag, kStanding);
  ObjectRef pickupRef(&pickup);
  game.runPendingStarts();
  level->keys = 3;
  level->score = 50;
  level->keysMoment = 7;
  level->countElements = 1;
  level->elem[2] = c.elementAlreadyHeld;

  frame();

  EXPECT_EQ(level->keys, 3 + c.keys);
  EXPECT_EQ(level->score, 50 + c.score);
  EXPECT_EQ(level->keysMoment, 7 + c.keysMoment);
  EXPECT_EQ(level->countElements, 1 + c.countElements);
  for (int i = 0; i < 5; ++i) {
    const bool expected = i == c.flag || (i == 2 && c.elementAlreadyHeld);
    EXPECT_EQ(level->elem[static_cast<std::size_t>(i)], expected) << "elem" << i + 1;
  }
  EXPECT_EQ(static_cast<bool>(pickupRef), !c.removed);
  // Every contact refreshes the labels.
  EXPECT_EQ(level->hud.scoreText->text, std::to_string(50 + c.score));
  EXPECT_EQ(level->hud.keysText->text, std::to_string(3 + c.keys));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PickupTest,
    ::testing::Values(
        PickupCase{"Key", "key01", "Key", false, 1, 10, 1, 0, -1, true},
        PickupCase{"NewElement", "Element_3", "Untagged", false, 0, 20, 0, 1, 2, true},
        PickupCase{"HeldElementCountsAgain", "Element_3", "Untagged", true, 0, 20, 0, 1, 2, true},
        PickupCase{"LastElement", "Element_5", "Untagged", false, 0, 20, 0, 1, 4, true},
        PickupCase{"KeyOfOtherRunners", "key20", "Key_20", false, 0, 0, 0, 0, -1, false},
        PickupCase{"ElementWithSuffix", "Element_3(Clone)", "Untagged", false, 0, 0, 0, 0, -1,
                   false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PlayerControllerTest, AKeyTouchedByTwoCollidersOfTheRunnerCountsOnce) {
  buildRunner();
  // A rounded bottom under the box: both shapes enter the key in the same step.
  setField(runnerObject->add<CircleCollider2D>(), "radius", 0.4);
  trigger("key01", "Key", kStanding);
  game.runPendingStarts();
  level->keys = 0;
  level->score = 0;
  frame();
  EXPECT_EQ(level->keys, 1);
  EXPECT_EQ(level->score, 10);
  EXPECT_EQ(level->keysMoment, 1);
}

TEST_F(PlayerControllerTest, PickupsWithoutRunControllerDoNotCrash) {
  PlayerController& runner = buildRunner();
  runner.levelInterface.reset();
  GameObject& key = trigger("key01", "Key", kStanding);
  ObjectRef keyRef(&key);
  trigger("Spikes", "DeathCol", kStanding);
  frames(2);
  EXPECT_TRUE(keyRef) << "nothing credited, nothing taken";
  EXPECT_NE(game.find("timen"), nullptr);
}

// ---- deadly contacts ----

TEST_F(PlayerControllerTest, ADeadlyContactStoresProgressAtOnceThenStartsTheDeathSequence) {
  buildRunner({-3, 0.5f, 0});
  trigger("Spikes", "DeathCol", {0, 0.5f, 0});
  game.runPendingStarts();
  level->score = 42;
  level->scoreBest = 50;
  level->scoreAll = 300;
  level->keys = 7;

  // Run into the spikes; stop after the frame of the contact (whose end removes the runner).
  ObjectRef runnerRef(runnerObject);
  for (int i = 0; i < 60 && runnerRef; ++i) frame();
  ASSERT_FALSE(runnerRef) << "the death sequence removes the runner";
  EXPECT_TRUE(level->_timeLostWinOn) << "the defeat screen is on its way";
  // The values of the moment of death, not those of the defeat screen 0.3 s later (which adds
  // the run to the total).
  EXPECT_EQ(game.prefs().getInt(keys::Score), 42);
  EXPECT_EQ(game.prefs().getInt(keys::ScoreBest), 50);
  EXPECT_EQ(game.prefs().getInt(keys::ScoreAll), 300);
  EXPECT_EQ(game.prefs().getInt(keys::Keys), 7);
  EXPECT_EQ(game.prefs().getInt(keys::CountDeath), 1);
}

}  // namespace
}  // namespace ms::test
