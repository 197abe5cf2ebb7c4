// The double-jump runner: the frame-tick movement, the one air jump a ground jump grants and
// keeps until used, and the 20-point keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "runner_fixture.h"

namespace ms::test {
namespace {

class PlayerControllerDoubleTest : public RunnerFixture {
 protected:
  PlayerControllerDouble& build(Vec3 at = kStanding) {
    PlayerControllerDouble& r = buildRunner<PlayerControllerDouble>(at);
    frames(3);  // settled on the ground (or falling from `at`)
    return r;
  }
  // Frames until the runner stands again, at most n.
  void untilLanded(PlayerControllerDouble& r, int n = 300) {
    for (int i = 0; i < n && !(r.grounded && body->velocity().y <= 0); ++i) frame();
  }
};

// Each case: a list of steps; a press gives the vertical speed right after its frame.
struct Press {
  int framesBefore;  // frames run before this press
  bool jumps;        // whether the press sets the vertical speed to jumpForce
  bool airJumpLeft;  // _doubleJump after the press
};
struct SequenceCase {
  const char* name;
  std::vector<Press> presses;
};

class DoubleJumpSequence : public PlayerControllerDoubleTest,
                           public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(DoubleJumpSequence, PressesJumpAsTheRulesSay) {
  PlayerControllerDouble& r = build();
  for (const Press& p : GetParam().presses) {
    frames(p.framesBefore);
    const float before = body->velocity().y;
    frame(Key::Space);
    if (p.jumps) {
      EXPECT_EQ(body->velocity().y, kJumpForce);
    } else {
      EXPECT_LT(body->velocity().y, before + 0.001f);  // gravity only: no jump
    }
    EXPECT_EQ(r._doubleJump, p.airJumpLeft);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleJumpSequence,
                         ::testing::Values(
                             // Ground jump, air jump, then a third press in the air does nothing.
                             SequenceCase{"GroundAirThenNothing",
                                          {{0, true, true}, {10, true, false}, {5, false, false}}},
                             // A runner that never jumped from the ground has no air jump.
                             SequenceCase{"StandingStartHasNoAirJumpUntilItJumps",
                                          {{0, true, true}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerControllerDoubleTest, AFallWithoutAGroundJumpHasNoAirJump) {
  PlayerControllerDouble& r = build({0, 6, 0});
  ASSERT_FALSE(r.grounded);
  frame(Key::Space);
  EXPECT_LT(body->velocity().y, 0);
  EXPECT_FALSE(r._doubleJump);
}

TEST_F(PlayerControllerDoubleTest, AnUnusedAirJumpIsKeptThroughALandingAndOffAnEdge) {
  PlayerControllerDouble& r = build();
  frame(Key::Space);
  frames(2);
  untilLanded(r);
  ASSERT_TRUE(r.grounded);
  EXPECT_TRUE(r._doubleJump);  // landing does not reset it
  // The ground goes away under the runner: it falls, and the kept air jump still works.
  game.destroy(game.find("Ground"));
  frames(5);
  ASSERT_FALSE(r.grounded);
  frame(Key::Space);
  EXPECT_EQ(body->velocity().y, kJumpForce);
  EXPECT_FALSE(r._doubleJump);
}

TEST_F(PlayerControllerDoubleTest, AGroundPressSetsTheAirJumpEvenWhenItWasSet) {
  PlayerControllerDouble& r = build();
  r._doubleJump = true;
  frame(Key::Mouse0);
  EXPECT_EQ(body->velocity().y, kJumpForce);
  EXPECT_TRUE(r._doubleJump);
}

TEST_F(PlayerControllerDoubleTest, WorksOnTheFrameTickAlsoWhilePaused) {
  PlayerControllerDouble& r = build();
  // No physics step while paused, yet the frame tick still reads the press and writes the
  // speeds; the jump happens when the run resumes.
  game.setTimeScale(0);
  const Vec3 before = runnerObject->position();
  frame(Key::Space);
  EXPECT_EQ(body->velocity().y, kJumpForce);
  EXPECT_EQ(body->velocity().x, kMoveSpeed);
  EXPECT_TRUE(r._doubleJump);
  frames(3);
  EXPECT_EQ(runnerObject->position(), before);
  game.setTimeScale(1);
  frames(3);
  EXPECT_GT(runnerObject->position().y, before.y);
}

struct KeyCase {
  const char* tag;
  int points;
};

class DoubleRunnerKeys : public PlayerControllerDoubleTest,
                         public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DoubleRunnerKeys, EachKeyKindAddsOneKeyAndItsPoints) {
  build();
  GameObject& key = trigger("key", GetParam().tag, runnerObject->position());
  ObjectRef ref(&key);
  level->keys = 2;
  level->score = 40;
  level->keysMoment = 5;
  frame();
  EXPECT_EQ(level->keys, 3);
  EXPECT_EQ(level->score, 40 + GetParam().points);
  EXPECT_EQ(level->keysMoment, 6);
  EXPECT_FALSE(ref);
  EXPECT_EQ(level->hud.scoreText->text, std::to_string(40 + GetParam().points));
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleRunnerKeys,
                         ::testing::Values(KeyCase{"Key", 10}, KeyCase{"Key_20", 20}),
                         [](const auto& info) {
                           return std::string(info.param.points == 10 ? "Key" : "Key20");
                         });

TEST_F(PlayerControllerDoubleTest, ElementsAndPadsWorkAsForThePlainRunner) {
  build();
  trigger("Element_2", "Untagged", runnerObject->position());
  trigger("Pad", "Tramplin", runnerObject->position());
  level->score = 0;
  frame();
  EXPECT_EQ(level->score, 20);
  EXPECT_TRUE(level->elem[1]);
  EXPECT_EQ(body->velocity().y, kJumpForce + 15);
  EXPECT_EQ(std::count(game.log().lines().begin(), game.log().lines().end(), "jump"), 1);
}

}  // namespace
}  // namespace ms::test
