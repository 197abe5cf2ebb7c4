/*
 * Keeps the marker lines in step with the runner and removes what they sweep up. Each follower
 * class passes one constant rule to the shared LineFollower step, which looks at the runner on
 * every frame and moves its line only past a limit. The two clean-up behaviours react to a
 * collider entering them and compare its object with a constant list of tags and names.
 * DestroyObject works apart from both, on a timer.
 */
#include "track/marker_lines.h"

#include <algorithm>
#include <span>

#include "run/contract_names.h"

namespace ms {

namespace {

// ---- followers ----

constexpr FollowRule kFrontMarker{names::NewLineAll, Clamp::Ahead, 16.14f};
// Offsets are added to the runner's x, so a line behind the runner needs a negative one: with the
// runner at 50, this marker is held at 39.9 or further left.
constexpr FollowRule kBackgroundMarker{names::NewLineBackground, Clamp::Behind, -10.1f};
constexpr FollowRule kTileEndLine{names::EndLineTiles, Clamp::Behind, -36.45f};
constexpr FollowRule kBackgroundEndLine{names::EndLineBackground, Clamp::Behind, -56.0f};

// ---- clean-up lists ----

struct RemovalTest {
  enum By { Tag, Name };
  By by = Tag;
  std::string_view value;
};

// Tile end line, in the order tested.
constexpr RemovalTest kTileEndRemovals[] = {
    {RemovalTest::Tag, "Footer"},
    {RemovalTest::Tag, "TileGround"},
    {RemovalTest::Tag, "StarMulyazh"},
    {RemovalTest::Tag, "BG_Tile"},
    {RemovalTest::Tag, names::KeyTag},
    {RemovalTest::Tag, names::DeathColTag},
    {RemovalTest::Name, "pilaBG"},
    {RemovalTest::Name, "help_timen"},
    {RemovalTest::Name, "Remember_timen"},
    {RemovalTest::Name, names::kElements[0]},
    {RemovalTest::Name, names::kElements[1]},
    {RemovalTest::Name, names::kElements[2]},
    {RemovalTest::Name, names::kElements[3]},
    {RemovalTest::Name, names::kElements[4]},
    {RemovalTest::Tag, "Element"},
};

// Background end line: old backgrounds and the starting block of levels 2 to 4.
constexpr RemovalTest kBackgroundEndRemovals[] = {
    {RemovalTest::Tag, "Backgrounds"},
    {RemovalTest::Name, names::StartTiles},
};

// The whole tag or name must be equal; a name with anything added to it, such as a number, does
// not match.
bool meets(const GameObject& o, const RemovalTest& test) {
  return (test.by == RemovalTest::Tag ? o.tag() : o.name()) == test.value;
}

bool meetsAny(const GameObject& o, std::span<const RemovalTest> tests) {
  return std::any_of(tests.begin(), tests.end(), [&](const auto& t) { return meets(o, t); });
}

// One removal however many tests the object meets.
void removeIfListed(Game& game, Collider2D& entering, std::span<const RemovalTest> tests) {
  GameObject& o = entering.object();
  if (meetsAny(o, tests)) game.destroy(&o);
}

}  // namespace

// Reads the same list as DestroyObjects, so the answer and the actual removal change together. It
// only asks and destroys nothing.
bool removedByTileEndLine(const GameObject& o) {
  return meetsAny(o, kTileEndRemovals);
}

// ---- follow step ----

void LineFollower::describe(Fields& f) {
  f.priv("_timen", _timen);
  f.priv("_myRigidbody", _myRigidbody);
  f.priv("_myCollider", _myCollider);
}

void LineFollower::onStart() {
  _myRigidbody.bind(&object());
  _myCollider.bind(&object());
}

void LineFollower::onFrame() {
  const GameObject* runner = game().find(names::Runner);
  if (!runner) return;
  _timen = runner->position().x;
  const Vec3 own = object().position();
  const float d = own.x - _timen;
  // With the runner at 100, an Ahead line at 110 has d = 10, below 16.14, and moves to 116.14; at
  // 120 it is left alone. A Behind line with offset -36.45 at 70 has d = -30, above the offset,
  // and moves to 63.55.
  const bool passed = rule_->clamp == Clamp::Ahead ? d < rule_->offset : d > rule_->offset;
  if (passed) object().setPosition({_timen + rule_->offset, own.y, own.z});
}

NewLineSRPT::NewLineSRPT() : LineFollower(kFrontMarker) {}
NewLineBGSRPT::NewLineBGSRPT() : LineFollower(kBackgroundMarker) {}
EndLineSRPT::EndLineSRPT() : LineFollower(kTileEndLine) {}
EndBGSRPT::EndBGSRPT() : LineFollower(kBackgroundEndLine) {}

// ---- clean-up ----

void DestroyObjects::onTriggerEnter(Collider2D& other) {
  removeIfListed(game(), other, kTileEndRemovals);
}

void DestroyBackground::onTriggerEnter(Collider2D& other) {
  removeIfListed(game(), other, kBackgroundEndRemovals);
}

// ---- timed removal ----

void DestroyObject::describe(Fields& f) {
  f("disableInEditor", disableInEditor);
  f("destroyAfter", destroyAfter);
}

void DestroyObject::onStart() {
  // The delay is read once, here, so destroyAfter has to be set before the object starts.
  game().destroy(&object(), destroyAfter);
}

}  // namespace ms
