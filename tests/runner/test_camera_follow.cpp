/*
 * Checks three behaviours that place objects by the runner or by time: the easing camera, a line
 * that keeps ahead of the runner, and a sliding background. The tests set positions by hand and
 * choose the frame time, so each expected place can be worked out exactly. For the camera, the
 * start places it on its target at once, and later frames ease towards the target as the runner's
 * rounded x decides which side to look to. Pending starts are therefore run apart from the first
 * frame where the two must not mix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/game.h"
#include "runner/camera_follow.h"
#include "runner/register.h"

namespace ms::test {
namespace {

constexpr float kEps = 1e-4f;

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() { registerRunnerBehaviours(game.registry()); }

  GameObject& runnerAt(Vec3 at, const std::string& name = "timen") {
    GameObject* o = game.createObject(name);
    o->setTag("Player");
    o->setPosition(at);
    return *o;
  }
  // The behaviour has not started when it is returned, so a test can still set offset and faceLeft
  // for the start to use.
  CameraFollow2D& cameraAt(Vec3 at) {
    camera = game.createObject("Main Camera");
    camera->setPosition(at);
    return camera->add<CameraFollow2D>();
  }
  void frame(float dt) {
    game.input().beginFrame();
    game.frame(dt);
  }

  Game game{GameConfig{}};
  GameObject* camera = nullptr;
};

// Compares with a tolerance and does not abort, so a failure reports all the coordinates that are
// off.
void expectAt(const GameObject& o, Vec3 expected) {
  EXPECT_NEAR(o.position().x, expected.x, kEps);
  EXPECT_NEAR(o.position().y, expected.y, kEps);
  EXPECT_NEAR(o.position().z, expected.z, kEps);
}

// ---- CameraFollow2D: start ----

struct OffsetCase {
  Vec2 offset;
  bool faceLeft;
  float cameraX;
};

// GoogleTest finds PrintTo by its argument type and uses it to show the parameter in place of raw
// bytes.
void PrintTo(const OffsetCase& c, std::ostream* os) {
  *os << "offset (" << c.offset.x << ", " << c.offset.y << ")"
      << (c.faceLeft ? " facing left" : "");
}

class StartSnapTest : public CameraTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(StartSnapTest, StartSnapsToThePlayerWithTheOffsetsMagnitude) {
  const OffsetCase c = GetParam();
  runnerAt({10, -2, 0});
  CameraFollow2D& follow = cameraAt({0, 0, -10});
  follow.offset = c.offset;
  follow.faceLeft = c.faceLeft;
  // Runs the start without a frame, so no easing can hide a wrong first placement.
  game.runPendingStarts();
  EXPECT_EQ(follow.offset.x, std::abs(c.offset.x));
  EXPECT_EQ(follow.lastX, 10);
  // No easing: straight to the height the easing settles at, so a run's first frame is
  // framed as the rest of it.
  expectAt(*camera, {c.cameraX, -2 + c.offset.y + 2.5f, -10});
}

// The player is at x = 10: offsets of -3 and 3 both give 13, and only faceLeft turns the side,
// giving 10 - 3 = 7. The height is -2 + 1 + 2.5 = 1.5 in all four cases.
INSTANTIATE_TEST_SUITE_P(Cases, StartSnapTest,
                         ::testing::Values(OffsetCase{{-3, 1}, false, 13},
                                           OffsetCase{{3, 1}, false, 13},
                                           OffsetCase{{2, 1}, false, 12},
                                           OffsetCase{{-3, 1}, true, 7}));

TEST_F(CameraTest, WithoutAPlayerTheCameraStaysWhereTheScenePutIt) {
  CameraFollow2D& follow = cameraAt({4, 5, -10});
  frame(1);
  EXPECT_FALSE(follow.player);
  expectAt(*camera, {4, 5, -10});
  runnerAt({10, 0, 0});  // a runner that comes later is not looked for
  frame(1);
  expectAt(*camera, {4, 5, -10});
}

// ---- CameraFollow2D: easing ----

struct EaseCase {
  float dt;
  float t;  // expected fraction of the distance covered
};

void PrintTo(const EaseCase& c, std::ostream* os) {
  *os << "frame time " << c.dt;
}

class EaseTest : public CameraTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(EaseTest, EachFrameCoversDampingTimesFrameTimeClampedToOne) {
  const EaseCase c = GetParam();
  runnerAt({10, 0, 0});
  cameraAt({0, 0, -10});
  game.runPendingStarts();  // snapped to the target (12, 3.5)
  // Only the height is moved off the target, by 2.5, so x must stay at 12 while y eases.
  camera->setPosition({12, 1, -10});
  frame(c.dt);
  expectAt(*camera, {12, 1 + 2.5f * c.t, -10});
}

// The fraction is 1.5 times the frame time: 0.2 s gives 0.3 and a height of 1 + 0.75 = 1.75. From
// 2/3 s on it is held at 1; unclamped, a frame of 1 s would overshoot to 4.75 instead of 3.5.
INSTANTIATE_TEST_SUITE_P(Cases, EaseTest,
                         ::testing::Values(EaseCase{0.2f, 0.3f}, EaseCase{0.5f, 0.75f},
                                           EaseCase{2.0f / 3.0f, 1}, EaseCase{1, 1},
                                           EaseCase{5, 1}));

// ---- CameraFollow2D: look-ahead ----

struct Move {
  // Where the runner is put, and below it the side the camera should face afterwards.
  float x;
  bool faceLeft;
};

TEST_F(CameraTest, LookAheadTurnsWithTheRoundedDirection) {
  // Rounding halves to even: 10.5 -> 10, 9.5 -> 10, 8.5 -> 8, 7.5 -> 8, 6.5 -> 6.
  const std::vector<Move> moves{
      {10.5f, false},  // 10 as before: unchanged
      {9.6f, false},   // 10 again (rounding halves away from zero would turn here)
      {9.4f, true},    // 9 < 10
      {9.5f, false},   // 10 > 9
      {8.5f, true},    // 8 < 10
      {8.4f, true},    // 8 again: unchanged
      {6.5f, true},    // 6 < 8
      {7.5f, false},   // 8 > 6
  };
  GameObject& runner = runnerAt({10, 0, 0});
  CameraFollow2D& follow = cameraAt({0, 0, -10});
  follow.offset = {3, 1};
  game.runPendingStarts();
  // The order matters, since each rounded x is compared with the one before it. An equal value
  // keeps the side: at 8.4 the camera still looks left and lands on 8.4 - 3 = 5.4.
  for (const Move& m : moves) {
    runner.setPosition({m.x, 0, 0});
    frame(1);  // t = 1: the camera lands on the target
    SCOPED_TRACE("x = " + std::to_string(m.x));
    EXPECT_EQ(follow.faceLeft, m.faceLeft);
    expectAt(*camera, {m.faceLeft ? m.x - 3 : m.x + 3, 3.5f, -10});
  }
}

TEST_F(CameraTest, WhilePausedTheDirectionTurnsButTheCameraStands) {
  GameObject& runner = runnerAt({10, 0, 0});
  CameraFollow2D& follow = cameraAt({0, 0, -10});
  game.runPendingStarts();
  game.setTimeScale(0);
  // 7 is less than the 10 noted at the start, so the side turns; with time running the camera
  // would head for 7 - 2 = 5.
  runner.setPosition({7, 0, 0});
  frame(0.5f);
  EXPECT_TRUE(follow.faceLeft);
  EXPECT_EQ(follow.lastX, 7);
  expectAt(*camera, {12, 3.5f, -10});  // where the start placed it
}

TEST_F(CameraTest, ARemovedRunnerLeavesTheCameraWhereItIs) {
  GameObject& runner = runnerAt({10, 0, 0});
  cameraAt({0, 0, -10});
  frame(1);
  expectAt(*camera, {12, 3.5f, -10});
  game.destroy(&runner);
  frame(1);
  // Carries the same tag under a new name. Had the camera taken it up, x would be moving towards
  // 32.
  runnerAt({30, 0, 0}, "timen_new");
  frame(1);
  expectAt(*camera, {12, 3.5f, -10});
}

// ---- FollowCameraX ----

TEST_F(CameraTest, FollowCameraXKeepsSixAheadOfTimen) {
  // The line goes to 5 + 6 = 11, then to -4 + 6 = 2, in a single frame each and without easing. It
  // keeps its own height and depth, whatever the runner's are.
  GameObject& runner = runnerAt({5, 2, 0});
  GameObject* line = game.createObject("Line");
  line->setPosition({0, 7, -1});
  line->add<FollowCameraX>();
  frame(0.1f);
  expectAt(*line, {11, 7, -1});
  runner.setPosition({-4, 9, 3});
  frame(0.1f);
  expectAt(*line, {2, 7, -1});
}

TEST_F(CameraTest, FollowCameraXWaitsWithoutTimen) {
  runnerAt({5, 2, 0}, "runner");  // tagged "Player" but not named "timen"
  GameObject* line = game.createObject("Line");
  line->setPosition({1, 7, -1});
  line->add<FollowCameraX>();
  frame(0.1f);
  expectAt(*line, {1, 7, -1});
}

// ---- Paralax ----

struct SlideCase {
  float speedMove;
  float dt;
  float timeScale;
  float x;  // after one frame, from x = 4
};

void PrintTo(const SlideCase& c, std::ostream* os) {
  *os << "speed " << c.speedMove << ", frame time " << c.dt << ", time scale " << c.timeScale;
}

class ParalaxTest : public CameraTest, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(ParalaxTest, SlidesBySpeedTimesFrameTime) {
  const SlideCase c = GetParam();
  GameObject* layer = game.createObject("Background");
  layer->setPosition({4, 3, 2});
  layer->add<Paralax>().speedMove = c.speedMove;
  game.setTimeScale(c.timeScale);
  frame(c.dt);
  expectAt(*layer, {c.x, 3, 2});
}

// 4 - 2 * 0.5 = 3 and 4 + 3 * 0.25 = 4.75; at time scale 0 the frame time counts as nothing and x
// stays 4.
INSTANTIATE_TEST_SUITE_P(Cases, ParalaxTest,
                         ::testing::Values(SlideCase{-2, 0.5f, 1, 3}, SlideCase{3, 0.25f, 1, 4.75f},
                                           SlideCase{-2, 0.5f, 0, 4}));

}  // namespace
}  // namespace ms::test
