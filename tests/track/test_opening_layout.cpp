/*
 * Checks how GenerationLevel_1 arranges the opening of level 1 according to the stored level
 * value: 0 or no value lays out everything, 1 lays out a reduced opening, and other values change
 * nothing. One table, kOpening, serves twice: OpeningWorld creates the objects from it and links
 * them to the layout's fields, and the tests then compare positions with it. The constructor
 * stores the value and links the fields before it steps the game, so the layout finds both when it
 * starts.
 */
#include "track/opening_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "run/prefs_keys.h"
#include "track_world.h"

namespace ms::test {
namespace {

using G = GenerationLevel_1;

// One object of the opening: the field that refers to it, its name in the scene, and the local
// position it should be given.
struct Place {
  // A pointer to member, so that a loop over the table can fill a different field of the layout
  // for each row.
  ObjectRef G::*field;
  const char* name;
  float x;
  float y;
  // True if a return visit puts the object at the same spot as a first visit. False covers two
  // outcomes: removed, or left where the scene had it.
  bool onReturn;
};

// The opening as the track rules give it.
const Place kOpening[] = {
    {&G::p01, "p01", -24.29f, 6, true},
    {&G::p02, "p02", -18.3496f, 6, true},
    {&G::p03, "p03", -12.41f, 6, true},
    {&G::p04, "p04", -7.46f, 6, true},
    {&G::p05, "p05", -1.520051f, 6, true},
    {&G::p06, "p06", 4.42f, 6, true},
    {&G::p07, "p07", 8.38f, 6, true},
    {&G::p08, "p08", 14.32067f, 6, true},
    {&G::t01, "t01", -24.22583f, -4.5f, true},
    {&G::t02, "t02", -18.2858f, -4.5f, true},
    {&G::t03, "t03", -12.3461f, -4.5f, true},
    {&G::t04, "t04", -6.4063f, -4.5f, true},
    {&G::t05, "t05", -0.4662f, -4.5f, false},
    {&G::t06, "t06", 9.4286f, -4.5f, true},
    {&G::t07, "t07", 15.3685f, -4.5f, true},
    {&G::t08, "t08", 4.483819f, -3.51f, false},
    {&G::vitrina_2, "vitrina_2", 19.89f, 2.48f, false},
    {&G::star, "star", 3.931433f, 1.31228f, false},
    {&G::key01, "key01", 4.50746f, -1.226536f, true},
    {&G::key02, "key02", 5.25f, -0.65f, true},
    {&G::key03, "key03", 6.04f, -0.2f, true},
    {&G::key04, "key04", 6.96f, -0.01f, true},
};

// Splits the rows whose onReturn is false: these three disappear, while t05 remains and keeps its
// scene position.
bool removedOnReturn(const Place& p) {
  return p.field == &G::t08 || p.field == &G::vitrina_2 || p.field == &G::star;
}

// The level-1 opening as a scene would hold it: every object somewhere else, the keys under
// a parent so that local positions show.
class OpeningWorld : public TrackWorld {
 public:
  explicit OpeningWorld(std::optional<int> stored, int sceneLevelName = 0) {
    // With no value given the key is left unset, so the layout meets a store that lacks it.
    if (stored) game.prefs().setInt(keys::levelname, *stored);
    GameObject* arc = object("KeyArc", {40, 40, 1});
    GameObject* o = object("GenerationLevel_1");
    layout = &o->add<GenerationLevel_1>();
    float i = 0;
    for (const Place& p : kOpening) {
      // Starting at 0, rfind can match only at the front, so this is true for key01 to key04.
      const bool key = std::string(p.name).rfind("key", 0) == 0;
      GameObject* placed = object(p.name, {}, "Untagged", key ? arc : nullptr);
      placed->setLocalPosition(sceneSpot(i++));
      layout->*p.field = placed;
    }
    // The tests expect the particle to stay at this position whether the visit is a first one or a
    // return.
    layout->particle = particle = object("particle", {-3, -3, 2});
    layout->levelName = sceneLevelName;
    // Runs the layout's start. All fields and the stored value have to be in place by now.
    step(game);
  }

  // Gives each row a spot of its own, for example (103, 53, 7) for row 3. The depth of 7 differs
  // from the 0 of a placed object, so a moved object cannot be mistaken for an untouched one.
  static Vec3 sceneSpot(float i) { return {100 + i, 50 + i, 7}; }

  GenerationLevel_1* layout = nullptr;
  GameObject* particle = nullptr;
};

// A missing value and a stored 0 must give the same result: all 22 objects at their table
// positions, with depth 0.
TEST(GenerationLevel_1, FirstVisitLaysOutEveryObject) {
  for (std::optional<int> stored : {std::optional<int>(), std::optional<int>(0)}) {
    SCOPED_TRACE(stored ? "stored 0" : "absent");
    OpeningWorld w(stored);
    EXPECT_EQ(w.layout->levelName, 0);
    for (const Place& p : kOpening) {
      SCOPED_TRACE(p.name);
      const GameObject* o = w.game.findAny(p.name);
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->localPosition(), (Vec3{p.x, p.y, 0}));
    }
    EXPECT_EQ(w.particle->position(), (Vec3{-3, -3, 2}));
  }
}

TEST(GenerationLevel_1, ReturnLeavesOutShowcaseStarAndRaisedTileAndKeepsT05) {
  OpeningWorld w(1);
  EXPECT_EQ(w.layout->levelName, 1);
  float i = 0;
  for (const Place& p : kOpening) {
    SCOPED_TRACE(p.name);
    // The counter moves on for removed objects too. It has to stay in step with the constructor,
    // which gave out one spot per row.
    const Vec3 scene = OpeningWorld::sceneSpot(i++);
    const GameObject* o = w.game.findAny(p.name);
    if (removedOnReturn(p)) {
      EXPECT_EQ(o, nullptr);
    } else if (p.onReturn) {
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->localPosition(), (Vec3{p.x, p.y, 0}));
    } else {
      ASSERT_NE(o, nullptr);  // t05
      EXPECT_EQ(o->localPosition(), scene);
    }
  }
  EXPECT_NE(w.game.findAny("t05"), nullptr);
  EXPECT_EQ(w.particle->position(), (Vec3{-3, -3, 2}));
}

// Neither removal nor placement may happen for a value other than 0 and 1, whether above or below
// them.
TEST(GenerationLevel_1, OtherValuesLeaveTheSceneAsItIs) {
  for (int stored : {2, -1, 7}) {
    SCOPED_TRACE(stored);
    OpeningWorld w(stored);
    float i = 0;
    for (const Place& p : kOpening) {
      const GameObject* o = w.game.findAny(p.name);
      ASSERT_NE(o, nullptr) << p.name;
      // The macro evaluates its arguments once, so i advances by one per row.
      EXPECT_EQ(o->localPosition(), OpeningWorld::sceneSpot(i++)) << p.name;
    }
  }
}

// The layout's own levelName is overwritten in both directions: a scene value of 1 becomes 0 when
// nothing is stored, giving a first visit, and a scene value of 2 becomes 1 when 1 is stored,
// giving a return.
TEST(GenerationLevel_1, TheStoredValueOverridesTheScenesLevelName) {
  {
    OpeningWorld w(std::nullopt, 1);  // the scene says "return", the store says nothing
    EXPECT_EQ(w.layout->levelName, 0);
    EXPECT_NE(w.game.findAny("vitrina_2"), nullptr);
    EXPECT_EQ(w.game.findAny("t05")->localPosition(), (Vec3{-0.4662f, -4.5f, 0}));
  }
  {
    OpeningWorld w(1, 2);
    EXPECT_EQ(w.layout->levelName, 1);
    EXPECT_EQ(w.game.findAny("vitrina_2"), nullptr);
  }
}

// Only key02 is linked. The return visit has to pass over the empty references, including the
// three it would remove, and still place the key. The key has no parent, so its world position
// equals its local one.
TEST(GenerationLevel_1, UnsetReferencesAreSkipped) {
  TrackWorld w;
  GameObject* o = w.object("GenerationLevel_1");
  auto& layout = o->add<GenerationLevel_1>();
  GameObject* key = w.object("key02", {1, 1, 1});
  layout.key02 = key;
  w.game.prefs().setInt(keys::levelname, 1);
  TrackWorld::step(w.game);
  EXPECT_EQ(key->position(), (Vec3{5.25f, -0.65f, 0}));
}

}  // namespace
}  // namespace ms::test
