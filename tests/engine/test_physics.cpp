/*
 * Checks PhysicsWorld through its public calls: trigger events, ids, body motion and spatial
 * queries. The tests build a world from small definition helpers, advance it in steps of 1/60
 * second and compare what it reports. The number given as a shape's user value is what events and
 * queries hand back, so expectations name shapes by that number rather than by id. Trigger events
 * last for one step, so tests that follow them over many steps gather them through Recorder. Two
 * fixtures, PhysicsDestroy and PhysicsQueries, build a shared scene and step it once before the
 * test body runs.
 */
#include "engine/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ms {
namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr Vec2 kNoGravity{0, 0};
constexpr Vec2 kEarth{0, -10};

// The size is the full width and height, not half of it: a {1, 1} box resting on ground whose top
// is at 0.5 has its centre at 1.0. Fields not set here, such as offset and angle, keep the
// defaults of ShapeDef.
ShapeDef boxShape(Vec2 size, std::uintptr_t user, bool trigger = false, int layer = 0) {
  ShapeDef s;
  s.kind = ShapeDef::Kind::Box;
  s.size = size;
  s.user = user;
  s.trigger = trigger;
  s.layer = layer;
  return s;
}

ShapeDef circleShape(float radius, std::uintptr_t user, bool trigger = false, int layer = 0) {
  ShapeDef s;
  s.kind = ShapeDef::Kind::Circle;
  s.radius = radius;
  s.user = user;
  s.trigger = trigger;
  s.layer = layer;
  return s;
}

BodyDef bodyAt(BodyType type, Vec2 position) {
  BodyDef d;
  d.type = type;
  d.position = position;
  // Zero asks for the mass to be worked out from the shapes and their density; a test that needs a
  // fixed mass overwrites this field before creating the body.
  d.mass = 0;
  return d;
}

// Accepts the two user values either way round, so no test depends on which shape of a pair is
// reported as a and which as b.
bool names(const TriggerEvent& e, std::uintptr_t x, std::uintptr_t y) {
  return (e.a == x && e.b == y) || (e.a == y && e.b == x);
}

std::string describe(const TriggerEvent& e) {
  std::string s = std::to_string(e.a);
  s += ',';
  s += std::to_string(e.b);
  s += e.enter ? " enter" : " exit";
  return s;
}

/// Steps the world and keeps every trigger event with the step it came in.
struct Recorder {
  struct Seen {
    TriggerEvent event;
    // Counted from 1 over the life of the Recorder, not from the start of a single run call.
    int step = 0;
  };
  std::vector<Seen> seen;
  int steps = 0;

  // Reads the events after each single step, because the next step replaces them. Calling step
  // several times and reading once would lose everything but the last step's events. The count
  // goes up before the copy, so events of the first step are stored with step 1.
  void run(PhysicsWorld& world, int count) {
    for (int i = 0; i < count; ++i) {
      world.step(kStep);
      ++steps;
      for (const TriggerEvent& e : world.triggerEvents()) seen.push_back({e, steps});
    }
  }
  // Puts the whole record on one line for failure messages, for example "11,22 enter@21 11,22
  // exit@41 ".
  std::string all() const {
    std::string s;
    for (const Seen& x : seen) s += describe(x.event) + "@" + std::to_string(x.step) + " ";
    return s;
  }
};

// ---- trigger pairs ----

struct PairCase {
  const char* name;
  BodyType moverType;
  bool moverTrigger;
  BodyType standType;
  bool standTrigger;
  // False means that the crossing must leave the record completely empty, with neither an enter
  // nor an exit.
  bool reports;
};

class TriggerPairs : public ::testing::TestWithParam<PairCase> {};

// A mover crosses a standing shape from left to right: exactly one enter, then one exit, or
// nothing at all when the pair never reports.
TEST_P(TriggerPairs, ReportOneEnterThenOneExit) {
  const PairCase& c = GetParam();
  PhysicsWorld world(kNoGravity);
  constexpr std::uintptr_t kMover = 11;
  constexpr std::uintptr_t kStand = 22;
  const BodyId mover = world.createBody(bodyAt(c.moverType, {-3, 0}));
  world.addShape(mover, boxShape({1, 1}, kMover, c.moverTrigger));
  const BodyId stand = world.createBody(bodyAt(c.standType, {0, 0}));
  world.addShape(stand, boxShape({1, 1}, kStand, c.standTrigger));

  Recorder rec;
  const Vec2 speed{6, 0};  // 12 units in 120 steps: well past the standing shape
  // A static body ignores setVelocity, so this mover is teleported along the path that a velocity
  // would give it: 0.1 units a step, from -3 to -3 + 6 * 120 / 60 = 9. The shapes overlap while
  // its centre is between about -1 and 1, which takes some twenty steps, so the crossing cannot be
  // jumped over.
  if (c.moverType == BodyType::Static) {
    for (int i = 1; i <= 120; ++i) {
      world.setTransform(mover, {-3 + speed.x * kStep * static_cast<float>(i), 0}, 0);
      rec.run(world, 1);
    }
  } else {
    world.setVelocity(mover, speed);
    rec.run(world, 120);
  }

  // Pairs that must stay silent end here, so the checks on order and on the final position below
  // run only for reporting pairs.
  if (!c.reports) {
    EXPECT_TRUE(rec.seen.empty()) << rec.all();
    return;
  }
  // An assertion that ends the test, because the lines below index both entries.
  ASSERT_EQ(rec.seen.size(), 2u) << rec.all();
  EXPECT_TRUE(rec.seen[0].event.enter) << rec.all();
  EXPECT_TRUE(names(rec.seen[0].event, kMover, kStand)) << rec.all();
  EXPECT_FALSE(rec.seen[1].event.enter) << rec.all();
  EXPECT_TRUE(names(rec.seen[1].event, kMover, kStand)) << rec.all();
  // The enter and the exit must also come in different steps, since the overlap lasts for many of
  // them.
  EXPECT_LT(rec.seen[0].step, rec.seen[1].step);
  // The mover really passed at its own speed: nothing slowed it.
  EXPECT_NEAR(world.position(mover).x, 9.0f, 0.01f);
}

constexpr BodyType S = BodyType::Static;
constexpr BodyType K = BodyType::Kinematic;
constexpr BodyType D = BodyType::Dynamic;
constexpr bool Trig = true;
constexpr bool Solid = false;

// A pair reports when at least one shape is a trigger and at least one body is not static. The
// last four rows each break one of these conditions: two have only static bodies and two have only
// solid shapes. The name field becomes part of the test name, so GoogleTest needs it to be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerPairs,
    ::testing::Values(PairCase{"DynamicTriggerStaticSolid", D, Trig, S, Solid, true},
                      PairCase{"DynamicSolidStaticTrigger", D, Solid, S, Trig, true},
                      PairCase{"DynamicTriggerDynamicSolid", D, Trig, D, Solid, true},
                      PairCase{"DynamicSolidDynamicTrigger", D, Solid, D, Trig, true},
                      PairCase{"DynamicTriggerDynamicTrigger", D, Trig, D, Trig, true},
                      PairCase{"KinematicTriggerStaticSolid", K, Trig, S, Solid, true},
                      PairCase{"KinematicSolidStaticTrigger", K, Solid, S, Trig, true},
                      PairCase{"KinematicTriggerStaticTrigger", K, Trig, S, Trig, true},
                      PairCase{"KinematicTriggerKinematicSolid", K, Trig, K, Solid, true},
                      PairCase{"KinematicSolidKinematicTrigger", K, Solid, K, Trig, true},
                      PairCase{"KinematicTriggerKinematicTrigger", K, Trig, K, Trig, true},
                      PairCase{"KinematicTriggerDynamicSolid", K, Trig, D, Solid, true},
                      PairCase{"KinematicSolidDynamicTrigger", K, Solid, D, Trig, true},
                      PairCase{"DynamicTriggerKinematicSolid", D, Trig, K, Solid, true},
                      PairCase{"DynamicSolidKinematicTrigger", D, Solid, K, Trig, true},
                      PairCase{"StaticTriggerStaticSolid", S, Trig, S, Solid, false},
                      PairCase{"StaticTriggerStaticTrigger", S, Trig, S, Trig, false},
                      PairCase{"KinematicSolidStaticSolid", K, Solid, S, Solid, false},
                      PairCase{"KinematicSolidKinematicSolid", K, Solid, K, Solid, false}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

// A kinematic body with both solid and trigger shapes: each of its shapes reports against a
// static trigger once, and its trigger shape still sees static ground.
TEST(PhysicsKinematic, MixedBodyShapesEachReportAgainstStaticShapes) {
  PhysicsWorld world(kNoGravity);
  constexpr std::uintptr_t kSolid = 1, kSensor = 2, kGate = 3, kGround = 4;
  const BodyId mover = world.createBody(bodyAt(K, {-4, 0}));
  world.addShape(mover, boxShape({1, 1}, kSolid));
  ShapeDef top = boxShape({1, 1}, kSensor, Trig);
  // Puts the trigger shape at heights 1.5 to 2.5, while the solid one covers -0.5 to 0.5. The gate
  // reaches from -1 to 3 and meets both; the ground covers 1.5 to 2.5 and lies only in the trigger
  // shape's way.
  top.offset = {0, 2};
  world.addShape(mover, top);
  const BodyId gate = world.createBody(bodyAt(S, {0, 1}));
  world.addShape(gate, boxShape({1, 4}, kGate, Trig));  // spans both shapes' heights
  const BodyId ground = world.createBody(bodyAt(S, {4, 2}));
  world.addShape(ground, boxShape({1, 1}, kGround));  // only the trigger shape's height

  world.setVelocity(mover, {6, 0});
  Recorder rec;
  // At 6 units a second, 180 steps carry the body 18 units, from -4 to 14, so it has left both the
  // gate and the ground and every exit has had time to arrive.
  rec.run(world, 180);

  auto count = [&](std::uintptr_t x, std::uintptr_t y, bool enter) {
    return std::count_if(rec.seen.begin(), rec.seen.end(), [&](const Recorder::Seen& s) {
      return s.event.enter == enter && names(s.event, x, y);
    });
  };
  // Three pairs with one enter and one exit each. The total also rules out events between the
  // body's own two shapes, which the counts per pair below would not notice.
  EXPECT_EQ(rec.seen.size(), 6u) << rec.all();
  for (auto [x, y] : {std::pair{kSolid, kGate}, {kSensor, kGate}, {kSensor, kGround}}) {
    EXPECT_EQ(count(x, y, true), 1) << x << "/" << y << " " << rec.all();
    EXPECT_EQ(count(x, y, false), 1) << x << "/" << y << " " << rec.all();
  }
}

// Dynamic bodies bump into a kinematic body's solid shapes but never move it.
TEST(PhysicsKinematic, SolidShapesAreNotPushedByDynamicBodies) {
  PhysicsWorld world(kEarth);
  constexpr int kPlatformLayer = 2;
  const BodyId platform = world.createBody(bodyAt(K, {0, 0}));
  world.addShape(platform, boxShape({4, 0.5f}, 1, Solid, kPlatformLayer));
  // Gives the platform a trigger next to its solid shape, so the solid contacts are checked on a
  // kinematic body that carries both kinds.
  world.addShape(platform, circleShape(0.5f, 2, Trig));
  world.setVelocity(platform, {1, 0});
  const BodyId rider = world.createBody(bodyAt(D, {0, 2}));
  const ShapeId riderShape = world.addShape(rider, boxShape({1, 1}, 3));
  const BodyId ram = world.createBody(bodyAt(D, {-6, 0}));
  world.addShape(ram, boxShape({1, 0.4f}, 4));
  // Set before the first step so that the ram flies level and strikes the platform's side: it is
  // 0.4 high and the platform 0.5, both centred on height 0.
  world.setGravityScale(ram, 0);
  world.setVelocity(ram, {30, 0});

  Recorder rec;
  rec.run(world, 120);

  // Two seconds at 1 unit a second, as if neither the rider nor the ram were there.
  EXPECT_NEAR(world.position(platform).x, 2.0f, 1e-3f);
  EXPECT_NEAR(world.position(platform).y, 0.0f, 1e-6f);
  // Compared exactly, because contacts must not change a kinematic body's velocity at all, not
  // even by a rounding error.
  EXPECT_EQ(world.velocity(platform).x, 1.0f);
  EXPECT_EQ(world.velocity(platform).y, 0.0f);
  // The rider rests on the platform, the ram stopped at its side.
  EXPECT_NEAR(world.position(rider).y, 0.75f, 0.03f);
  EXPECT_TRUE(world.touchesLayers(riderShape, 1u << kPlatformLayer));
  EXPECT_LT(world.position(ram).x, world.position(platform).x - 2.0f);
}

// A turning kinematic body keeps its solid and trigger shapes where the body says they are,
// and the solid shape still meets static triggers on its new path.
TEST(PhysicsKinematic, TurningBodyKeepsItsShapesTogether) {
  PhysicsWorld world(kNoGravity);
  constexpr std::uintptr_t kSolid = 1, kSensor = 2, kGate = 3;
  const BodyId arm = world.createBody(bodyAt(K, {0, 0}));
  ShapeDef solid = boxShape({1, 1}, kSolid);
  solid.offset = {2, 0};
  world.addShape(arm, solid);
  ShapeDef sensor = boxShape({1, 1}, kSensor, Trig);
  sensor.offset = {0, -2};  // off the solid's axis, so no two shapes balance about the origin
  world.addShape(arm, sensor);
  const BodyId gate = world.createBody(bodyAt(S, {0, 2}));
  world.addShape(gate, circleShape(0.2f, kGate, Trig));

  // Sixty steps at 90 degrees a second make a quarter turn. The solid shape goes from (2, 0) to
  // (0, 2), onto the gate, and the trigger shape from (0, -2) to (2, 0).
  world.setAngularVelocityDeg(arm, 90);
  Recorder rec;
  rec.run(world, 60);
  world.setAngularVelocityDeg(arm, 0);
  // One more step with the turning stopped: the angle must stay at 90 and the shapes must still be
  // in place.
  world.step(kStep);

  EXPECT_NEAR(world.angleDeg(arm), 90.0f, 0.01f);
  EXPECT_NEAR(world.position(arm).x, 0.0f, 1e-4f);
  EXPECT_NEAR(world.position(arm).y, 0.0f, 1e-4f);
  std::vector<std::uintptr_t> hits;
  // The point is about 0.14 from the gate's centre, inside its radius of 0.2, and also inside the
  // turned solid box. Hits are sorted first because their order is not part of what is tested.
  world.queryPoint({0.1f, 2.1f}, hits);
  std::sort(hits.begin(), hits.end());
  EXPECT_EQ(hits, (std::vector<std::uintptr_t>{kSolid, kGate}));
  // Only the trigger box, now centred on (2, 0), covers this point. A trigger shape left behind at
  // its starting place would give an empty list.
  world.queryPoint({2.3f, 0.3f}, hits);
  EXPECT_EQ(hits, (std::vector<std::uintptr_t>{kSensor}));
  ASSERT_FALSE(rec.seen.empty());
  EXPECT_TRUE(rec.seen[0].event.enter);
  EXPECT_TRUE(names(rec.seen[0].event, kSolid, kGate)) << rec.all();
}

// ---- events and destruction ----

TEST(PhysicsEvents, StepClearsTheEventsOfTheStepBefore) {
  PhysicsWorld world(kNoGravity);
  const BodyId player = world.createBody(bodyAt(D, {0, 0}));
  world.addShape(player, boxShape({1, 1}, 1, Trig));
  const BodyId coin = world.createBody(bodyAt(S, {0, 0}));
  world.addShape(coin, circleShape(0.3f, 2));
  // The two shapes overlap from the start, so the first step reports one enter. The second step
  // has nothing to report, since an overlap that merely goes on makes no new event.
  world.step(kStep);
  ASSERT_EQ(world.triggerEvents().size(), 1u);
  world.step(kStep);
  EXPECT_TRUE(world.triggerEvents().empty());
}

// One player trigger over two coins; the fixture lets a test destroy either side.
class PhysicsDestroy : public ::testing::Test {
 protected:
  static constexpr std::uintptr_t kPlayer = 1, kCoinA = 2, kCoinB = 3;
  void SetUp() override {
    player = world.createBody(bodyAt(D, {0, 0}));
    // The player covers x from -1 to 1, and the coins reach from -0.8 to -0.2 and from 0.2 to 0.8,
    // so it overlaps both without touching the edge cases. The single step below leaves two enter
    // events pending for the tests.
    world.addShape(player, boxShape({2, 1}, kPlayer, Trig));
    coinA = world.createBody(bodyAt(S, {-0.5f, 0}));
    world.addShape(coinA, circleShape(0.3f, kCoinA));
    coinB = world.createBody(bodyAt(S, {0.5f, 0}));
    world.addShape(coinB, circleShape(0.3f, kCoinB));
    world.step(kStep);
  }
  PhysicsWorld world{kNoGravity};
  BodyId player = kNoBody;
  BodyId coinA = kNoBody;
  BodyId coinB = kNoBody;
};

TEST_F(PhysicsDestroy, PendingEventsOfADestroyedBodyAreDropped) {
  ASSERT_EQ(world.triggerEvents().size(), 2u);
  world.destroyBody(coinA);
  // Only the event that names the destroyed body goes. The other one stays readable until its own
  // body is destroyed or the next step begins.
  ASSERT_EQ(world.triggerEvents().size(), 1u);
  EXPECT_TRUE(names(world.triggerEvents()[0], kPlayer, kCoinB));
  world.destroyBody(player);
  EXPECT_TRUE(world.triggerEvents().empty());
}

TEST_F(PhysicsDestroy, DestroyedWhileOverlappingReportsNoExit) {
  world.destroyBody(coinA);
  Recorder rec;
  // The first of these steps clears the enters left by SetUp, so an empty record means two things:
  // no exit for the destroyed coin, and no second enter for the coin that is still overlapped.
  rec.run(world, 5);
  EXPECT_TRUE(rec.seen.empty()) << rec.all();
  // The surviving overlap still ends normally.
  world.setTransform(player, {0, 5}, 0);
  rec.run(world, 2);
  ASSERT_EQ(rec.seen.size(), 1u) << rec.all();
  EXPECT_FALSE(rec.seen[0].event.enter);
  EXPECT_TRUE(names(rec.seen[0].event, kPlayer, kCoinB));
}

// The same rule with the trigger's side removed: both overlaps end with the player, and neither
// coin gets an exit.
TEST_F(PhysicsDestroy, DestroyedTriggerBodyReportsNoExit) {
  world.destroyBody(player);
  Recorder rec;
  rec.run(world, 5);
  EXPECT_TRUE(rec.seen.empty()) << rec.all();
}

TEST_F(PhysicsDestroy, DestroyingBodiesInsideTheLoopOverEventsIsSafe) {
  std::vector<std::uintptr_t> visited;
  // The list is fetched once and walked while bodies are destroyed. destroyBody must leave it at
  // two entries, or the loop's iterators would be invalid; the dropped events show only when
  // triggerEvents() is called again after the loop.
  const std::vector<TriggerEvent>& list = world.triggerEvents();
  ASSERT_EQ(list.size(), 2u);
  for (const TriggerEvent& e : list) {
    // The player may be on either side of the event, so the coin is whichever value is not the
    // player's.
    const std::uintptr_t coin = e.a == kPlayer ? e.b : e.a;
    visited.push_back(coin);
    world.destroyBody(coin == kCoinA ? coinA : coinB);
    world.destroyBody(player);  // twice for the second event: ignored
    EXPECT_EQ(list.size(), 2u) << "the list changed under the loop";
  }
  std::sort(visited.begin(), visited.end());
  EXPECT_EQ(visited, (std::vector<std::uintptr_t>{kCoinA, kCoinB}));
  EXPECT_TRUE(world.triggerEvents().empty());
  // Two coins and one player existed; destroying the player a second time must not lower the count
  // further.
  EXPECT_EQ(world.bodyCount(), 0);
  world.step(kStep);
  EXPECT_TRUE(world.triggerEvents().empty());
}

// ---- ids ----

TEST(PhysicsIds, UnknownAndStaleIdsAreIgnored) {
  PhysicsWorld world(kEarth);
  const BodyId old = world.createBody(bodyAt(D, {1, 1}));
  const ShapeId oldShape = world.addShape(old, boxShape({1, 1}, 7));
  world.destroyBody(old);
  // The new body may take the old slot; the old id must still name nothing.
  const BodyId fresh = world.createBody(bodyAt(D, {5, 5}));
  const ShapeId freshShape = world.addShape(fresh, boxShape({1, 1}, 8));
  // If the ids were equal, the loop below would be changing the live body instead of testing a
  // stale id, so the test stops here.
  ASSERT_NE(fresh, old);
  ASSERT_NE(freshShape, oldShape);

  // A stale id, the "no body" value, a number that was never handed out, and both ends of the int
  // range, where careless index arithmetic would overflow.
  for (BodyId id : {old, kNoBody, BodyId{123456}, BodyId{INT_MAX}, BodyId{INT_MIN}}) {
    SCOPED_TRACE(id);
    world.setTransform(id, {9, 9}, 30);
    world.setVelocity(id, {9, 9});
    world.setAngularVelocityDeg(id, 90);
    world.setGravityScale(id, 3);
    world.setMass(id, 4);
    // Adding to an unknown body yields kNoShape, and the getters below answer with zeros and
    // BodyType::Static instead of failing.
    EXPECT_EQ(world.addShape(id, boxShape({1, 1}, 9)), kNoShape);
    EXPECT_EQ(world.position(id), (Vec2{}));
    EXPECT_EQ(world.angleDeg(id), 0.0f);
    EXPECT_EQ(world.velocity(id), (Vec2{}));
    EXPECT_EQ(world.angularVelocityDeg(id), 0.0f);
    EXPECT_EQ(world.gravityScale(id), 0.0f);
    EXPECT_EQ(world.mass(id), 0.0f);
    EXPECT_EQ(world.type(id), BodyType::Static);
    EXPECT_FALSE(world.touchesLayers(id, ~0u));  // shape ids use the same scheme
    world.destroyBody(id);
  }
  EXPECT_FALSE(world.touchesLayers(oldShape, ~0u));
  // One body left means that destroying the stale id did not remove the new body. The lines below
  // check the same for the setters: no value written through a stale id may land on the new body,
  // even if it took over the slot. The world is not stepped, so exact comparison works.
  EXPECT_EQ(world.bodyCount(), 1);
  EXPECT_EQ(world.position(fresh), (Vec2{5, 5}));
  EXPECT_EQ(world.velocity(fresh), (Vec2{}));
  EXPECT_EQ(world.gravityScale(fresh), 1.0f);
  EXPECT_EQ(world.gravity(), kEarth);
}

TEST(PhysicsIds, TypeIsTheEngineType) {
  PhysicsWorld world(kNoGravity);
  for (BodyType t : {S, K, D}) {
    const BodyId b = world.createBody(bodyAt(t, {}));
    // A solid and a trigger shape are added before the type is read, so the answer must not depend
    // on which shapes a body carries.
    world.addShape(b, boxShape({1, 1}, 1));
    world.addShape(b, boxShape({1, 1}, 2, Trig));
    EXPECT_EQ(world.type(b), t);
  }
}

// Odd values from scene files must never reach a Box2D assertion.
TEST(PhysicsIds, OddDefinitionsDoNotAbort) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    BodyDef body;
    ShapeDef shape;
  };
  std::vector<Case> cases;
  // Both builders start from a valid dynamic body with a valid box and let the edit spoil one side
  // only, so a failing case points at a single odd definition.
  auto bodyCase = [&](const char* name, auto edit) {
    Case c{name, bodyAt(D, {0, 0}), boxShape({1, 1}, 1)};
    edit(c.body);
    cases.push_back(c);
  };
  auto shapeCase = [&](const char* name, auto edit) {
    Case c{name, bodyAt(D, {0, 0}), boxShape({1, 1}, 1)};
    edit(c.shape);
    cases.push_back(c);
  };
  bodyCase("nan position", [&](BodyDef& d) { d.position = {nan, 0}; });
  bodyCase("inf angle", [&](BodyDef& d) { d.angleDeg = inf; });
  bodyCase("negative damping", [](BodyDef& d) { d.linearDamping = -3; });
  bodyCase("nan gravity scale", [&](BodyDef& d) { d.gravityScale = nan; });
  bodyCase("nan mass", [&](BodyDef& d) { d.mass = nan; });
  shapeCase("zero box", [](ShapeDef& s) { s.size = {0, 0}; });
  shapeCase("negative box", [](ShapeDef& s) { s.size = {-1, 2}; });
  shapeCase("zero circle", [](ShapeDef& s) { s = circleShape(0, 1); });
  shapeCase("negative density", [](ShapeDef& s) { s.density = -1; });
  shapeCase("nan offset", [&](ShapeDef& s) { s.offset = {nan, nan}; });
  // A layer is a bit position in a 32-bit mask. Neither 40 nor -1 has a bit there, and shifting by
  // such an amount is undefined in C++.
  shapeCase("layer out of range", [](ShapeDef& s) { s.layer = 40; });
  shapeCase("negative layer", [](ShapeDef& s) { s.layer = -1; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld world(kEarth);
    const BodyId b = world.createBody(c.body);
    // An odd definition still has to give a usable body and shape; refusing it with kNoBody or
    // kNoShape fails the test.
    ASSERT_NE(b, kNoBody);
    const ShapeId s = world.addShape(b, c.shape);
    ASSERT_NE(s, kNoShape);
    // The setters get the same treatment on a body that already exists, and so does the time step
    // further down, with a NaN and a negative length.
    world.setTransform(b, {nan, 0}, 0);
    world.setVelocity(b, {inf, 0});
    world.setAngularVelocityDeg(b, nan);
    world.setGravityScale(b, nan);
    world.setMass(b, inf);
    for (int i = 0; i < 10; ++i) world.step(kStep);
    world.step(nan);
    world.step(-1);
    // A non-finite value that got into the body would spread through the position during the steps
    // above and show up here.
    EXPECT_TRUE(std::isfinite(world.position(b).x) && std::isfinite(world.position(b).y));
    // An empty mask selects no layer, so the answer is false whatever the shape touches.
    EXPECT_FALSE(world.touchesLayers(s, 0));
  }
}

// ---- bodies ----

// A box dropped on the ground comes to rest; only the ground's layer counts as ground, and an
// overlapping trigger never does.
TEST(PhysicsBodies, DroppedBoxRestsAndTouchesOnlyTheGroundLayer) {
  PhysicsWorld world(kEarth);
  constexpr int kGroundLayer = 3, kPickupLayer = 5;
  const BodyId ground = world.createBody(bodyAt(S, {0, 0}));
  const ShapeId groundShape = world.addShape(ground, boxShape({20, 1}, 1, Solid, kGroundLayer));
  const BodyId pickup = world.createBody(bodyAt(S, {0, 1}));
  // The pickup covers heights -0.5 to 2.5, so the resting box lies inside it. That makes the false
  // answer for its layer below meaningful.
  world.addShape(pickup, boxShape({3, 3}, 2, Trig, kPickupLayer));
  const BodyId box = world.createBody(bodyAt(D, {0, 3}));
  const ShapeId boxId = world.addShape(box, boxShape({1, 1}, 3));

  world.step(kStep);
  EXPECT_FALSE(world.touchesLayers(boxId, 1u << kGroundLayer)) << "still in the air";
  // The box has 2 units to fall, from 2.5 down to the ground's top at 0.5. That takes about 0.63
  // seconds, or 38 steps, and the rest is time to settle.
  for (int i = 0; i < 120; ++i) world.step(kStep);

  EXPECT_NEAR(world.position(box).y, 1.0f, 0.02f);
  EXPECT_NEAR(world.velocity(box).y, 0.0f, 0.01f);
  struct MaskCase {
    std::uint32_t mask;
    bool touches;
  };
  // A mask matches when it contains the layer of a solid shape in contact. The pickup's layer
  // fails because it is a trigger, layer 0 because it is the box's own, and the inverted mask
  // because it leaves out the ground alone.
  for (const MaskCase& m : {MaskCase{1u << kGroundLayer, true}, MaskCase{~0u, true},
                            MaskCase{1u << kPickupLayer, false}, MaskCase{1u << 0, false},
                            MaskCase{~(1u << kGroundLayer), false}, MaskCase{0, false}}) {
    EXPECT_EQ(world.touchesLayers(boxId, m.mask), m.touches) << std::hex << m.mask;
  }
  // Contact works from both sides: asked for the ground's shape, the layer that counts is the
  // box's, which is 0.
  EXPECT_TRUE(world.touchesLayers(groundShape, 1u << 0));
}

// A box hanging over the edge of the ground topples unless its rotation is fixed.
TEST(PhysicsBodies, FixedRotationKeepsTheAngle) {
  for (bool fixed : {true, false}) {
    SCOPED_TRACE(fixed);
    PhysicsWorld world(kEarth);
    const BodyId ground = world.createBody(bodyAt(S, {-5, 0}));
    world.addShape(ground, boxShape({10, 1}, 1));
    // The ground ends at x = 0 and the box's centre is at 0.3, past the edge, so its weight turns
    // it over. The starting tilt of 10 degrees shows that a fixed rotation keeps the given angle
    // rather than resetting it to zero.
    BodyDef def = bodyAt(D, {0.3f, 1.2f});
    def.angleDeg = 10;
    def.fixedRotation = fixed;
    const BodyId box = world.createBody(def);
    world.addShape(box, boxShape({1, 1}, 2));
    const float start = world.angleDeg(box);
    for (int i = 0; i < 90; ++i) world.step(kStep);
    if (fixed) {
      EXPECT_EQ(world.angleDeg(box), start);
    } else {
      EXPECT_GT(std::abs(world.angleDeg(box) - start), 10.0f);
    }
  }
}

TEST(PhysicsBodies, SetTransformMovesAndWakes) {
  PhysicsWorld world(kEarth);
  const BodyId ground = world.createBody(bodyAt(S, {0, 0}));
  world.addShape(ground, boxShape({20, 1}, 1));
  const BodyId box = world.createBody(bodyAt(D, {0, 1}));
  world.addShape(box, boxShape({1, 1}, 2));
  for (int i = 0; i < 180; ++i) world.step(kStep);  // long enough to fall asleep

  world.setTransform(box, {5, 10}, 45);
  EXPECT_EQ(world.position(box), (Vec2{5, 10}));
  EXPECT_NEAR(world.angleDeg(box), 45.0f, 1e-4f);
  world.step(kStep);
  // A body that was moved but left asleep would hang at height 10 with no speed; the downward
  // speed after one step shows that it was woken.
  EXPECT_LT(world.velocity(box).y, 0.0f);
  EXPECT_LT(world.position(box).y, 10.0f);
}

// Nothing that the engine moves or that lies still may sleep through an overlap.
TEST(PhysicsBodies, BodiesAtRestStillReportOverlaps) {
  struct Case {
    const char* name;
    BodyType parked;  // rests for three seconds, then one of the two is teleported
    bool parkedTrigger;
    bool moveParked;
  };
  for (const Case& c : {Case{"kinematic trigger teleported onto ground", K, Trig, true},
                        Case{"ground teleported onto a parked kinematic trigger", K, Trig, false},
                        Case{"dynamic box teleported into a trigger", D, Solid, true},
                        Case{"trigger teleported onto a resting box", D, Solid, false}}) {
    SCOPED_TRACE(c.name);
    PhysicsWorld world(kEarth);
    const BodyId floor = world.createBody(bodyAt(S, {0, 0}));
    world.addShape(floor, boxShape({20, 1}, 1));
    const BodyId parked = world.createBody(bodyAt(c.parked, {0, 1}));
    world.addShape(parked, boxShape({1, 1}, 2, c.parkedTrigger));
    // Static target: solid ground for a trigger, a trigger for a solid body.
    const BodyId target = world.createBody(bodyAt(S, {8, 1}));
    world.addShape(target, boxShape({1, 1}, 3, !c.parkedTrigger));
    Recorder rec;
    rec.run(world, 180);
    rec.seen.clear();  // the kinematic trigger overlapped the floor from the start

    if (c.moveParked) {
      world.setTransform(parked, {8, 1}, 0);
    } else {
      // Uses the measured position because the dynamic box has settled under gravity and need not
      // be at exactly (0, 1).
      world.setTransform(target, world.position(parked), 0);
    }
    // A single step has to be enough to report the overlap, even though both bodies have been at
    // rest for three seconds.
    rec.run(world, 1);
    ASSERT_EQ(rec.seen.size(), 1u) << rec.all();
    EXPECT_TRUE(rec.seen[0].event.enter);
    EXPECT_TRUE(names(rec.seen[0].event, 2, 3)) << rec.all();
  }
}

TEST(PhysicsBodies, GravityScaleDecidesWhetherABodyFalls) {
  PhysicsWorld world(kEarth);
  BodyDef floating = bodyAt(D, {0, 0});
  floating.gravityScale = 0;
  const BodyId still = world.createBody(floating);
  world.addShape(still, boxShape({1, 1}, 1));
  const BodyId falls = world.createBody(bodyAt(D, {5, 0}));
  world.addShape(falls, boxShape({1, 1}, 2));
  const BodyId kinematic = world.createBody(bodyAt(K, {10, 0}));
  world.addShape(kinematic, boxShape({1, 1}, 3));
  // The scale is stored and can be read back, but it has no effect: a kinematic body is moved by
  // its velocity, not by gravity.
  world.setGravityScale(kinematic, 2);

  for (int i = 0; i < 60; ++i) world.step(kStep);
  EXPECT_EQ(world.position(still).y, 0.0f);
  EXPECT_EQ(world.position(kinematic).y, 0.0f);
  EXPECT_EQ(world.gravityScale(kinematic), 2.0f);
  // One second of free fall at 10 units per second squared covers about 5 units, so -4 leaves room
  // for the error of stepping.
  EXPECT_LT(world.position(falls).y, -4.0f);

  // The floating box has not moved for a second and may be asleep by now, so the new scale has to
  // wake it as well. Half a second of falling then takes it about 1.25 units down, past the limit
  // of -1.
  world.setGravityScale(still, 1);
  world.setGravityScale(falls, 0);
  EXPECT_EQ(world.gravityScale(still), 1.0f);
  const Vec2 fallSpeed = world.velocity(falls);
  for (int i = 0; i < 30; ++i) world.step(kStep);
  EXPECT_LT(world.position(still).y, -1.0f);
  // With its scale at zero the body is no longer sped up, but it keeps the speed that it had
  // already gained.
  EXPECT_NEAR(world.velocity(falls).y, fallSpeed.y, 1e-4f);
}

TEST(PhysicsBodies, VelocityRoundTrips) {
  PhysicsWorld world(kNoGravity);
  // Both bodies start at the origin without colliding: the kinematic one is already at (3, -2)
  // when the dynamic one is created, and equal velocities keep them that far apart.
  for (BodyType t : {K, D}) {
    const BodyId b = world.createBody(bodyAt(t, {0, 0}));
    world.addShape(b, boxShape({1, 1}, 1));
    world.setVelocity(b, {3, -2});
    world.setAngularVelocityDeg(b, 45);
    EXPECT_EQ(world.velocity(b), (Vec2{3, -2}));
    EXPECT_NEAR(world.angularVelocityDeg(b), 45.0f, 1e-4f);
    for (int i = 0; i < 60; ++i) world.step(kStep);
    EXPECT_NEAR(world.position(b).x, 3.0f, 1e-3f);
    EXPECT_NEAR(world.position(b).y, -2.0f, 1e-3f);
    EXPECT_NEAR(world.angleDeg(b), 45.0f, 0.01f);
  }
  const BodyId wall = world.createBody(bodyAt(S, {1, 1}));
  // A static body ignores the velocity, so it reads back as zero and the body stays where it is.
  world.setVelocity(wall, {3, 3});
  world.step(kStep);
  EXPECT_EQ(world.velocity(wall), (Vec2{}));
  EXPECT_EQ(world.position(wall), (Vec2{1, 1}));
}

TEST(PhysicsBodies, MassComesFromShapesUnlessSet) {
  PhysicsWorld world(kNoGravity);
  const BodyId computed = world.createBody(bodyAt(D, {}));
  world.addShape(computed, boxShape({2, 1}, 1));  // density 1
  EXPECT_NEAR(world.mass(computed), 2.0f, 1e-4f);

  BodyDef heavy = bodyAt(D, {});
  heavy.mass = 5;
  const BodyId given = world.createBody(heavy);
  world.addShape(given, boxShape({2, 1}, 2));
  // The density would now give 2 plus pi, about 5.14, which is far enough from 5 to show that the
  // given mass was kept.
  world.addShape(given, circleShape(1, 3));
  EXPECT_NEAR(world.mass(given), 5.0f, 1e-4f) << "kept when shapes are added";

  world.setMass(computed, 3);
  EXPECT_NEAR(world.mass(computed), 3.0f, 1e-4f);
  // Zero takes back the mass set by hand and returns to the one from the shapes, 2 * 1 * density 1
  // = 2.
  world.setMass(computed, 0);
  EXPECT_NEAR(world.mass(computed), 2.0f, 1e-4f);

  for (BodyType t : {S, K}) {
    const BodyId b = world.createBody(bodyAt(t, {}));
    world.addShape(b, boxShape({2, 1}, 4));
    // Only dynamic bodies have a mass here; for the other two types the call is ignored and the
    // mass reads as zero.
    world.setMass(b, 3);
    EXPECT_EQ(world.mass(b), 0.0f);
  }
}

// A body whose only shape sits off its origin spins about the shape, not the origin, also
// after its mass was set.
TEST(PhysicsBodies, SetMassKeepsTheCentreOfMass) {
  PhysicsWorld world(kNoGravity);
  const BodyId b = world.createBody(bodyAt(D, {0, 0}));
  ShapeDef offCentre = boxShape({1, 1}, 1);
  offCentre.offset = {2, 0};
  world.addShape(b, offCentre);
  world.setMass(b, 5);
  // Turns the body about its centre of mass at (2, 0). If setMass moved that centre to the origin,
  // the body would spin on the spot and its position would stay at (0, 0).
  world.setAngularVelocityDeg(b, 90);
  for (int i = 0; i < 60; ++i) world.step(kStep);
  // A quarter turn about (2, 0) takes the origin to (2, -2).
  EXPECT_NEAR(world.angleDeg(b), 90.0f, 0.1f);
  EXPECT_NEAR(world.position(b).x, 2.0f, 0.02f);
  EXPECT_NEAR(world.position(b).y, -2.0f, 0.02f);
}

// ---- queries ----

// A diamond (a square turned 45 degrees) on layer 1, a trigger circle on layer 2 and a
// kinematic box on layer 3, along the x axis.
class PhysicsQueries : public ::testing::Test {
 protected:
  static constexpr std::uintptr_t kDiamond = 1, kSensor = 2, kKinematic = 3;
  void SetUp() override {
    const BodyId d = world.createBody(bodyAt(S, {0, 0}));
    ShapeDef diamond = boxShape({2, 2}, kDiamond, Solid, 1);
    // The turned square reaches its corners at about 1.41 along both axes. The circle covers x
    // from 2 to 4 and the kinematic box from 5.5 to 6.5, so gaps remain between the shapes.
    diamond.angleDeg = 45;
    world.addShape(d, diamond);
    const BodyId s = world.createBody(bodyAt(S, {3, 0}));
    world.addShape(s, circleShape(1, kSensor, Trig, 2));
    const BodyId k = world.createBody(bodyAt(K, {6, 0}));
    world.addShape(k, boxShape({1, 1}, kKinematic, Solid, 3));
    world.step(kStep);
  }
  // Takes a copy and sorts it, so the box tests do not depend on the order in which the query
  // finds shapes.
  std::vector<std::uintptr_t> sorted(std::vector<std::uintptr_t> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  PhysicsWorld world{kNoGravity};
  std::vector<std::uintptr_t> out{99, 98};  // stale content that every query must clear
};

TEST_F(PhysicsQueries, PointFindsEveryShapeContainingIt) {
  struct Case {
    Vec2 point;
    std::vector<std::uintptr_t> expected;
  };
  // The point query tests the real outline: at (0.9, 0.9) the coordinates add up to 1.8, more than
  // the diamond's 1.41, so it misses although the bounding box contains it. Triggers are found
  // like solid shapes.
  for (const Case& c : {Case{{0, 0}, {kDiamond}}, Case{{0.9f, 0.9f}, {}},  // in its box only
                        Case{{1.3f, 0}, {kDiamond}}, Case{{3, 0.5f}, {kSensor}},
                        Case{{6, 0}, {kKinematic}}, Case{{50, 50}, {}}}) {
    world.queryPoint(c.point, out);
    EXPECT_EQ(out, c.expected) << c.point.x << "," << c.point.y;
  }
}

TEST_F(PhysicsQueries, BoxFindsEveryShapeWhoseBoundsItMeets) {
  struct Case {
    Vec2 lo, hi;
    std::vector<std::uintptr_t> expected;
  };
  // Here bounds are enough, so the region from (0.9, 0.9) to (1, 1) finds the diamond that the
  // point query misses. The last region lies between the circle and the kinematic box, 0.1 from
  // each, so bounds padded by more than that would wrongly match.
  for (const Case& c : {Case{{0.9f, 0.9f}, {1, 1}, {kDiamond}},
                        Case{{5, 1}, {-5, -1}, {kDiamond, kSensor}},  // corners swapped
                        Case{{-10, -10}, {10, 10}, {kDiamond, kSensor, kKinematic}},
                        Case{{4.1f, -1}, {5.4f, 1}, {}}}) {
    world.queryBox(c.lo, c.hi, out);
    EXPECT_EQ(sorted(out), c.expected) << c.lo.x << "," << c.lo.y << " " << c.hi.x;
  }
}

TEST_F(PhysicsQueries, RayCastFindsTheClosestSolidShapeOnTheMask) {
  struct Case {
    const char* name;
    Vec2 from, to;
    std::uint32_t mask;
    bool hits;
    std::uintptr_t user;
    float x;
  };
  // The diamond's left corner, at about -1.41, is the first thing that a ray along the x axis from
  // the left meets.
  const float corner = -std::sqrt(2.0f);
  // Shapes that are triggers or off the mask do not block the ray: with only layer 3 on the mask
  // it passes the diamond and stops at 5.5. A ray that starts inside a shape does not hit that
  // shape, and one of zero length hits nothing.
  for (const Case& c : {Case{"closest", {-5, 0}, {10, 0}, ~0u, true, kDiamond, corner},
                        Case{"trigger skipped", {2, 0}, {10, 0}, ~0u, true, kKinematic, 5.5f},
                        Case{"mask", {-5, 0}, {10, 0}, 1u << 3, true, kKinematic, 5.5f},
                        Case{"only a trigger on the mask", {-5, 0}, {10, 0}, 1u << 2, false, 0, 0},
                        Case{"too short", {-5, 0}, {-2, 0}, ~0u, false, 0, 0},
                        Case{"starts inside", {0, 0}, {1, 0}, 1u << 1, false, 0, 0},
                        Case{"zero length", {-5, 0}, {-5, 0}, ~0u, false, 0, 0}}) {
    SCOPED_TRACE(c.name);
    RayHit hit;
    ASSERT_EQ(world.rayCast(c.from, c.to, c.mask, hit), c.hits);
    if (!c.hits) continue;
    EXPECT_EQ(hit.user, c.user);
    EXPECT_NEAR(hit.point.x, c.x, 0.02f);
    // The fraction is the part of the ray covered before the hit. For the first case it is (-1.41
    // + 5) / 15, about 0.24.
    EXPECT_NEAR(hit.fraction, (c.x - c.from.x) / (c.to.x - c.from.x), 0.01f);
  }
}

TEST_F(PhysicsQueries, RayCastAllListsEveryShapeNearestFirst) {
  // Starts with one stale entry, so a call that added to the list instead of replacing it would be
  // caught.
  std::vector<RayHit> hits{RayHit{}};
  auto users = [&] {
    std::vector<std::uintptr_t> u;
    for (const RayHit& h : hits) u.push_back(h.user);
    return u;
  };
  // Unlike rayCast, this call takes no mask and also lists triggers, so the circle appears between
  // the two solid shapes.
  ASSERT_TRUE(world.rayCastAll({-5, 0}, {10, 0}, hits));
  EXPECT_EQ(users(), (std::vector<std::uintptr_t>{kDiamond, kSensor, kKinematic}));
  EXPECT_NEAR(hits[1].point.x, 2.0f, 0.02f);
  EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) {
    return a.fraction < b.fraction;
  }));

  // The same ray backwards must reverse the list, which shows that the order follows the distance
  // from the start and not the order of creation.
  ASSERT_TRUE(world.rayCastAll({10, 0}, {-5, 0}, hits));
  EXPECT_EQ(users(), (std::vector<std::uintptr_t>{kKinematic, kSensor, kDiamond}));

  EXPECT_FALSE(world.rayCastAll({-5, 5}, {10, 5}, hits));
  // A miss must empty the list too, since it still held three hits from the call before.
  EXPECT_TRUE(hits.empty());
  EXPECT_FALSE(world.rayCastAll({1, 1}, {1, 1}, hits));
}

TEST_F(PhysicsQueries, MovedStaticBodyIsFoundAtItsNewPlace) {
  const BodyId post = world.createBody(bodyAt(S, {0, 10}));
  world.addShape(post, boxShape({1, 1}, 7));
  // No step follows the move, so the queries must see the new place at once and no longer find the
  // body at the old one.
  world.setTransform(post, {20, 10}, 0);
  world.queryPoint({0, 10}, out);
  EXPECT_TRUE(out.empty());
  world.queryPoint({20, 10}, out);
  EXPECT_EQ(out, (std::vector<std::uintptr_t>{7}));
}

}  // namespace
}  // namespace ms
