// The block chainers of the flying levels: one pool of ten for every score, the "kamen_*"
// distances with a fixed successor height, and the "Kucha_*" heaps that keep their templates'
// heights.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <iterator>
#include <string>

#include "track/block_chainers.h"
#include "track_world.h"

namespace ms::test {
namespace {

// Order matters here: index i stands for the field blockA_(i + 1), and the tests compare a
// chainer's pool with these names slot by slot.
constexpr PoolSlot kTen[] = {blockA(1), blockA(2), blockA(3), blockA(4), blockA(5),
                             blockA(6), blockA(7), blockA(8), blockA(9), blockA(10)};
// Fields the flying levels must never read.
constexpr PoolSlot kOthers[] = {blockA(11), blockA(18), blockB(1), blockB(9)};

// The complete set of level 6 names. Its size is compared with the table's row count, so a new
// heap needs an entry here as well as in the table.
constexpr const char* kLevel6Names[] = {"Kucha_1", "Kucha_2", "Kucha_3", "Kucha_4", "Kucha_5",
                                        "Kucha_6", "Kucha_7", "Kucha_8", "Kucha_9", "Kucha_10"};

// Holds the run controller and the front marker that every test starts from. The tests hand the
// marker's collider straight to a block's onTriggerExit, so nothing has to move and no physics
// step is run to chain a block.
class FlyingChainerTest : public ::testing::Test, protected TrackWorld {
 protected:
  FlyingChainerTest() {
    hub = &levelInterface();
    marker = object("NewLineAll", {50, 0, 0});
    box(marker, {0.2f, 10});
  }

  // A block carrying the chainer registered as `chainer`, started.
  BlockChainer& block(const char* chainer, std::string name, Vec3 at) {
    GameObject* o = object(std::move(name), at, "TileGround");
    box(o, {5, 2});
    // The cast is unchecked, so `chainer` has to name a behaviour derived from BlockChainer.
    auto& b = static_cast<BlockChainer&>(behaviour(o, chainer));
    // Runs the chainer's start without advancing a frame, so the caller gets a block whose pool
    // already has its slots.
    game.runPendingStarts();
    return b;
  }

  // Gives blockA_1 .. blockA_10 each its own template named after the field, at height y.
  void fillTen(float y = 0) {
    // Slot 0 gets "blockA_1" and slot 9 gets "blockA_10", which lets a test tell from a name which
    // slot was used.
    for (std::size_t i = 0; i < std::size(kTen); ++i) {
      hub->slot(kTen[i]) = TemplateRef(makeTemplate("blockA_" + std::to_string(i + 1), {0, y, 0}));
    }
    // The fields outside the pool are filled too, so that reading one by mistake shows up as the
    // name "other" instead of passing for an empty slot.
    for (PoolSlot s : kOthers) hub->slot(s) = TemplateRef(makeTemplate("other"));
  }
  // With one template in all ten slots the random draw no longer affects the result, so position
  // and name can be checked exactly.
  void fillAll(const GameObject* t) {
    for (PoolSlot s : kTen) hub->slot(s) = TemplateRef(t);
  }

  LevelInterface* hub = nullptr;
  GameObject* marker = nullptr;
};

// The block stands at height -2 and depth 0.5, the template at height 7.5 and depth 4, while the
// successor is expected at height 1 and depth 0, so neither source may leak through. The expected
// x is built from newBlock5Table() itself: the distance values are not pinned here, only their use
// and the number of rows.
TEST_F(FlyingChainerTest, Level5PlacesEverySuccessorAtItsDistanceAndHeightOne) {
  GameObject* t = makeTemplate("Probe", {2, 7.5f, 4});  // its own height is not kept
  fillAll(t);
  for (const BlockDistance& row : newBlock5Table().distances) {
    SCOPED_TRACE(row.name);
    BlockChainer& b = block("NewBlock_5", std::string(row.name), {-3.5f, -2, 0.5f});
    b.onTriggerExit(collider(marker));
    ASSERT_TRUE(b._newBlockA);
    EXPECT_EQ(b._newBlockA->position(), (Vec3{-3.5f + row.distance, 1, 0}));
    EXPECT_EQ(b._newBlockA->name(), "Probe");
  }
  EXPECT_EQ(newBlock5Table().distances.size(), 10u) << "the ten blocks of level 5";
}

// Only x is counted from the leaving block: 10 + 25 = 35. The height is the template's, not the
// block's -7, and the template's own x of 1 and depth of 3 are dropped. Negative, zero and
// fractional heights are tried, since a fixed height could match one of them by chance.
TEST_F(FlyingChainerTest, Level6KeepsEachTemplatesHeight25Apart) {
  struct Case {
    float templateY;
    const char* block;
  };
  const Case cases[] = {{2, "Kucha_1"}, {-3, "Kucha_4"}, {0, "Kucha_10"}, {5.25f, "Kucha_7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    fillAll(makeTemplate("Heap", {1, c.templateY, 3}));
    BlockChainer& b = block("NewBlock_6", c.block, {10, -7, 0});
    b.onTriggerExit(collider(marker));
    ASSERT_TRUE(b._newBlockA);
    EXPECT_EQ(b._newBlockA->position(), (Vec3{35, c.templateY, 0}));
  }
  // Together with the size check below, this fixes the whole table: the ten names are present at
  // 25, and there is no room for an eleventh.
  for (const char* name : kLevel6Names) {
    EXPECT_EQ(newBlock6Table().distanceFor(name), std::optional<float>(25)) << name;
  }
  EXPECT_EQ(newBlock6Table().distances.size(), std::size(kLevel6Names));
}

// The scores fall into all three bands that level 3 tells apart: 0 lies up to 500, 1200 between
// 501 and 1500, and the others above 1500. A flying level has to show the same ten fields in the
// same order for each of them.
TEST_F(FlyingChainerTest, OnePoolOfTenForEveryScore) {
  fillTen();
  for (const char* chainer : {"NewBlock_5", "NewBlock_6"}) {
    for (int score : {0, 1200, 1501, 2500, INT_MAX}) {
      SCOPED_TRACE(std::string(chainer) + " at " + std::to_string(score));
      hub->score = score;
      // Character 9 is the digit after "NewBlock_". It selects a name from the chainer's own
      // level, because a name from the other level would build nothing.
      BlockChainer& b = block(chainer, chainer[9] == '5' ? "kamen_3" : "Kucha_3", {0, 0, 0});
      b.onTriggerExit(collider(marker));
      ASSERT_EQ(b._newBlock.size(), 10u);
      for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(b._newBlock[i].name(), "blockA_" + std::to_string(i + 1)) << i;
      }
      ASSERT_TRUE(b._newBlockA);
      // _indexBlockA counts from 0 and the field names from 1, so a draw of 0 must give
      // "blockA_1".
      EXPECT_EQ(b._newBlockA->name(), "blockA_" + std::to_string(b._indexBlockA + 1));
    }
  }
}

// Counts 2000 draws per chainer to show that the ten slots are all reachable and about equally
// likely, and that the last index, 9, really leads to blockA_10. An exit draws whether or not it
// builds, so runner exits give draws without adding objects to the scene.
TEST_F(FlyingChainerTest, DrawCoversTheTenSlotsAndSlotNineGivesBlockA10) {
  fillTen(3);
  GameObject* runner = object("timen");
  for (const char* chainer : {"NewBlock_5", "NewBlock_6"}) {
    SCOPED_TRACE(chainer);
    BlockChainer& b = block(chainer, chainer[9] == '5' ? "kamen_10" : "Kucha_10", {0, 0, 0});
    ASSERT_EQ(b._newBlock.size(), 10u) << "ten empty slots at start";
    std::array<int, 10> seen{};
    bool builtFromNine = false;
    for (int i = 0; i < 2000; ++i) {
      // Mostly exits of the runner (draws only); every tenth one of the marker builds.
      const bool build = i % 10 == 0;
      b.onTriggerExit(collider(build ? marker : runner));
      ASSERT_GE(b._indexBlockA, 0);
      ASSERT_LT(b._indexBlockA, 10);
      // The two range assertions above must come first: they end the test before a bad index could
      // write outside the array.
      ++seen[static_cast<std::size_t>(b._indexBlockA)];
      if (build && b._indexBlockA == 9) {
        ASSERT_TRUE(b._newBlockA);
        EXPECT_EQ(b._newBlockA->name(), "blockA_10");
        builtFromNine = true;
      }
    }
    for (std::size_t slot = 0; slot < 10; ++slot) {
      EXPECT_GT(seen[slot], 110) << slot;  // 200 expected; over 6 standard deviations
      EXPECT_LT(seen[slot], 290) << slot;
    }
    // 200 of the exits build, so the chance that an even draw misses slot 9 in all of them is 0.9
    // to the power 200, less than one in a billion.
    EXPECT_TRUE(builtFromNine);
  }
}

// The slots are all filled, so a missing successor can only be due to the name. The rows try
// numbers just past both ends, a different capital, the other level's names, the opening tile and
// a listed name with the clone suffix: a name has to match a row exactly.
TEST_F(FlyingChainerTest, OnlyTheLevelsOwnNamesChain) {
  fillAll(makeTemplate("Probe"));
  struct Case {
    const char* chainer;
    // A string rather than a pointer, because the last row is put together at run time and the
    // case has to own the result.
    std::string name;
  };
  const Case cases[] = {
      {"NewBlock_5", "kamen_11"},
      {"NewBlock_5", "kamen_0"},
      {"NewBlock_5", "Kamen_1"},
      {"NewBlock_5", "Kucha_1"},
      {"NewBlock_5", "StartTiles"},
      {"NewBlock_6", "Kucha_11"},
      {"NewBlock_6", "kamen_1"},
      {"NewBlock_6", "StartTiles"},
      {"NewBlock_6", std::string("Kucha_2") + Game::kCloneSuffix},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chainer) + " on " + c.name);
    BlockChainer& b = block(c.chainer, c.name, {0, 0, 0});
    // Taken after the block exists, so that the block itself is not counted as something its exit
    // created.
    const std::size_t before = game.objectCount();
    b.onTriggerExit(collider(marker));
    EXPECT_FALSE(b._newBlockA);
    EXPECT_EQ(game.objectCount(), before);
  }
}

// Follows the row over two links. The template carries its own NewBlock_6, so the clone can chain
// in turn: the first block at 4 puts it at 29, and the clone puts the next one at 54, both at the
// template's height of -2.5.
TEST_F(FlyingChainerTest, AClonedHeapChainsOnFromItsOwnHeight) {
  GameObject* t = makeTemplate("Kucha_5", {0, -2.5f, 0});
  box(t, {25, 2});
  behaviour(t, "NewBlock_6");
  fillAll(t);
  BlockChainer& first = block("NewBlock_6", "Kucha_1", {4, 1, 0});
  first.onTriggerExit(collider(marker));
  ASSERT_TRUE(first._newBlockA);
  GameObject* second = first._newBlockA.get();
  // The clone must bear the plain template name. With a clone suffix it would not be found in the
  // table, and the row would end after one block.
  EXPECT_EQ(second->name(), "Kucha_5");
  // The clone's chainer is new and has to be started before its exit is reported.
  game.runPendingStarts();
  auto* chainer = second->get<NewBlock_6>();
  ASSERT_NE(chainer, nullptr);
  chainer->onTriggerExit(collider(marker));
  ASSERT_TRUE(chainer->_newBlockA);
  EXPECT_EQ(chainer->_newBlockA->position(), (Vec3{54, -2.5f, 0}));
}

}  // namespace
}  // namespace ms::test
