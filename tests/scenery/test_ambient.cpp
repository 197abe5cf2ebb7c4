// Ambient spawners and movers: what they clone, where and how often, and how their objects
// move and go.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "run/level_interface.h"
#include "run/register.h"
#include "scenery/ambient.h"
#include "scenery_fixture.h"

namespace ms::test {
namespace {

class AmbientTest : public SceneryFixture {
 protected:
  AmbientTest() { registerRunBehaviours(game.registry()); }

  // Start code sets the score to 0, so the starts are run before the wanted score is written.
  // Storing the controller in held_ makes watch() put that score back before each frame.
  LevelInterface& controller(int score) {
    auto& li = game.createObject("LevelInterface")->add<LevelInterface>();
    li.pause = true;
    li._timerDeath = 1e6f;
    game.runPendingStarts();  // a fresh run starts from 0
    li.score = score;
    held_ = &li;
    heldScore_ = score;
    return li;
  }
  LevelInterface* held_ = nullptr;  // its score is held at heldScore_ (it grows every second)
  int heldScore_ = 0;

  // Every root object whose name is one of `names`, with its height, after each frame.
  struct Seen {
    // An object is recorded once, in the first frame it is seen, so minY and maxY describe spawn
    // heights and not later movement. Objects are told apart by address, so the count is right
    // only while the clones stay alive during the watch.
    std::set<std::string> names;
    std::set<const GameObject*> objects;
    float minY = 1e9f, maxY = -1e9f;
  };
  Seen watch(int frames, const std::function<bool(const GameObject&)>& pick) {
    Seen seen;
    for (int i = 0; i < frames; ++i) {
      // One extra point would push a run held at 2499 over to the 2500 band in mid-watch, so the
      // score is rewritten before the spawner ticks.
      if (held_) held_->score = heldScore_;
      frame();
      for (const auto& r : game.roots()) {
        if (!pick(*r) || seen.objects.count(r.get())) continue;
        seen.objects.insert(r.get());
        seen.names.insert(r->name());
        seen.minY = std::min(seen.minY, r->position().y);
        seen.maxY = std::max(seen.maxY, r->position().y);
        // The position is fixed here, so each test that calls watch() has to put its spawner at x
        // = 30. The fish spawner stands at z = 5, which shows that clones get depth 0 and not the
        // spawner's depth.
        EXPECT_EQ(r->position().x, 30);
        EXPECT_EQ(r->position().z, 0);
      }
    }
    return seen;
  }
  static bool startsWith(const GameObject& o, const std::string& prefix) {
    // Searching backwards from position 0 can match only at the start of the name, which makes
    // this a prefix test.
    return o.name().rfind(prefix, 0) == 0;
  }
};

struct FishCase {
  int score;
  std::size_t kinds;
  float yMax;
};

class FishSpawnTest : public AmbientTest, public ::testing::WithParamInterface<FishCase> {};

TEST_P(FishSpawnTest, TheScorePicksTheKindsAndTheHeights) {
  const FishCase c = GetParam();
  GameObject& spawner = objectAt("FishSpawner", {30, 0, 5});
  auto& s = spawner.add<NewFishSpawn>();
  // Pointers to the eleven fields let a loop fill them in order. Field n gets the template named
  // fish_n, so a name seen later tells which field was cloned.
  TemplateRef* fields[] = {&s.fish_1, &s.fish_2, &s.fish_3, &s.fish_4,  &s.fish_5, &s.fish_6,
                           &s.fish_7, &s.fish_8, &s.fish_9, &s.fish_10, &s.fish_11};
  for (int n = 0; n < 11; ++n) {
    *fields[n] = ref(prototype("fish_" + std::to_string(n + 1)));
  }
  s.timeSpawnMin = 0.05f;
  s.timeSpawnMax = 0.1f;
  controller(c.score);  // ticks after the spawner, so the spawner sees the held score
  const Seen seen = watch(1200, [](const GameObject& o) { return startsWith(o, "fish_"); });
  EXPECT_EQ(s._newFish.size(), c.kinds);
  EXPECT_EQ(seen.names.size(), c.kinds);  // every kind of the pool, under its exact name
  for (std::size_t n = 1; n <= c.kinds; ++n)
    EXPECT_TRUE(seen.names.count("fish_" + std::to_string(n)));
  EXPECT_GE(seen.minY, -4.0f);
  EXPECT_LE(seen.maxY, c.yMax);
  // Fish must also reach the top metre of the range: above 6.0 for a limit of 7.0, above 5.6 for
  // 6.6. Without this check a spawner that used only low heights would pass.
  EXPECT_GT(seen.maxY, c.yMax - 1.0f);
  // One fish per pause of 0.05 to 0.1 s over 20 s.
  EXPECT_GT(seen.objects.size(), 190u);
  // 1200 frames are 20 s, so pauses of 0.1 s give 200 fish and pauses of 0.05 s give 400. The
  // bounds leave ten on each side for pauses that end between frames.
  EXPECT_LT(seen.objects.size(), 410u);
}

// The two scores sit on either side of the switch: one more point widens the pool from 6 to 11
// kinds and lowers the top height from 7.0 to 6.6.
INSTANTIATE_TEST_SUITE_P(Bands, FishSpawnTest,
                         ::testing::Values(FishCase{2499, 6, 7.0f}, FishCase{2500, 11, 6.6f}),
                         [](const auto& info) { return std::to_string(info.param.score); });

TEST_F(AmbientTest, WithoutARunControllerNoFishComes) {
  GameObject& spawner = objectAt("FishSpawner", {30, 0, 0});
  auto& s = spawner.add<NewFishSpawn>();
  s.fish_1 = ref(prototype("fish_1"));
  // Counted after the spawner and its template exist, so a single clone during the next second
  // would change the number.
  const std::size_t before = game.objectCount();
  frames(60);
  EXPECT_EQ(game.objectCount(), before);
}

TEST_F(AmbientTest, CloudsComeAtOneHeightFromTheirFiveKindsAndEmptySlotsGiveNothing) {
  GameObject& spawner = objectAt("CloudSpawner", {30, -2, 0});
  auto& s = spawner.add<NewCloudSpawn>();
  s.cloud_1 = ref(prototype("cloud_1"));
  s.cloud_2 = ref(prototype("cloud_2"));
  s.cloud_4 = ref(prototype("cloud_4"));
  s.cloud_5 = ref(prototype("cloud_5"));  // cloud_3 left unset
  s.timeSpawnMin = 0;
  s.timeSpawnMax = 0.1f;
  const Seen seen = watch(900, [](const GameObject& o) { return startsWith(o, "cloud_"); });
  EXPECT_EQ(seen.names, (std::set<std::string>{"cloud_1", "cloud_2", "cloud_4", "cloud_5"}));
  // Equal minimum and maximum mean that every cloud came at the same height. The spawner stands at
  // y = -2, so the height is not taken from it.
  EXPECT_EQ(seen.minY, 5.27f);
  EXPECT_EQ(seen.maxY, 5.27f);
  // Pauses between 0 and 0.1 s average 0.05 s, or about 300 draws in 15 s. With one slot of five
  // empty an even draw gives about 240 clouds, fewer once pauses are rounded up to whole frames.
  EXPECT_GT(seen.objects.size(), 200u);  // the pause is drawn anew even when nothing came
}

TEST_F(AmbientTest, AMachineDropsItsFirstPartAfterTimeOnThenEveryTwoSeconds) {
  GameObject& part = prototype("Part");
  GameObject& machine = objectAt("Machine", {4, 2, 3});
  auto& m = machine.add<BGStanok_1>();
  m.timeOn = 0.5f;
  m.element = ref(part);
  std::vector<int> drops;
  for (int i = 1; i <= 40; ++i) {
    const std::size_t before = game.objectCount();
    frame(0.25f);
    if (game.objectCount() > before) drops.push_back(i);
  }
  // With frames of 0.25 s, timeOn = 0.5 ends in frame 2, and each further 2 s take 8 frames: 10,
  // 18, 26, 34. These times are exact in binary, so no rounding moves a drop to a neighbouring
  // frame.
  EXPECT_EQ(drops, (std::vector<int>{2, 10, 18, 26, 34}));
  ASSERT_TRUE(m._elem);
  EXPECT_EQ(m._elem->position(), (Vec3{4, 2, 0}));
  EXPECT_NE(m._elem->name(), "Part");  // the clone keeps what cloning named it
}

TEST_F(AmbientTest, FishSwimAtAWholeSpeedBelowTheMaximumAndGoAfterTwentySeconds) {
  std::set<float> speeds;
  for (int i = 0; i < 60; ++i) {
    GameObject& fish = objectAt("fish", {0, 1, 0});
    auto& move = fish.add<FishMove>();
    move.speedMoveFishMin = 2;
    move.speedMoveFishMax = 5;
    game.runPendingStarts();
    speeds.insert(move._speedMoveFish);
  }
  // The maximum of 5 is excluded. With 60 even draws the chance of missing one of the three speeds
  // is about one in ten billion.
  EXPECT_EQ(speeds, (std::set<float>{2, 3, 4}));

  GameObject& fish = objectAt("OneFish", {10, 1, 0});
  auto& move = fish.add<FishMove>();
  // A range from 3 to 4 holds only the whole speed 3, so the distance after one second is known:
  // from x = 10 to x = 7.
  move.speedMoveFishMin = 3;
  move.speedMoveFishMax = 4;
  ObjectRef alive(&fish);
  frames(60);
  EXPECT_NEAR(fish.position().x, 10 - 3, 0.01f);
  EXPECT_EQ(fish.position().y, 1);
  // This brings the total to 1195 frames, five short of 20 s, and the next ten end at 1205. The
  // check therefore does not depend on the exact frame of removal.
  frames(19 * 60 - 5);
  EXPECT_TRUE(alive);
  frames(10);
  EXPECT_FALSE(alive);
}

TEST_F(AmbientTest, DriftersMoveByGameTime) {
  GameObject& star = objectAt("star", {0, 3, 2});
  star.add<ZvezdyMove>();
  GameObject& jelly = objectAt("jelly", {5, 0, 0});
  jelly.add<MeduzaMove>().speedMeduza = -1.5f;
  frames(6 * 60);
  EXPECT_NEAR(star.position().x, -1, 0.01f);
  EXPECT_EQ(star.position().y, 3);
  EXPECT_EQ(star.position().z, 0);
  EXPECT_NEAR(jelly.position().y, -9, 0.01f);
  EXPECT_EQ(jelly.position().x, 5);
  game.setTimeScale(0);
  frames(30);
  EXPECT_NEAR(star.position().x, -1, 0.01f);
  EXPECT_NEAR(jelly.position().y, -9, 0.01f);
}

TEST_F(AmbientTest, AStarGoesWithItsBodyOnlyAtTheTileEndLine) {
  GameObject& star = objectAt("star", {0, 0, 0});
  floatingBody(star);
  collider(star, {0.5f, 0.5f}, true);
  star.add<ZvezdyMove>();
  ObjectRef alive(&star);
  // This trigger has the same size, place and tag as the end line below, so only the name can
  // explain why the star survives the first and goes at the second.
  GameObject& other = objectAt("NewLineAll", {0, 0, 0});
  collider(other, {0.2f, 5}, true);
  frames(3);
  EXPECT_TRUE(alive);
  GameObject& line = objectAt("EndLineTiles", {0, 0, 0});
  collider(line, {0.2f, 5}, true);
  frames(3);
  EXPECT_FALSE(alive);
}

TEST_F(AmbientTest, RotatorsTurnBySpeedTimesGameTime) {
  GameObject& a = objectAt("a", {0, 0, 0});
  a.add<RotateMul>().speed = 90;
  GameObject& b = objectAt("b", {0, 0, 0});
  b.add<RotateOptions>().speed = -45;
  frames(60);
  EXPECT_NEAR(a.rotation(), 90, 0.05f);
  EXPECT_NEAR(b.rotation(), -45, 0.05f);
  game.setTimeScale(0);
  frames(10);
  EXPECT_NEAR(a.rotation(), 90, 0.05f);
}

}  // namespace
}  // namespace ms::test
