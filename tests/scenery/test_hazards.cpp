/*
 * Steps hazards through a game one frame at a time and checks what they do to bodies, spawned
 * clones and their own fields. A test places objects with the fixture's helpers, attaches a
 * behaviour and sets its fields before the first frame, then runs frames and reads the results
 * back. Rows of case tables feed the parameterised tests, so one body covers several behaviours.
 * Several tests set the time scale to 0 midway to show that speeds and countdowns follow game
 * time. Countdown tests use steps such as 0.125 s and 0.25 s, which are exact in binary, so sums
 * of them can be compared for equality.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "scenery_fixture.h"

namespace ms::test {
namespace {

/// Table cases print as their names in failure messages.
template <class Case>
requires requires(const Case& c) {
  *c.name;
}
// The constraint needs a name that can be dereferenced, which a const char* meets and a
// std::string would not. A case struct without such a name falls back to GoogleTest's own
// printing.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class HazardTest : public SceneryFixture {};

// ---- the drive rule ----

struct DriveCase {
  const char* name;
  std::function<void(GameObject&)> attach;
  float dt;
  // The x value is the drive value divided by dt: -0.1 / 0.02 = -5, and -0.1 / 0.01 = -10. The y
  // value tells the two kinds of drive apart: impulses leave the 3 alone, shuttles overwrite it
  // with 0.
  Vec2 velocity;  // after one frame, from a start velocity of (0, 3)
};

// WithParamInterface adds only the parameter, because the fixture already supplies the test base
// class; TestWithParam would bring in a second one.
class DriveTest : public HazardTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveTest, SpeedIsTheDriveValuePerFrameAndPauseKeepsIt) {
  const DriveCase& c = GetParam();
  GameObject& mover = objectAt("mover", {0, 0, 0});
  Rigidbody2D& body = floatingBody(mover);
  body.setVelocity({0, 3});
  c.attach(mover);

  frame(c.dt);
  EXPECT_NEAR(body.velocity().x, c.velocity.x, 1e-4f);
  EXPECT_NEAR(body.velocity().y, c.velocity.y, 1e-4f);

  // Paused: the frame time is 0, and nothing is divided by it.
  const float angle = body.angle();
  // The same dt is passed to the next frame, so it is the scale alone that brings the game's frame
  // time to 0.
  game.setTimeScale(0);
  frame(c.dt);
  EXPECT_NEAR(body.velocity().x, c.velocity.x, 1e-4f);
  EXPECT_NEAR(body.velocity().y, c.velocity.y, 1e-4f);
  // Compared exactly: a paused frame must not turn the body even by a rounding error.
  EXPECT_EQ(body.angle(), angle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveTest,
    ::testing::Values(DriveCase{"StarAt50Hz",
                                [](GameObject& o) { o.add<StarImpulse>().impulse = -0.1f; },
                                0.02f,
                                {-5, 3}},
                      DriveCase{"StarAt100Hz",
                                [](GameObject& o) { o.add<StarImpulse>().impulse = -0.1f; },
                                0.01f,
                                {-10, 3}},
                      DriveCase{"ArrowRight",
                                [](GameObject& o) { o.add<StrelaImpulse>().impulse = 0.1f; },
                                0.02f,
                                {5, 3}},
                      DriveCase{"StarShuttleLeft",
                                [](GameObject& o) {
                                  o.add<SpriteRenderer>();
                                  auto& s = o.add<StarMove>();
                                  s.speedMove = 0.1f;
                                  // A turning body gives the paused angle check something to hold
                                  // still.
                                  s.speedRotate = 0.5f;
                                },
                                0.02f,
                                {-5, 0}},
                      DriveCase{"CarouselRight",
                                [](GameObject& o) {
                                  auto& s = o.add<CaruselMove>();
                                  s.speedMove = 0.1f;
                                  // False sends the carousel right, hence the positive 0.1 / 0.01
                                  // = 10. The star shuttle above keeps its starting value and
                                  // rolls left.
                                  s._nap = false;
                                },
                                0.01f,
                                {10, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DriveRule, NoSpeedAtAFrameTimeOfZero) {
  EXPECT_FALSE(driveSpeed(0.1f, 0).has_value());
  // Has to stop the test on failure, since the next line dereferences the optional.
  ASSERT_TRUE(driveSpeed(0.1f, 0.02f).has_value());
  EXPECT_NEAR(*driveSpeed(0.1f, 0.02f), 5, 1e-5f);
}

// ---- turrets ----

TEST_F(HazardTest, Turell1FiresAfterItsFirstDelayThenEveryTwoSeconds) {
  GameObject& star = prototype("Star");
  GameObject& turret = objectAt("turret", {4, 5, 3});
  Turell_1& t = turret.add<Turell_1>();
  t.timeShoot = 0.5f;
  t.starShoot = ref(star);

  // At 0.375 s a frame the countdown overshoots: 0.5 is reached in frame 2 (at 0.75 s), and
  // the next 2 s start from that frame tick, so the second shot falls in frame 8 (3.0 s).
  // Carrying the overshoot over would fire in frame 7.
  std::vector<int> shotFrames;
  // The 2 s period takes 6 frames, as 5 make only 1.875 s, so 14 frames are just enough to see a
  // third shot at 8 + 6.
  for (int i = 1; i <= 14; ++i) {
    const int before = countRoots("Star(Clone)");
    frame(0.375f);
    if (countRoots("Star(Clone)") > before) shotFrames.push_back(i);
  }
  EXPECT_EQ(shotFrames, (std::vector<int>{2, 8, 14}));
  ASSERT_TRUE(t._star);
  // The turret stands at z = 3, but its shot appears at z = 0 with x and y unchanged.
  EXPECT_EQ(t._star->position(), (Vec3{4, 5, 0}));
}

TEST_F(HazardTest, APausedTurretHoldsItsCountdown) {
  GameObject& turret = objectAt("turret", {0, 0, 0});
  Turell_1& t = turret.add<Turell_1>();
  t.timeShoot = 0.5f;
  t.starShoot = ref(prototype("Star"));
  frame(0.25f);
  game.setTimeScale(0);
  // These 5 s would bring three shots if paused time counted: after 0.25 s, 2.25 s and 4.25 s.
  frames(20, 0.25f);
  EXPECT_EQ(countRoots("Star(Clone)"), 0);
  EXPECT_EQ(t.timeShoot, 0.25f);
  game.setTimeScale(1);
  // Brings the countdown to exactly 0, which shows that a shot is due at 0 and not only below it.
  frame(0.25f);
  EXPECT_EQ(countRoots("Star(Clone)"), 1);
}

TEST_F(HazardTest, ATurretWithoutProjectileFiresNothing) {
  Turell_2& t = objectAt("turret", {0, 0, 0}).add<Turell_2>();
  t.timeShoot = 0.1f;
  frames(10, 0.25f);
  EXPECT_FALSE(t._cop);
  // Frame 1 takes 0.1 below zero and restarts the countdown at 2. Frames 2 to 9 use up those 2 s
  // and restart it, and frame 10 leaves 2 - 0.25 = 1.75.
  EXPECT_EQ(t.timeShoot, 1.75f) << "the countdown still runs its period";
}

struct SpawnCase {
  const char* name;
  bool second;  // Turell_2 with its offsets
  Vec3 expected;
};

class TurretSpawnTest : public HazardTest, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(TurretSpawnTest, ShotsAppearAtTheSpawnPointOnTheZeroPlane) {
  const SpawnCase c = GetParam();
  GameObject& shot = prototype("Shot");
  shot.setPosition({-7, -7, 9});  // the template's own place does not matter
  GameObject& turret = objectAt("turret", {10, 2, 3});
  ObjectRef last;
  if (c.second) {
    Turell_2& t = turret.add<Turell_2>();
    t.timeShoot = 0.1f;
    t.copShoot = ref(shot);
    // Both offsets are subtracted from the turret's position: 10 - 1.5 = 8.5 and 2 - (-0.5) = 2.5.
    t.vostX = 1.5f;
    t.vostY = -0.5f;
    // One frame of 0.125 s already passes the 0.1 s delay, so the first shot is there to read.
    frame(0.125f);
    last = t._cop;
  } else {
    Turell_1& t = turret.add<Turell_1>();
    t.timeShoot = 0.1f;
    t.starShoot = ref(shot);
    frame(0.125f);
    last = t._star;
  }
  ASSERT_TRUE(last);
  EXPECT_EQ(last->position(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TurretSpawnTest,
                         ::testing::Values(SpawnCase{"Turell_1", false, {10, 2, 0}},
                                           SpawnCase{"Turell_2", true, {8.5f, 2.5f, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- projectiles ----

struct LifetimeCase {
  const char* name;
  std::function<void(GameObject&)> attach;
  // Counts unpaused frames only, including the one run before the pause: 4 frames are 0.5 s and 8
  // are 1 s. It must be at least 2 for the split into frames below.
  int lastFrame;  // at 0.125 s a frame, the frame at whose end it is gone
};

class LifetimeTest : public HazardTest, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(LifetimeTest, ShortLivedProjectilesGoAfterTheirLifetimeOfGameTime) {
  const LifetimeCase& c = GetParam();
  GameObject& shot = objectAt("shot", {0, 0, 0});
  floatingBody(shot);
  c.attach(shot);
  // The handle turns false once the object is destroyed, whereas the plain reference must not be
  // used after that.
  ObjectRef handle(&shot);
  frame(0.125f);
  game.setTimeScale(0);
  frames(10, 0.125f);  // paused time does not count
  game.setTimeScale(1);
  // One frame has run and one is kept for the end. With lastFrame 4 that makes 1 + 2 + 1: still
  // alive at 0.375 s, gone at 0.5 s.
  frames(c.lastFrame - 2, 0.125f);
  EXPECT_TRUE(handle);
  frame(0.125f);
  EXPECT_FALSE(handle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LifetimeTest,
    ::testing::Values(LifetimeCase{"Cop", [](GameObject& o) { o.add<CopImpulse>(); }, 4},
                      LifetimeCase{"Arrow", [](GameObject& o) { o.add<StrelaImpulse>(); }, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HazardTest, AStarGoesWhenItEntersAStarDeathZone) {
  collider(objectAt("end", {-2, 0, 0}, "StarDeath"), {1, 4}, true);
  GameObject& star = objectAt("star", {0, 0, 0});
  floatingBody(star);
  collider(star, {0.5f, 0.5f}, true);
  star.add<StarImpulse>().impulse = -0.05f;  // 3 units a second at 60 frames a second
  ObjectRef handle(&star);
  float lastX = 0;
  for (int i = 0; i < 60 && handle; ++i) {
    // Read before the frame, because the star may no longer exist after it. The value is therefore
    // the position one step, 0.05, before the star goes.
    lastX = star.position().x;
    frame();
  }
  EXPECT_FALSE(handle);
  // The zone's right face is at -1.5; the star's left face meets it at x = -1.25.
  EXPECT_LT(lastX, -1.1f);
  EXPECT_GT(lastX, -1.4f);
}

TEST_F(HazardTest, AnArrowGoesWhenItLeavesAStarDeathZoneNotWhenItEnters) {
  // The zone spans x from 0.5 to 1.5. With the arrow's half width of 0.25, contact starts at x =
  // 0.25 and ends at x = 1.75.
  collider(objectAt("zone", {1, 0, 0}, "StarDeath"), {1, 4}, true);
  GameObject& arrow = objectAt("arrow", {0, 0, 0});
  floatingBody(arrow);
  collider(arrow, {0.5f, 0.5f}, true);
  arrow.add<StrelaImpulse>().impulse = 0.05f;
  ObjectRef handle(&arrow);
  frames(10);  // inside the zone from about x = 0.25
  // Must hold before the arrow's position is read through its reference.
  ASSERT_TRUE(handle);
  EXPECT_GT(arrow.position().x, 0.3f);
  // At most 50 frames run in all, about 0.83 s, so the 1 s lifetime cannot be what removes the
  // arrow. It needs about 35 frames to reach x = 1.75.
  for (int i = 0; i < 40 && handle; ++i) frame();
  EXPECT_FALSE(handle) << "left the zone (x > 1.75) well before its 1 s lifetime";
}

// ---- shuttles ----

struct ShuttleCase {
  const char* name;
  bool star;  // StarMove, else CaruselMove
  const char* leftName;
  const char* leftTag;
  const char* rightName;
  const char* rightTag;
};

class ShuttleTest : public HazardTest, public ::testing::WithParamInterface<ShuttleCase> {};

TEST_P(ShuttleTest, ShuttlesRollBetweenTheirMarkers) {
  const ShuttleCase c = GetParam();
  collider(objectAt(c.leftName, {-3, 1, 0}, c.leftTag), {0.5f, 4}, true);
  collider(objectAt(c.rightName, {3, 1, 0}, c.rightTag), {0.5f, 4}, true);
  GameObject& shuttle = objectAt("shuttle", {0, 1, 0});
  Rigidbody2D& body = floatingBody(shuttle);
  collider(shuttle, {0.5f, 0.5f}, true);
  SpriteRenderer& sprite = shuttle.add<SpriteRenderer>();
  // Points at the direction flag of whichever behaviour is attached, so the loop below serves
  // both. The flag is true while rolling left.
  bool* nap = nullptr;
  if (c.star) {
    auto& s = shuttle.add<StarMove>();
    s.speedMove = 0.05f;  // 3 units a second
    s.speedRotate = 0.01f;
    nap = &s._nap;
  } else {
    auto& s = shuttle.add<CaruselMove>();
    s.speedMove = 0.05f;
    nap = &s._nap;
  }

  float minX = 0, maxX = 0;
  int turns = 0;
  // At 3 units a second, 300 frames cover 15 units. Turns come with the centre near x = -2.5, 2.5
  // and -2.5 again, after about 2.5, 7.5 and 12.5 units, which gives the three turns expected
  // below.
  for (int i = 0; i < 300; ++i) {
    const float angle = body.angle();
    const bool napBefore = *nap;
    frame();
    const float x = shuttle.position().x;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    if (*nap != napBefore) ++turns;
    EXPECT_EQ(body.velocity().y, 0) << "it never falls";
    if (c.star) {
      // Uses the flag as it is after the frame: the sprite flips in the same tick as the turn,
      // while the body's rotation follows one step later.
      EXPECT_EQ(sprite.flipX, !*nap) << "mirrored only going right";
      // This frame's step turned the body as the previous tick asked: one way rolling left,
      // the other rolling right.
      if (i > 0) {
        // The angle grows while rolling left. The first frame is left out because no earlier tick
        // has asked for a rotation yet.
        EXPECT_EQ(body.angle() > angle, napBefore) << "frame " << i;
      }
    }
  }
  EXPECT_GE(turns, 3);
  // Each marker turns it once it reaches the marker's near face (2.75 from the middle).
  EXPECT_LT(minX, -2.3f);
  EXPECT_GT(minX, -3.2f);
  EXPECT_GT(maxX, 2.3f);
  EXPECT_LT(maxX, 3.2f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShuttleTest,
    ::testing::Values(ShuttleCase{"StarByTags", true, "post", "Finish", "spikes", "DeathCol"},
                      // The carousel goes by names only: crossed tags change nothing.
                      ShuttleCase{"CarouselByNames", false, "LeftCollider", "DeathCol",
                                  "RightCollider", "Finish"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HazardTest, ACarouselIgnoresTagsWithoutTheMarkerNames) {
  collider(objectAt("post", {-2, 0, 0}, "Finish"), {0.5f, 4}, true);
  GameObject& shuttle = objectAt("shuttle", {0, 0, 0});
  floatingBody(shuttle);
  collider(shuttle, {0.5f, 0.5f}, true);
  auto& s = shuttle.add<CaruselMove>();
  s.speedMove = 0.05f;
  // 90 frames at 3 units a second reach about x = -4.5. A turn at the post would have come near x
  // = -1.5.
  frames(90);
  EXPECT_TRUE(s._nap);
  EXPECT_LT(shuttle.position().x, -3.5f) << "rolled on past the post";
}

// ---- falling blocks ----

struct FallCase {
  const char* name;
  const char* toucherName;
  // The timen_2 row is Untagged, so its name alone has to start the fall; the crate has neither a
  // runner's name nor the Player tag.
  const char* toucherTag;
  bool falls;
};

class FallingBlockTest : public HazardTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(FallingBlockTest, TheRunnerStartsTheCountdownAndTheBlockFalls) {
  const FallCase c = GetParam();
  GameObject& block = objectAt("block", {0, 0, 0});
  Rigidbody2D& body = floatingBody(block);
  // Differs from the mass of 1 a falling block gets, so the change can be seen.
  body.setMass(5);
  collider(block, {2, 1}, true);
  FallingBlock& fall = block.add<FallingBlock>();
  fall.time = 0.5f;
  GameObject& toucher = objectAt(c.toucherName, {0, 0.5f, 0}, c.toucherTag);
  floatingBody(toucher);
  collider(toucher, {0.8f, 1}, false);

  frame(0.125f);  // the touch, and the first 0.125 s of the countdown
  EXPECT_EQ(fall._timeCollision, c.falls);
  game.setTimeScale(0);
  // Longer than the whole 0.5 s countdown, so a block that counted paused time would have dropped
  // by the next check.
  frames(10, 0.125f);
  game.setTimeScale(1);
  frames(2, 0.125f);
  EXPECT_EQ(body.gravityScale(), 0) << "0.375 s of the 0.5 s have passed";
  frame(0.125f);
  EXPECT_EQ(body.gravityScale(), c.falls ? 1 : 0);
  EXPECT_EQ(body.mass(), c.falls ? 1 : 5);
  frames(10, 0.125f);
  if (c.falls) {
    EXPECT_LT(block.position().y, -1) << "falling";
  } else {
    EXPECT_EQ(block.position().y, 0) << "still hanging";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FallingBlockTest,
                         ::testing::Values(FallCase{"Runner", "timen", "Player", true},
                                           FallCase{"BonusRunner", "timen_2", "Untagged", true},
                                           FallCase{"Crate", "crate", "Untagged", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- jump pads ----

struct PadCase {
  const char* name;
  float startY;
  const char* toucherTag;
  // Says whether the leaving runner sets _jump, not whether the pad moves: HighPad has it true but
  // already sits above -3.4 and stays put.
  bool rises;
};

class TramplinTest : public HazardTest, public ::testing::WithParamInterface<PadCase> {};

TEST_P(TramplinTest, APadRisesToItsRestHeightOnceTheRunnerHasLeft) {
  const PadCase c = GetParam();
  // The z of 4 shows whether the pad has moved: a pad that stays keeps it, and one that rises ends
  // at 0.
  GameObject& pad = objectAt("pad", {2, c.startY, 4}, "Tramplin");
  collider(pad, {2, 0.5f}, true);
  Tramplin& tramplin = pad.add<Tramplin>();
  GameObject& runner = objectAt("timen", {2, c.startY + 0.5f, 0}, c.toucherTag);
  floatingBody(runner);
  collider(runner, {0.8f, 1}, false);

  frames(3);  // standing on the pad
  EXPECT_EQ(pad.position().y, c.startY);
  runner.setPosition({20, 0, 0});
  frame();  // the runner leaves in this frame's physics step
  EXPECT_EQ(tramplin._jump, c.rises);

  // The pad's first step was taken in the leaving frame above, so this counts only the later ones.
  int risingFrames = 0;
  for (int i = 0; i < 60; ++i) {
    const float y = pad.position().y;
    frame();
    if (pad.position().y != y) ++risingFrames;
  }
  if (!c.rises || c.startY >= -3.4f) {
    EXPECT_EQ(risingFrames, 0);
    EXPECT_EQ(pad.position(), (Vec3{2, c.startY, 4}));
    return;
  }
  // From -5 at 10 a second: the tick of the leaving frame and 9 more, about 0.16 s.
  EXPECT_EQ(risingFrames + 1, 10);
  EXPECT_GE(pad.position().y, -3.4f);
  // The last step is not cut short at -3.4. Ten steps of 1/6 lift the pad from -5 to about -3.33,
  // less than one step above the limit.
  EXPECT_LT(pad.position().y, -3.4f + 10 * kDt);
  EXPECT_EQ(pad.position().z, 0);

  // A second visit changes nothing more.
  const float rested = pad.position().y;
  runner.setPosition({2, rested + 0.5f, 0});
  frames(3);
  runner.setPosition({20, 0, 0});
  // Half a second at 10 a second would lift the pad 5 units if the second visit set it rising
  // again.
  frames(30);
  EXPECT_EQ(pad.position().y, rested);
}

INSTANTIATE_TEST_SUITE_P(Cases, TramplinTest,
                         ::testing::Values(PadCase{"LowPad", -5, "Player", true},
                                           PadCase{"HighPad", -3, "Player", true},
                                           PadCase{"NotTheRunner", -5, "Untagged", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ms::test
