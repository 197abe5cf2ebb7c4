// The hold-to-fly runners: climb while held, fall when let go, the ceiling at 6.1, death below
// -5, input only while the run is not paused, the tilt steps and the jet's two looks, and the
// pickups they take and pass by.

#include "runner/flying_runners.h"

#include <gtest/gtest.h>

#include <string>

#include "run/prefs_keys.h"
#include "runner_fixture.h"

namespace ms::test {
namespace {

enum class Flyer { Tilting, Jet };

// The text becomes part of test names, which GoogleTest allows only letters, digits and
// underscores.
const char* nameOf(Flyer f) {
  return f == Flyer::Tilting ? "Tilting" : "Jet";
}

// Used directly by the tests of one kind of flyer and as the base of those that run for both.
class FlyerFixture : public RunnerFixture {
 protected:
  // Given to the flyers as jumpForce in place of the fixture's 14; it is the speed a held key
  // writes.
  static constexpr float kClimb = 6;

  /// The run controller and a flyer "timen" at `at` (no ground: flyers never stand).
  void buildFlyer(Flyer kind, Vec3 at = {0, 0, 0}) {
    buildLevelAndBody(at);
    setField(runnerObject->add<CircleCollider2D>(), "radius", 0.5);
    animator = &runnerObject->add<Animator>();
    // Sets either tilting or jet and leaves the other null. The shared tests ask these pointers
    // which checks apply.
    if (kind == Flyer::Tilting) {
      tilting = &runnerObject->add<PlayerControllerGravitation>();
      tilting->levelInterface = level;
      tilting->jumpForce = kClimb;
      tilting->moveSpeed = kMoveSpeed;
    } else {
      jetObject = game.createObject("Jet", runnerObject);
      auto& particles = jetObject->add<ParticleSystem>();
      jet = &runnerObject->add<PlayerControllerGravitation2>();
      jet->jetpack = &particles;
      jet->levelInterface = level;
      jet->jumpForce = kClimb;
      jet->moveSpeed = kMoveSpeed;
    }
    // Starts run here, so the first fly(1) is a normal frame and a test can change rotation or
    // references after the start has set them.
    game.runPendingStarts();
  }

  // The key stays down until release, over as many frames as fly runs; the base fixture's frame
  // would let it go after one.
  void hold() { game.input().keyDown(heldKey); }
  void release() { game.input().keyUp(heldKey); }
  /// Frames without touching the held state.
  void fly(int n) {
    for (int i = 0; i < n; ++i) {
      game.input().beginFrame();
      game.frame(kDt);
    }
  }
  float y() const { return runnerObject->position().y; }

  // Choose it before hold, and leave it alone until release, or the wrong key would be let go.
  Key heldKey = Key::Space;
  PlayerControllerGravitation* tilting = nullptr;
  PlayerControllerGravitation2* jet = nullptr;
  GameObject* jetObject = nullptr;
};

class FlightTest : public FlyerFixture,
                   public ::testing::WithParamInterface<std::tuple<Flyer, Key>> {};

TEST_P(FlightTest, HoldingClimbsAtJumpForceAndLettingGoFalls) {
  const auto [kind, key] = GetParam();
  heldKey = key;
  buildFlyer(kind);
  hold();
  // 30 frames are half a second, so a climb at 6 covers at most 3 units; the checks below accept
  // 2.4 to 3.
  fly(30);
  EXPECT_EQ(body->velocity().x, kMoveSpeed);
  EXPECT_EQ(body->velocity().y, kClimb) << "written on the frame tick after the world stepped";
  // Half a second of climbing: a little under 3 units, since every world step applies one step
  // of gravity to the speed the frame tick wrote.
  EXPECT_GT(y(), kClimb * 0.5f * 0.8f);
  EXPECT_LE(y(), kClimb * 0.5f);
  const float top = y();
  release();
  fly(30);
  EXPECT_LT(body->velocity().y, 0) << "gravity takes over";
  EXPECT_LT(y(), top);
  EXPECT_EQ(body->velocity().x, kMoveSpeed);
  EXPECT_EQ(animator->getFloat("Speed"), kMoveSpeed);
}

TEST_P(FlightTest, HoldingAtTheTopStaysOnTheCeilingEveryFrame) {
  const auto [kind, key] = GetParam();
  heldKey = key;
  // The ceiling is 0.6 units above, about 6 frames at speed 6, so most of the 90 frames are spent
  // held against it.
  buildFlyer(kind, {0, 5.5f, 0});
  hold();
  bool reached = false;
  for (int i = 0; i < 90; ++i) {
    fly(1);
    // Checked after every frame, since a single frame above the ceiling would not show in the
    // final height.
    ASSERT_LE(y(), FlightRules::kCeiling) << "frame " << i;
    // Exact equality is meant: the height must be the ceiling value itself, not one near it.
    reached = reached || y() == FlightRules::kCeiling;
  }
  EXPECT_TRUE(reached);
  EXPECT_EQ(y(), FlightRules::kCeiling);
  EXPECT_NE(game.find("timen"), nullptr) << "the ceiling does not kill";
  EXPECT_EQ(level->_countDeath, 0);
}

// Two flyers with two keys make four tests, with names such as TiltingSpace and JetTap.
INSTANTIATE_TEST_SUITE_P(Cases, FlightTest,
                         ::testing::Combine(::testing::Values(Flyer::Tilting, Flyer::Jet),
                                            ::testing::Values(Key::Space, Key::Mouse0)),
                         [](const auto& info) {
                           return std::string(nameOf(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) == Key::Space ? "Space" : "Tap");
                         });

class FlyerTest : public FlyerFixture, public ::testing::WithParamInterface<Flyer> {};

TEST_P(FlyerTest, HoldingWhilePausedDoesNothingUntilTheRunResumes) {
  buildFlyer(GetParam(), {0, 2, 0});
  // Moves the tilt on from its start, so the value noted next is that of a flyer already in
  // flight.
  fly(2);
  const float tilt = tilting ? tilting->_rotTi : 0;
  level->pause = false;  // false while the run is paused
  // A pause is both the flag and the stopped time; the flag stops the input, and time scale 0
  // stops the movement.
  game.setTimeScale(0);
  const float before = y();
  hold();
  fly(10);
  EXPECT_NE(body->velocity().y, kClimb);
  EXPECT_EQ(y(), before) << "no movement while the time stands";
  if (tilting) {
    EXPECT_EQ(tilting->_rotTi, tilt) << "no tilt either way";
  }
  if (jet) {
    EXPECT_FALSE(jet->_jetpackActive);
    EXPECT_EQ(jetObject->get<ParticleSystem>()->startColor, JetRules::kIdle);
    EXPECT_EQ(jetObject->get<ParticleSystem>()->rate, JetRules::kIdleRate);
  }
  level->pause = true;
  game.setTimeScale(1);
  // The key has been down since before the resume, so no new press is needed and one frame is
  // enough.
  fly(1);
  EXPECT_EQ(body->velocity().y, kClimb) << "holding lifts again on resume";
}

TEST_P(FlyerTest, FallingBelowTheLimitStoresTheScoreAndDiesOnce) {
  buildFlyer(GetParam(), {0, -4, 0});
  level->score = 77;
  level->keys = 5;
  // Turns false when the object is removed, so the loop can ask for it where the raw pointer could
  // not be used.
  ObjectRef runner(runnerObject);
  int frames = 0;
  // Ends with the removal. From -4 the flyer has one unit to fall to the limit, and two seconds
  // are the most it is given.
  for (; frames < 120 && runner; ++frames) fly(1);
  ASSERT_FALSE(runner) << "the death sequence removes the runner";
  EXPECT_EQ(game.prefs().getInt(keys::Score), 77);
  EXPECT_EQ(game.prefs().getInt(keys::Keys), 5);
  EXPECT_EQ(game.prefs().getInt(keys::CountDeath), 1);
  // Half a second more would show a second count if the death were handled again.
  fly(30);
  EXPECT_EQ(level->_countDeath, 1) << "one death only";
}

TEST_P(FlyerTest, NoControllerNoFlightAndNoCrash) {
  buildFlyer(GetParam(), {0, 2, 0});
  // Cleared after the start has run, so both the flight and the contact with the key must cope
  // with an empty reference.
  if (tilting) tilting->levelInterface.reset();
  if (jet) jet->levelInterface.reset();
  // Placed on the flyer itself, so the contact comes in the first step.
  trigger("key", "Key_20", {0, 2, 0});
  hold();
  fly(5);
  EXPECT_NE(body->velocity().y, kClimb) << "without a run nothing is running";
  EXPECT_EQ(body->velocity().x, kMoveSpeed);
}

struct PickupCase {
  const char* label;
  const char* name;
  const char* tag;
  // The gains in keys, score and elements are added to what the test starts with; countElements
  // starts from 0.
  int keys;
  int score;
  int countElements;
  // Whether the touched object goes; dies is about the run, so the deadly saw stays while the
  // death is counted.
  bool removed;
  bool dies;
};

void PrintTo(const PickupCase& c, std::ostream* os) {
  *os << c.label;
}

class FlyerPickupTest : public FlyerFixture,
                        public ::testing::WithParamInterface<std::tuple<Flyer, PickupCase>> {};

TEST_P(FlyerPickupTest, OnlyKey20KeysElementsAndDeadlyObjectsCount) {
  const auto [kind, c] = GetParam();
  buildFlyer(kind, {0, 2, 0});
  GameObject& pickup = trigger(c.name, c.tag, {0, 2, 0});
  ObjectRef pickupRef(&pickup);
  // Starting values other than 0 tell adding from overwriting: a Key_20 gives 4 keys, 70 points
  // and a keysMoment of 3, an element 70 points and still 3 keys.
  level->keys = 3;
  level->score = 50;
  level->keysMoment = 2;
  hold();  // hovering in place: climbing at 6 against the fall is enough for one frame
  fly(1);
  EXPECT_EQ(level->keys, 3 + c.keys);
  EXPECT_EQ(level->score, 50 + c.score);
  EXPECT_EQ(level->keysMoment, 2 + c.keys);
  EXPECT_EQ(level->countElements, c.countElements);
  EXPECT_EQ(static_cast<bool>(pickupRef), !c.removed);
  EXPECT_EQ(level->_countDeath, c.dies ? 1 : 0);
  EXPECT_EQ(level->hud.keysText->text, std::to_string(3 + c.keys));
  if (std::string(c.tag) == "Tramplin") {
    EXPECT_EQ(body->velocity().y, kClimb) << "no launch";
  }
}

// Five pickups for each of two flyers make ten tests. A key tagged "Key" and a jump pad are there
// to be passed by, with nothing gained and nothing removed.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlyerPickupTest,
    ::testing::Combine(
        ::testing::Values(Flyer::Tilting, Flyer::Jet),
        ::testing::Values(PickupCase{"Key20", "key", "Key_20", 1, 20, 0, true, false},
                          PickupCase{"PlainKeyPassesBy", "key", "Key", 0, 0, 0, false, false},
                          PickupCase{"JumpPadIgnored", "pad", "Tramplin", 0, 0, 0, false, false},
                          PickupCase{"Element", "Element_2", "Element", 0, 20, 1, true, false},
                          PickupCase{"Deadly", "saw", "DeathCol", 0, 0, 0, false, true})),
    [](const auto& info) {
      return std::string(nameOf(std::get<0>(info.param))) + std::get<1>(info.param).label;
    });

INSTANTIATE_TEST_SUITE_P(Cases, FlyerTest, ::testing::Values(Flyer::Tilting, Flyer::Jet),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

// ---- the tilt ----

TEST_F(FlyerFixture, TiltClimbsByOneAndAHalfToMinus64Point5AndSinksByAHalfToMinus120Point5) {
  // Tilting starts at -120 and a held frame adds 1.5, hence -118.5 after the first. 36 more frames
  // reach -64.5, the step after -66, and the 60 run below show that it stops there. The values are
  // multiples of a half, which floats hold exactly, so plain equality is enough.
  buildFlyer(Flyer::Tilting, {0, -2, 0});
  body->setGravityScale(0);  // no fall below the limit while the tilt runs its course
  runnerObject->setRotation(TiltRules::kStart);
  hold();
  fly(1);
  EXPECT_EQ(tilting->_rotTi, -118.5f);
  EXPECT_EQ(runnerObject->rotation(), -118.5f);
  // For this flyer grounded follows the held key and not a contact: there is no ground in the
  // scene, and it turns false on release.
  EXPECT_TRUE(animator->getBool("grounded"));
  fly(60);
  EXPECT_EQ(tilting->_rotTi, -64.5f) << "stops at the first value above -65";
  EXPECT_EQ(runnerObject->rotation(), -64.5f);
  release();
  fly(1);
  EXPECT_EQ(tilting->_rotTi, -65.0f);
  EXPECT_FALSE(animator->getBool("grounded"));
  // Back down from -65 takes 111 more frames of half a degree, to the first value below -120.
  fly(120);
  EXPECT_EQ(tilting->_rotTi, -120.5f);
  EXPECT_EQ(runnerObject->rotation(), -120.5f);
}

// ---- the jet ----

TEST_F(FlyerFixture, JetFiresBrightAndDenseOnlyWhileLifting) {
  buildFlyer(Flyer::Jet, {0, 2, 0});
  ParticleSystem& particles = *jetObject->get<ParticleSystem>();
  struct Step {
    bool held;
    bool running;
    bool firing;
  };
  // Read as held, running, firing. The third step keeps the key down while the run is paused, and
  // the last goes back to firing, so the look must change both ways and needs both conditions.
  const Step steps[] = {{false, true, false},
                        {true, true, true},
                        {true, false, false},
                        {false, false, false},
                        {true, true, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.held) + std::to_string(s.running));
    // The flag is true while the run goes on, so it takes the running value unchanged.
    level->pause = s.running;
    if (s.held) {
      hold();
    } else {
      release();
    }
    fly(1);
    EXPECT_EQ(jet->_jetpackActive, s.firing);
    EXPECT_EQ(particles.startColor, s.firing ? JetRules::kFiring : JetRules::kIdle);
    EXPECT_EQ(particles.rate, s.firing ? 300 : 90);
  }
  // Called directly, without a frame, to show that the rate changes at once and that true means
  // firing.
  jet->AdjustJetpack(false);
  EXPECT_EQ(particles.rate, 90);
  jet->AdjustJetpack(true);
  EXPECT_EQ(particles.rate, 300);
  // The last step left the key down and the run going, so the next frame lifts the flyer with no
  // particles to adjust.
  jet->jetpack.reset();
  fly(1);  // no jet: the flight goes on
  EXPECT_EQ(body->velocity().y, kClimb);
}

}  // namespace
}  // namespace ms::test
