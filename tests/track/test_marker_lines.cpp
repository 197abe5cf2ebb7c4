/*
 * Checks three kinds of helper on the track: followers that hold a marker line at a distance from
 * the runner, clean-up lines that remove what enters them, and a timer that removes its own
 * object. The followers and the timer are driven by frames, while the clean-up lines get
 * onTriggerEnter called directly and then a step, because a removal takes effect only when the
 * frame ends. The table-driven tests build a new TrackWorld for each row, so no object of one row
 * can be found by the next.
 */
#include "track/marker_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "track_world.h"

namespace ms::test {
namespace {

// Gives std::nextafter its direction, so a row can place a line one representable float beyond its
// limit.
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- followers ----

struct FollowCase {
  const char* follower;
  const char* line;
  float runnerX;
  float lineX;
  // Equal to lineX in the rows where the line must stay put.
  float expectedX;
};

// Each follower pushes its line one way only, and only when the limit is passed strictly.
const FollowCase kFollowCases[] = {
    {"NewLineSRPT", "NewLineAll", 0, 20, 20},
    {"NewLineSRPT", "NewLineAll", 0, 10, 16.14f},
    {"NewLineSRPT", "NewLineAll", 0, 16.14f, 16.14f},
    {"NewLineSRPT", "NewLineAll", 0, std::nextafter(16.14f, kInf), std::nextafter(16.14f, kInf)},
    {"NewLineSRPT", "NewLineAll", 0, -50, 16.14f},
    {"NewLineSRPT", "NewLineAll", 100, 105, 100 + 16.14f},
    {"NewLineBGSRPT", "NewLineBackground", 0, -5, -10.1f},
    {"NewLineBGSRPT", "NewLineBackground", 0, 30, -10.1f},
    {"NewLineBGSRPT", "NewLineBackground", 0, -20, -20},
    {"NewLineBGSRPT", "NewLineBackground", 0, -10.1f, -10.1f},
    {"NewLineBGSRPT", "NewLineBackground", 0, std::nextafter(-10.1f, -kInf),
     std::nextafter(-10.1f, -kInf)},
    {"EndLineSRPT", "EndLineTiles", 0, -30, -36.45f},
    {"EndLineSRPT", "EndLineTiles", 0, -40, -40},
    {"EndLineSRPT", "EndLineTiles", 0, -36.45f, -36.45f},
    {"EndLineSRPT", "EndLineTiles", 250, 240, 250 - 36.45f},
    {"EndBGSRPT", "EndLineBackground", 0, -50, -56},
    {"EndBGSRPT", "EndLineBackground", 0, -60, -60},
    {"EndBGSRPT", "EndLineBackground", 0, -56, -56},
    {"EndBGSRPT", "EndLineBackground", -3, 0, -3 - 56.0f},
};

// NewLineSRPT keeps its line at least 16.14 ahead of the runner; the other three keep theirs at
// least 10.1, 36.45 and 56 behind. With the runner at 100, a line at 105 is too close and moves to
// 116.14, while with the runner at 0 a line at 20 is far enough ahead and stays. The rows at the
// limit and one float beyond it show that the line is not shifted there.
TEST(LineFollowers, ClampStrictlyAtTheirLimitsAndKeepHeightAndDepth) {
  for (const FollowCase& c : kFollowCases) {
    SCOPED_TRACE(std::string(c.follower) + " runner " + std::to_string(c.runnerX) + " line " +
                 std::to_string(c.lineX));
    TrackWorld w;
    // The runner's height and depth differ from the line's, so a follower that copied more than x
    // would be noticed.
    w.object("timen", {c.runnerX, -7, 9});
    GameObject* line = w.object(c.line, {c.lineX, 3.25f, 1.5f});
    TrackWorld::behaviour(line, c.follower);
    TrackWorld::step(w.game);
    EXPECT_EQ(line->position(), (Vec3{c.expectedX, 3.25f, 1.5f}));
    // _timen holds the runner's x as read in this frame, not a reference to the runner.
    EXPECT_EQ(line->get<LineFollower>()->_timen, c.runnerX);
  }
}

TEST(LineFollowers, FrontMarkerMovesWithTheRunnerOnceCaughtUp) {
  TrackWorld w;
  GameObject* runner = w.object("timen", {0, 0, 0});
  GameObject* line = w.object("NewLineAll", {20, 0, 0});
  w.behaviour(line, "NewLineSRPT");
  for (int i = 1; i <= 10; ++i) {
    runner->setPosition({static_cast<float>(i), 0, 0});
    TrackWorld::step(w.game);
    // The line waits at 20 while the runner is at 1, 2 and 3, as 3 + 16.14 is still only 19.14. At
    // 4 the limit becomes 20.14, and from then on the line moves with the runner.
    const float expected = std::max(20.0f, static_cast<float>(i) + 16.14f);
    EXPECT_FLOAT_EQ(line->position().x, expected) << "frame " << i;
  }
}

// There is no object named "timen" in this world. A follower has to put up with that for several
// frames and leave its line alone, not treat the runner as standing at 0.
TEST(LineFollowers, WithoutTheRunnerNothingMoves) {
  for (const char* follower : {"NewLineSRPT", "NewLineBGSRPT", "EndLineSRPT", "EndBGSRPT"}) {
    SCOPED_TRACE(follower);
    TrackWorld w;
    GameObject* line = w.object("line", {3, 4, 5});
    w.behaviour(line, follower);
    TrackWorld::step(w.game, 3);
    EXPECT_EQ(line->position(), (Vec3{3, 4, 5}));
  }
}

// Both references must lead to the very components on the follower's own object, which is why
// addresses are compared and not values.
TEST(LineFollowers, LookUpTheirOwnBodyAndCollider) {
  TrackWorld w;
  GameObject* line = w.object("EndLineTiles", {-40, 0, 0});
  Rigidbody2D& rb = TrackWorld::kinematic(line);
  BoxCollider2D& box = TrackWorld::box(line, {0.2f, 30});
  auto& follower = static_cast<LineFollower&>(w.behaviour(line, "EndLineSRPT"));
  TrackWorld::step(w.game);
  EXPECT_EQ(follower._myRigidbody.get(), &rb);
  EXPECT_EQ(follower._myCollider.get(), &box);
}

// ---- clean-up lines ----

struct CleanupCase {
  const char* cleaner;
  const char* name;
  const char* tag;
  // Whether the cleaner is expected to remove the piece.
  bool removed;
};

// Tags and names are separate lists. "Key" removes a piece as a tag but not as a name, and the tag
// "key" is left alone because case counts. The two cleaners also differ: a piece tagged "Footer"
// is for DestroyObjects and one tagged "Backgrounds" for DestroyBackground, while StartTiles goes
// by name with the background line only.
const CleanupCase kCleanupCases[] = {
    // Tile end line: by tag.
    {"DestroyObjects", "piece", "Footer", true},
    {"DestroyObjects", "piece", "TileGround", true},
    {"DestroyObjects", "piece", "StarMulyazh", true},
    {"DestroyObjects", "piece", "BG_Tile", true},
    {"DestroyObjects", "piece", "Key", true},
    {"DestroyObjects", "piece", "DeathCol", true},
    {"DestroyObjects", "piece", "Element", true},
    // ... and by name, whatever the tag.
    {"DestroyObjects", "pilaBG", "Untagged", true},
    {"DestroyObjects", "help_timen", "Untagged", true},
    {"DestroyObjects", "Remember_timen", "Untagged", true},
    {"DestroyObjects", "Element_1", "Pickup", true},
    {"DestroyObjects", "Element_2", "Untagged", true},
    {"DestroyObjects", "Element_3", "Untagged", true},
    {"DestroyObjects", "Element_4", "Pickup", true},
    {"DestroyObjects", "Element_5", "Untagged", true},
    // Left alone.
    {"DestroyObjects", "piece", "Untagged", false},
    {"DestroyObjects", "piece", "Backgrounds", false},
    {"DestroyObjects", "StartTiles", "Untagged", false},
    {"DestroyObjects", "Element_6", "Untagged", false},
    {"DestroyObjects", "Key", "Untagged", false},
    {"DestroyObjects", "timen", "Player", false},
    {"DestroyObjects", "piece", "key", false},
    // Background end line.
    {"DestroyBackground", "piece", "Backgrounds", true},
    {"DestroyBackground", "StartTiles", "Untagged", true},
    {"DestroyBackground", "StartTiles", "Footer", true},
    {"DestroyBackground", "piece", "Footer", false},
    {"DestroyBackground", "piece", "Key", false},
    {"DestroyBackground", "Backgrounds", "Untagged", false},
    {"DestroyBackground", "Tile_Light_1", "TileGround", false},
};

TEST(CleanupLines, RemoveListedTagsAndNamesAtTheEndOfTheFrame) {
  for (const CleanupCase& c : kCleanupCases) {
    SCOPED_TRACE(std::string(c.cleaner) + " name " + c.name + " tag " + c.tag);
    TrackWorld w;
    GameObject* line = w.object("EndLine");
    Behaviour& cleaner = w.behaviour(line, c.cleaner);
    GameObject* piece = w.object(c.name, {0, 0, 0}, c.tag);
    // The raw pointer must not be used once the object is gone. The reference turns empty at that
    // point and can still be asked.
    ObjectRef watch(piece);
    cleaner.onTriggerEnter(TrackWorld::collider(piece));
    // The mark is set at once, although the object can still be found by name until the step
    // below.
    EXPECT_EQ(piece->removalPending(), c.removed);
    EXPECT_EQ(w.game.find(c.name), piece);  // still there until the frame ends
    TrackWorld::step(w.game);
    EXPECT_EQ(!watch, c.removed);
  }
}

// The element matches by tag and by name, and it enters twice, once with each collider. The
// repeated requests must still come to a single removal.
TEST(CleanupLines, ObjectMeetingSeveralTestsIsRemovedOnceWithItsChildren) {
  TrackWorld w;
  GameObject* line = w.object("EndLineTiles");
  Behaviour& cleaner = w.behaviour(line, "DestroyObjects");
  GameObject* element = w.object("Element_3", {}, "Key");  // by tag, by name
  w.object("glow", {}, "Untagged", element);
  Collider2D& first = TrackWorld::box(element, {1, 1});
  Collider2D& second = TrackWorld::box(element, {2, 2});
  const std::size_t before = w.game.objectCount();
  cleaner.onTriggerEnter(first);
  cleaner.onTriggerEnter(second);
  TrackWorld::step(w.game);
  // Two objects fewer: the element and its child "glow", which is on no list itself and goes only
  // because its parent does.
  EXPECT_EQ(w.game.objectCount(), before - 2);
  EXPECT_EQ(w.game.findAny("Element_3"), nullptr);
  EXPECT_EQ(w.game.findAny("glow"), nullptr);
}

// The collider belongs to the key, so the key is what gets removed. Removal passes down to
// children but not up to the parent, or one key would take a whole block with it.
TEST(CleanupLines, RemoveThePieceThatEntersNotItsBlock) {
  TrackWorld w;
  GameObject* line = w.object("EndLineTiles");
  Behaviour& cleaner = w.behaviour(line, "DestroyObjects");
  GameObject* block = w.object("Tile_Light_1", {}, "Untagged");
  GameObject* key = w.object("key", {}, "Key", block);
  cleaner.onTriggerEnter(TrackWorld::collider(key));
  TrackWorld::step(w.game);
  EXPECT_EQ(w.game.findAny("key"), nullptr);
  EXPECT_EQ(w.game.findAny("Tile_Light_1"), block);
}

// ---- timed removal ----

TEST(DestroyObject, RemovesItsObjectFiveSecondsAfterStart) {
  TrackWorld w;
  GameObject* o = w.object("spark");
  auto& timer = static_cast<DestroyObject&>(w.behaviour(o, "DestroyObject"));
  EXPECT_EQ(timer.destroyAfter, 5);
  EXPECT_FALSE(timer.disableInEditor);
  ObjectRef watch(o);
  // Nine frames of half a second make 4.5 s, and the tenth, after the loop, reaches 5 s. Half a
  // second is exact in binary, so the sum meets the limit without rounding.
  for (int frame = 1; frame <= 9; ++frame) {
    w.game.frame(0.5f);
    ASSERT_TRUE(watch) << "gone after " << frame * 0.5f << " s";
  }
  w.game.frame(0.5f);
  EXPECT_FALSE(watch);
}

TEST(DestroyObject, CountsGameTimeFromItsOwnValue) {
  TrackWorld w;
  GameObject* o = w.object("spark");
  // Set before the first frame, so the object's own value is in place when the timer begins.
  setField(w.behaviour(o, "DestroyObject"), "destroyAfter", 1.0f);
  ObjectRef watch(o);
  w.game.frame(0.5f);
  w.game.setTimeScale(0);
  for (int i = 0; i < 10; ++i) w.game.frame(0.5f);  // paused: no time passes
  ASSERT_TRUE(watch);
  w.game.setTimeScale(1);
  w.game.frame(0.5f);
  EXPECT_FALSE(watch);
}

}  // namespace
}  // namespace ms::test
