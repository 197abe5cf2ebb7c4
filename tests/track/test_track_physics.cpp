// The track through real physics: marker lines with kinematic bodies and triggers, moved by
// their followers after a runner, meeting real block and piece triggers frame by frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "track/block_chainers.h"
#include "track/marker_lines.h"
#include "track/tile_chainers.h"
#include "track_world.h"

namespace ms::test {
namespace {

constexpr float kRunnerSpeed = 15;  // units per second
constexpr float kDt = 1 / 60.f;

class TrackPhysicsWorld : public TrackWorld {
 public:
  TrackPhysicsWorld() {
    hub = &levelInterface();
    runner = object("timen", {-4, -3, 0}, "Player");
  }

  // A marker line: kinematic body, a tall thin trigger, its follower.
  GameObject* line(const char* name, const char* follower, float x, float y) {
    GameObject* o = object(name, {x, y, 0});
    kinematic(o);
    box(o, {0.2f, 30});
    behaviour(o, follower);
    return o;
  }

  // Moves the runner along and runs one frame.
  void run(int frames) {
    for (int i = 0; i < frames; ++i) {
      const Vec3 p = runner->position();
      runner->setPosition({p.x + kRunnerSpeed * kDt, p.y, p.z});
      game.frame(kDt);
    }
  }

  // Every root object whose name starts with prefix, left to right.
  std::vector<GameObject*> rootsNamed(std::string_view prefix) const {
    std::vector<GameObject*> out;
    for (const auto& r : game.roots()) {
      if (!r->removalPending() && r->name().rfind(prefix, 0) == 0) out.push_back(r.get());
    }
    std::sort(out.begin(), out.end(),
              [](GameObject* a, GameObject* b) { return a->position().x < b->position().x; });
    return out;
  }

  LevelInterface* hub = nullptr;
  GameObject* runner = nullptr;
};

TEST(TrackPhysics, FrontMarkerChainsLevel1BlocksAtTheirTableDistances) {
  TrackPhysicsWorld w;
  std::map<std::string, float> length;
  const PoolSlot early[] = {blockA(1), blockA(2), blockA(3), blockA(4), blockA(5),
                            blockA(6), blockA(7), blockA(8), blockA(9)};
  // Block templates named after the table, each a trigger as long as its distance.
  for (std::size_t i = 0; i < 9; ++i) {
    const BlockDistance& row = newBlockTable().distances[i];
    length[std::string(row.name)] = row.distance;
    GameObject* t = w.makeTemplate(std::string(row.name), {0, 5, 0});
    TrackWorld::box(t, {row.distance, 2}, {row.distance / 2, 0});
    t->add<NewBlock>();
    w.hub->slot(early[i]) = TemplateRef(t);
  }
  // The first block stands in the scene.
  GameObject* first = w.object("Tile_Light_1", {0, -4.5f, 0}, "TileGround");
  TrackWorld::box(first, {19.83f, 2}, {19.83f / 2, 0});
  first->add<NewBlock>();
  GameObject* marker = w.line("NewLineAll", "NewLineSRPT", 12, -4.5f);

  w.run(480);  // eight seconds: the runner covers 120 units

  const float markerX = marker->position().x;
  EXPECT_FLOAT_EQ(markerX, w.runner->position().x + 16.14f);
  const std::vector<GameObject*> chain = w.rootsNamed("Tile_Light_");
  ASSERT_GE(chain.size(), 6u);
  EXPECT_EQ(chain.front(), first);
  for (std::size_t i = 1; i < chain.size(); ++i) {
    SCOPED_TRACE("block " + std::to_string(i) + " " + chain[i]->name());
    const GameObject* before = chain[i - 1];
    ASSERT_TRUE(length.count(before->name())) << before->name();
    EXPECT_EQ(chain[i]->position(),
              (Vec3{before->position().x + length[before->name()], -4.5f, 0}));
    EXPECT_EQ(before->get<NewBlock>()->_newBlockA.get(), chain[i]);
  }
  // Every block the marker has left made its one successor; the last one still holds it.
  const GameObject* last = chain.back();
  EXPECT_FALSE(last->get<NewBlock>()->_newBlockA);
  EXPECT_LE(last->position().x, markerX);
  EXPECT_GE(last->position().x + length[last->name()], markerX - 0.1f);
}

TEST(TrackPhysics, UpperRowGetsOneSuccessorPerPass) {
  TrackPhysicsWorld w;
  GameObject* t = w.makeTemplate("Block_up_2");
  TrackWorld::box(t, {5.94f, 1}, {5.94f / 2, 0});
  t->add<NewBGTalesLevel2>();
  for (PoolSlot s :
       {PoolSlot{SlotFamily::BgTaleLevel2, 1}, PoolSlot{SlotFamily::BgTaleLevel2, 2},
        PoolSlot{SlotFamily::BgTaleLevel2, 3}, PoolSlot{SlotFamily::BgTaleLevel2, 4}}) {
    w.hub->slot(s) = TemplateRef(t);
  }
  GameObject* first = w.object("Block_up_2", {20, 5.77f, 0}, "BG_Tile");
  TrackWorld::box(first, {5.94f, 1}, {5.94f / 2, 0});
  first->add<NewBGTalesLevel2>();
  GameObject* marker = w.line("NewLineAll", "NewLineSRPT", 12, 0);

  w.run(180);  // the marker ends near x 57

  const float markerX = marker->position().x;
  const std::vector<GameObject*> row = w.rootsNamed("Block_up_");
  // Pieces up to the one the marker stands in, 5.94 apart, none twice.
  const auto expected = static_cast<std::size_t>((markerX - 20) / 5.94f) + 1;
  ASSERT_EQ(row.size(), expected);
  for (std::size_t i = 1; i < row.size(); ++i) {
    EXPECT_EQ(row[i]->position(), (Vec3{row[i - 1]->position().x + 5.94f, 5.77f, 0})) << i;
  }
}

TEST(TrackPhysics, TileEndLineRemovesWhatTheRunnerLeftBehind) {
  TrackPhysicsWorld w;
  GameObject* end = w.line("EndLineTiles", "EndLineSRPT", -60, 0);
  w.behaviour(end, "DestroyObjects");
  // The scene carries the trailing line forward faster than the runner; the follower holds it.
  end->get<Rigidbody2D>()->setVelocity({2 * kRunnerSpeed, 0});

  GameObject* key = w.object("key", {-30, -1, 0}, "Key");
  TrackWorld::box(key, {0.5f, 0.5f});
  GameObject* element = w.object("Element_4", {-28, 0, 0}, "Pickup");
  TrackWorld::box(element, {0.5f, 0.5f});
  GameObject* ground = w.object("ground", {-26, -4.5f, 0}, "TileGround");
  TrackWorld::box(ground, {4, 1}, {}, false);
  GameObject* back = w.object("far", {-25, 2, 0}, "Backgrounds");
  TrackWorld::box(back, {6, 6});
  GameObject* ahead = w.object("key_ahead", {30, -1, 0}, "Key");
  TrackWorld::box(ahead, {0.5f, 0.5f});
  ObjectRef watchKey(key), watchElement(element), watchGround(ground);

  w.run(240);  // the runner reaches x 56; the line stays 36.45 behind it

  EXPECT_NEAR(end->position().x, w.runner->position().x - 36.45f, 0.6f);
  EXPECT_FALSE(watchKey);
  EXPECT_FALSE(watchElement);
  EXPECT_FALSE(watchGround);
  EXPECT_EQ(w.game.findAny("far"), back);
  EXPECT_EQ(w.game.findAny("key_ahead"), ahead);
}

}  // namespace
}  // namespace ms::test
