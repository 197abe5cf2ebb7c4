// The chainers of levels 2 to 4: their distance tables, track heights, pool sizes and score
// bands, driven through the real chaining step.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "track/block_chainers.h"
#include "track_world.h"

namespace ms::test {
namespace {

// Every block slot of the run controller.
const std::vector<NamedSlot> kAllSlots = slotsOf({SlotFamily::BlockA, SlotFamily::BlockB});

using Pool = std::vector<std::string>;
// The pools are compared index by index, so the order of the names is part of what is checked, not
// just the set.
const Pool kA9{"blockA_1", "blockA_2", "blockA_3", "blockA_4", "blockA_5",
               "blockA_6", "blockA_7", "blockA_8", "blockA_9"};
// Level 2 above 1500, level 3 from 501 to 1500.
const Pool kMixed{"blockA_1", "blockA_2", "blockB_1", "blockB_2", "blockB_3",
                  "blockA_6", "blockB_4", "blockB_5", "blockB_6"};
const Pool kB9{"blockB_1", "blockB_2", "blockB_3", "blockB_4", "blockB_5",
               "blockB_6", "blockB_7", "blockB_8", "blockB_9"};
// Level 4 draws from this pool at every score tried.
const Pool kA18{"blockA_1",  "blockA_2",  "blockA_3",  "blockA_4",  "blockA_5",  "blockA_6",
                "blockA_7",  "blockA_8",  "blockA_9",  "blockA_10", "blockA_11", "blockA_12",
                "blockA_13", "blockA_14", "blockA_15", "blockA_16", "blockA_17", "blockA_18"};

// One score and the pool expected at it. The pointer refers to one of the constants above, which
// outlive every case.
struct Band {
  int score;
  const Pool* pool;
};

// A block name and the distance from that block to its successor along x.
struct Row {
  std::string name;
  float distance = 0;
};

// What the tests need to know of one level. The expected values are written out here instead of
// being read from the chain table, so a changed table makes the tests fail.
struct LevelCase {
  int level;
  // Each level's chainer is a type of its own, and the type is given to add as a template
  // argument, so the choice has to be wrapped in a function.
  std::function<BlockChainer&(GameObject&)> add;
  std::vector<Row> rows;
  float height;
  std::vector<Band> bands;
};

// "StartTiles" at `start`, then prefix1 .. prefixN at the distances `at(n)`.
std::vector<Row> rowsOf(float start, const char* prefix, int count,
                        const std::function<float(int)>& at) {
  // StartTiles has to stay first: the tests take rows[0] as the opening tile and rows[1] as the
  // first numbered one.
  std::vector<Row> rows{{"StartTiles", start}};
  for (int n = 1; n <= count; ++n) rows.push_back({prefix + std::to_string(n), at(n)});
  return rows;
}

// Builds the cases for levels 2, 3 and 4, with 16, 19 and 19 rows counting StartTiles. The bands
// name the scores on both sides of each edge, so moving an edge by one point is noticed.
std::vector<LevelCase> levelCases() {
  std::vector<LevelCase> cases;
  // Levels 2 and 3: the first six blocks 21.81 long, the others 22.
  auto even = [](int n) { return n <= 6 ? 21.81f : 22.0f; };
  {
    const std::vector<Row> rows = rowsOf(19.83f, "Tile_L2_", 15, even);
    // The edge belongs to the lower band: 1500 still gives kA9, and 1501 is the first score to
    // give kMixed.
    cases.push_back({2,
                     [](GameObject& o) -> BlockChainer& { return o.add<NewBlock_2>(); },
                     rows,
                     -4.51f,
                     {{0, &kA9}, {1500, &kA9}, {1501, &kMixed}, {INT_MAX, &kMixed}}});
  }
  {
    const std::vector<Row> rows = rowsOf(19.83f, "Tile_L3_", 18, even);
    // Two edges, both counted to the band below: 500 gives kA9 and 501 kMixed, then 1500 gives
    // kMixed and 1501 kB9.
    cases.push_back(
        {3,
         [](GameObject& o) -> BlockChainer& { return o.add<NewBlock_3>(); },
         rows,
         -4.51f,
         {{0, &kA9}, {500, &kA9}, {501, &kMixed}, {1500, &kMixed}, {1501, &kB9}, {INT_MAX, &kB9}}});
  }
  {
    // The second nine repeat the first nine.
    const std::vector<Row> rows = rowsOf(21.0f, "Tile_L4_", 18, [](int n) {
      constexpr float d[] = {22.8f,   22.82f,  30.72f,  30.72f, 30.72f,
                             26.745f, 34.665f, 34.665f, 34.665f};
      // n counts from 1. Tile 9 takes d[8] = 34.665, tile 10 wraps round to d[0] = 22.8, and tile
      // 18 ends on d[8] again.
      return d[(n - 1) % 9];
    });
    cases.push_back({4,
                     [](GameObject& o) -> BlockChainer& { return o.add<NewBlock_4>(); },
                     rows,
                     -4.48f,
                     {{0, &kA18}, {500, &kA18}, {1501, &kA18}, {INT_MAX, &kA18}}});
  }
  return cases;
}

// Like the flying levels' fixture, but the chainer comes from a LevelCase, so one test body can
// run through all three levels.
class LevelChainerTest : public ::testing::Test, protected TrackWorld {
 protected:
  LevelChainerTest() {
    hub = &levelInterface();
    marker = object("NewLineAll", {50, -4.5f, 0});
    box(marker, {0.2f, 10});
  }

  BlockChainer& block(const LevelCase& c, std::string name, Vec3 at) {
    GameObject* o = object(std::move(name), at, "TileGround");
    box(o, {5, 2});
    BlockChainer& b = c.add(*o);
    game.runPendingStarts();
    return b;
  }

  LevelInterface* hub = nullptr;
  GameObject* marker = nullptr;
};

// The same probe sits in all slots, so the draw does not matter. Its height of 3 and depth of 2,
// and the block's height of 1 and depth of 0.5, all differ from the expected ones: the successor
// takes its height from the level and lies at depth 0.
TEST_F(LevelChainerTest, EveryRowPlacesItsSuccessorAtItsDistanceAndTheLevelsHeight) {
  GameObject* probe = makeTemplate("Probe", {0, 3, 2});
  for (const NamedSlot& s : kAllSlots) hub->slot(s.slot) = TemplateRef(probe);
  for (const LevelCase& c : levelCases()) {
    SCOPED_TRACE(c.level);
    const BlockChainTable* table = blockChainTableOfLevel(c.level);
    // Has to stop the test on failure, as the table is dereferenced on the next line.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->distances.size(), c.rows.size());  // no rows beyond these
    for (const Row& row : c.rows) {
      SCOPED_TRACE(row.name);
      BlockChainer& b = block(c, row.name, {7.5f, 1, 0.5f});
      b.onTriggerExit(collider(marker));
      ASSERT_TRUE(b._newBlockA);
      EXPECT_EQ(b._newBlockA->position(), (Vec3{7.5f + row.distance, c.height, 0}));
      EXPECT_EQ(b._newBlockA->name(), "Probe");
    }
    // Another level's names and clone suffixes chain nothing.
    for (const std::string& name :
         {std::string("Tile_Light_1"), c.rows[1].name + Game::kCloneSuffix,
          std::string(c.level == 4 ? "Tile_L4_19" : "Tile_L4_1")}) {
      // Level 4 is tried with Tile_L4_19, one past its last row, because Tile_L4_1 is a name it
      // does chain. The other two levels get Tile_L4_1.
      BlockChainer& b = block(c, name, {0, -4.5f, 0});
      b.onTriggerExit(collider(marker));
      EXPECT_FALSE(b._newBlockA) << name;
    }
  }
}

// Every slot holds a template named after its field, so the names in a block's pool show which
// fields were read at that score.
TEST_F(LevelChainerTest, ScoreBandEdgesPickThePools) {
  for (const NamedSlot& s : kAllSlots) hub->slot(s.slot) = TemplateRef(makeTemplate(s.name));
  for (const LevelCase& c : levelCases()) {
    for (const Band& band : c.bands) {
      SCOPED_TRACE(::testing::Message() << "level " << c.level << " score " << band.score);
      // Set before the block is created, so its start and its exit both see the same score.
      hub->score = band.score;
      BlockChainer& b = block(c, c.rows[0].name, {0, -4.5f, 0});
      b.onTriggerExit(collider(marker));
      // The loop below indexes _newBlock by the expected pool's size, so a difference in size must
      // end the test here.
      ASSERT_EQ(b._newBlock.size(), band.pool->size());
      for (std::size_t i = 0; i < band.pool->size(); ++i) {
        EXPECT_EQ(b._newBlock[i].name(), (*band.pool)[i]) << i;
      }
      ASSERT_TRUE(b._newBlockA);
      // Ties the built block to the draw: it has to come from the slot whose index the chainer
      // recorded on that same exit.
      EXPECT_EQ(b._newBlockA->name(), (*band.pool)[static_cast<std::size_t>(b._indexBlockA)]);
    }
  }
}

// Checks the range and spread of the draw at the controller's starting score, through exits of an
// object that is not the marker.
TEST_F(LevelChainerTest, DrawsCoverExactlyThePoolSlots) {
  for (const NamedSlot& s : kAllSlots) hub->slot(s.slot) = TemplateRef(makeTemplate(s.name));
  GameObject* other = object("Other", {0, 0, 0});
  box(other, {1, 1});
  for (const LevelCase& c : levelCases()) {
    SCOPED_TRACE(c.level);
    BlockChainer& b = block(c, c.rows[1].name, {0, -4.5f, 0});
    EXPECT_EQ(b._newBlock.size(), c.bands[0].pool->size());  // empty slots at start
    // One counter more than there are slots. The assertion in the loop rejects that extra index,
    // so the last counter stays at 0.
    std::vector<int> seen(c.bands[0].pool->size() + 1, 0);
    for (int i = 0; i < 100 * static_cast<int>(seen.size()); ++i) {
      b.onTriggerExit(collider(other));
      ASSERT_GE(b._indexBlockA, 0);
      ASSERT_LT(b._indexBlockA, static_cast<int>(seen.size()) - 1);
      ++seen[static_cast<std::size_t>(b._indexBlockA)];
    }
    // Level 2 makes 1000 draws over 9 slots, about 111 each, and level 4 makes 1900 over 18, about
    // 106 each. A count of 40 is more than six standard deviations below either, so an even draw
    // will not fail by chance.
    for (std::size_t slot = 0; slot + 1 < seen.size(); ++slot) EXPECT_GT(seen[slot], 40) << slot;
    EXPECT_FALSE(b._newBlockA);  // only the front marker builds
  }
}

}  // namespace
}  // namespace ms::test
