/*
 * Checks how a level-1 block builds the next one when something leaves its trigger. The tests put
 * templates in the run controller's slots, make a started block with a chosen name, and call
 * onTriggerExit directly, so no physics step is involved. Each exit with a controller present
 * refills the block's pool of nine according to the score and draws an index. Only the front
 * marker's exit goes on to create the drawn template, at the distance the table holds for the
 * block's name. Names matter throughout, since they select the distance and also identify the
 * controller and the marker.
 */
#include "track/block_chainers.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <iterator>
#include <string>

#include "track_world.h"

namespace ms::test {
namespace {

// Every block slot of the run controller (a level-1 pool reads some of them), each given its
// own template named after its field.
const std::vector<NamedSlot> kAllSlots = slotsOf({SlotFamily::BlockA, SlotFamily::BlockB});

using Column = std::array<const char*, 9>;
constexpr Column kEarlyPool{"blockA_1", "blockA_2", "blockA_3", "blockA_4", "blockA_5",
                            "blockA_6", "blockA_7", "blockA_8", "blockA_9"};
// Three places keep their blockA template at a high score: the fourth, eighth and ninth.
constexpr Column kLaterPool{"blockB_1", "blockB_2", "blockB_3", "blockA_4", "blockB_5",
                            "blockB_6", "blockB_7", "blockA_8", "blockA_9"};

// Holds the three parties to an exit: the controller that supplies score and templates, the marker
// whose exit builds, and the runner whose exit only draws.
class BlockChainerTest : public ::testing::Test, protected TrackWorld {
 protected:
  BlockChainerTest() {
    hub = &levelInterface();
    marker = object("NewLineAll", {50, -4.5f, 0});
    box(marker, {0.2f, 10});
    runner = object("timen", {40, -4, 0});
    box(runner, {1, 2});
  }

  // A level-1 block with its trigger, started.
  NewBlock& block(std::string name, Vec3 at, GameObject* parent = nullptr) {
    GameObject* o = object(std::move(name), at, "TileGround", parent);
    box(o, {5, 2});
    auto& b = o->add<NewBlock>();
    // The start creates the nine pool entries, so it has to run before a test sends the block an
    // exit.
    game.runPendingStarts();
    return b;
  }

  // Puts one template in every pool field of the controller.
  void fillEverySlot(const GameObject* t) {
    // With the same template everywhere the draw no longer matters, so a test can check the
    // successor without knowing the index.
    for (const NamedSlot& s : kAllSlots) hub->slot(s.slot) = TemplateRef(t);
  }
  // Gives every pool field its own template, named after the field.
  void fillNamedSlots() {
    // A successor takes its template's name, so its name reveals which slot was drawn.
    for (const NamedSlot& s : kAllSlots) hub->slot(s.slot) = TemplateRef(makeTemplate(s.name));
  }

  LevelInterface* hub = nullptr;
  GameObject* marker = nullptr;
  GameObject* runner = nullptr;
};

TEST_F(BlockChainerTest, SuccessorLiesAtTheTableDistanceAtTrackHeight) {
  // The template's position differs from the expected one on every axis, and so do the block's
  // height and depth. Only rotation and scale may come through from the template; y and z must end
  // up at -4.5 and 0.
  GameObject* probe = makeTemplate("Probe", {1, 2.75f, 3});
  probe->setLocalRotation(15);
  probe->setLocalScale({2, 0.5f, 1});
  fillEverySlot(probe);
  for (const BlockDistance& row : newBlockTable().distances) {
    SCOPED_TRACE(row.name);
    NewBlock& b = block(std::string(row.name), {3.5f, 1.25f, 0.75f});
    b.onTriggerExit(collider(marker));
    const GameObject* s = b._newBlockA.get();
    ASSERT_NE(s, nullptr);
    // For Tile_Light_5, whose distance is 8.96, the successor stands at x = 3.5 + 8.96 = 12.46.
    EXPECT_EQ(s->position(), (Vec3{3.5f + row.distance, -4.5f, 0}));
    EXPECT_EQ(s->name(), "Probe");
    EXPECT_EQ(s->rotation(), 15);
    EXPECT_EQ(s->localScale(), (Vec3{2, 0.5f, 1}));
  }
  // The eighteen blocks of level 1 (the content script reads the same table).
  EXPECT_EQ(newBlockTable().distances.size(), 18u);
}

// The block is a child at local x 5 under a holder at 100. Measuring from the local position would
// put the successor at 13.96 instead of 113.96. It also becomes a root object and does not inherit
// the holder.
TEST_F(BlockChainerTest, DistanceStartsFromTheBlocksWorldX) {
  fillEverySlot(makeTemplate("Probe"));
  GameObject* holder = object("Opening", {100, 2, 0});
  NewBlock& b = block("Tile_Light_5", {105, -4.5f, 0}, holder);
  ASSERT_EQ(b.object().localPosition().x, 5);
  b.onTriggerExit(collider(marker));
  ASSERT_TRUE(b._newBlockA);
  EXPECT_EQ(b._newBlockA->position(), (Vec3{105 + 8.96f, -4.5f, 0}));
  EXPECT_EQ(b._newBlockA->parent(), nullptr);
}

TEST_F(BlockChainerTest, ScoreBandsPickThePool) {
  fillNamedSlots();
  struct Case {
    int score;
    const Column& pool;
  };
  // 1200 is the last score of the early pool and 1201 the first of the later one; the largest int
  // must still land in the later pool.
  const Case cases[] = {{0, kEarlyPool},
                        {1200, kEarlyPool},
                        {1201, kLaterPool},
                        {5000, kLaterPool},
                        {INT_MAX, kLaterPool}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    hub->score = c.score;
    NewBlock& b = block("Tile_Medium_2", {0, -4.5f, 0});
    b.onTriggerExit(collider(marker));
    ASSERT_EQ(b._newBlock.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(b._newBlock[i].name(), c.pool[i]) << i;
    EXPECT_EQ(b._newBlock[3].name(), "blockA_4");
    ASSERT_TRUE(b._newBlockA);
    // Ties the object built to the index drawn, so a successor taken from another slot of the
    // right pool fails too.
    EXPECT_EQ(b._newBlockA->name(), c.pool[static_cast<std::size_t>(b._indexBlockA)]);
  }
}

// The runner's exits are enough here, as they refill the pool without creating objects. Replacing
// a slot's template between two exits shows that the block does not hold on to its earlier copy.
TEST_F(BlockChainerTest, PoolIsTakenAfreshAtEveryExit) {
  fillNamedSlots();
  NewBlock& b = block("Tile_Light_1", {0, -4.5f, 0});
  hub->score = 1200;
  b.onTriggerExit(collider(runner));
  EXPECT_EQ(b._newBlock[0].name(), "blockA_1");
  hub->score = 1201;
  b.onTriggerExit(collider(runner));
  EXPECT_EQ(b._newBlock[0].name(), "blockB_1");
  hub->blockB[0] = TemplateRef(makeTemplate("replacement"));
  b.onTriggerExit(collider(runner));
  EXPECT_EQ(b._newBlock[0].name(), "replacement");
}

// A successor can chain only if its name is found in the table, so it must lose the suffix that
// instantiate adds. The second exit proves this by building a third block.
TEST_F(BlockChainerTest, SuccessorTakesTheTemplateNameAndChainsOn) {
  GameObject* t = makeTemplate("Tile_Medium_6", {0, 7, 0});
  box(t, {18.84f, 2});
  t->add<NewBlock>();
  fillEverySlot(t);
  NewBlock& first = block("Tile_Light_5", {2, -4.5f, 0});
  first.onTriggerExit(collider(marker));
  ASSERT_TRUE(first._newBlockA);
  GameObject* second = first._newBlockA.get();
  EXPECT_EQ(second->name(), "Tile_Medium_6");
  EXPECT_EQ(game.find("Tile_Medium_6"), second);

  // The successor's own NewBlock was only just created and must start before it can handle an
  // exit.
  game.runPendingStarts();
  auto* chainer = second->get<NewBlock>();
  ASSERT_NE(chainer, nullptr);
  chainer->onTriggerExit(collider(marker));
  ASSERT_TRUE(chainer->_newBlockA);
  // The distances add up along the chain: 2 + 8.96 = 10.96 for the second block, then 10.96 +
  // 18.84 = 29.8 for the third.
  EXPECT_EQ(chainer->_newBlockA->position(), (Vec3{2 + 8.96f + 18.84f, -4.5f, 0}));
}

// The lookup needs the whole name with the same case. Tile_Light_10 begins with the valid
// Tile_Light_1 and must still be refused, as must the empty name.
TEST_F(BlockChainerTest, NamesOutsideTheTableEndTheChain) {
  fillEverySlot(makeTemplate("Probe"));
  const std::string names[] = {std::string("Tile_Light_1") + Game::kCloneSuffix,
                               "Tile_Light_10",
                               "Tile_Medium_0",
                               "tile_light_1",
                               "StartTiles",
                               "BgTiles_1",
                               ""};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    NewBlock& b = block(name, {0, -4.5f, 0});
    // Counted after the block itself is made, so an equal count afterwards means the exit created
    // nothing.
    const std::size_t before = game.objectCount();
    b.onTriggerExit(collider(marker));
    EXPECT_FALSE(b._newBlockA);
    EXPECT_EQ(game.objectCount(), before);
  }
}

TEST_F(BlockChainerTest, ACloneThatKeepsItsSuffixNeverChains) {
  GameObject* t = makeTemplate("Tile_Light_2");
  box(t, {19.81f, 2});
  t->add<NewBlock>();
  fillEverySlot(t);
  // Instantiated directly, not by a chaining block, so nothing strips the suffix, and the block
  // finds no distance although its template's name is in the table.
  GameObject* stray = game.instantiate(TemplateRef(t));
  game.runPendingStarts();
  ASSERT_EQ(stray->name(), std::string("Tile_Light_2") + Game::kCloneSuffix);
  auto* chainer = stray->get<NewBlock>();
  const std::size_t before = game.objectCount();
  chainer->onTriggerExit(collider(marker));
  EXPECT_FALSE(chainer->_newBlockA);
  EXPECT_EQ(game.objectCount(), before);
}

TEST_F(BlockChainerTest, EveryExitDrawsButOnlyTheFrontMarkerBuilds) {
  fillNamedSlots();
  // This works only while each exit takes exactly one range(0, 9) from the game's source and
  // nothing else draws from it; one extra draw would put the two sequences out of step.
  Random mirror(GameConfig{}.seed);  // the game's random source, drawn in step
  NewBlock& b = block("Tile_Light_3", {0, -4.5f, 0});
  const std::size_t before = game.objectCount();
  for (int i = 0; i < 5; ++i) {
    b.onTriggerExit(collider(runner));
    EXPECT_EQ(b._indexBlockA, mirror.range(0, 9));
  }
  EXPECT_EQ(game.objectCount(), before);
  EXPECT_FALSE(b._newBlockA);

  b.onTriggerExit(collider(marker));
  // The marker's exit also takes a single draw, and the object built must come from that same
  // draw.
  const int drawn = mirror.range(0, 9);
  EXPECT_EQ(b._indexBlockA, drawn);
  ASSERT_TRUE(b._newBlockA);
  EXPECT_EQ(b._newBlockA->name(), kEarlyPool[static_cast<std::size_t>(drawn)]);
  EXPECT_EQ(game.objectCount(), before + 1);
}

TEST_F(BlockChainerTest, DrawCoversTheNineSlotsEvenly) {
  fillNamedSlots();
  NewBlock& b = block("Tile_Light_4", {0, -4.5f, 0});
  std::array<int, 9> seen{};
  constexpr int kExits = 1800;
  for (int i = 0; i < kExits; ++i) {
    // The runner's exit draws without building, so 1800 exits leave no successors behind.
    b.onTriggerExit(collider(runner));
    // These two bounds must hold before the index is used on the array of nine counters.
    ASSERT_GE(b._indexBlockA, 0);
    ASSERT_LT(b._indexBlockA, 9);
    ++seen[static_cast<std::size_t>(b._indexBlockA)];
  }
  for (std::size_t slot = 0; slot < 9; ++slot) {
    EXPECT_GT(seen[slot], 140) << slot;  // 200 expected; 4.5 standard deviations either way
    EXPECT_LT(seen[slot], 260) << slot;
  }
}

// The name is in the table and the marker does leave, so the empty template reference alone stops
// the build.
TEST_F(BlockChainerTest, EmptySlotCreatesNothing) {
  NewBlock& b = block("Tile_Light_6", {0, -4.5f, 0});  // the controller holds no templates
  const std::size_t before = game.objectCount();
  b.onTriggerExit(collider(marker));
  EXPECT_FALSE(b._newBlockA);
  EXPECT_EQ(game.objectCount(), before);
}

TEST_F(BlockChainerTest, WithoutTheRunControllerNothingIsCreated) {
  fillEverySlot(makeTemplate("Probe"));
  NewBlock& b = block("Tile_Light_7", {0, -4.5f, 0});
  // The block finds its controller by object name, so renaming the object hides it even though the
  // component still exists and its slots are filled.
  hub->object().setName("LevelInterfaceGone");
  const std::size_t before = game.objectCount();
  b.onTriggerExit(collider(marker));
  EXPECT_FALSE(b._newBlockA);

  // A "LevelInterface" object without the controller behaves the same.
  object("LevelInterface");
  b.onTriggerExit(collider(marker));
  EXPECT_FALSE(b._newBlockA);
  // The one object added is the bare LevelInterface made above; neither exit created a block.
  EXPECT_EQ(game.objectCount(), before + 1);
}

TEST_F(BlockChainerTest, StartMakesNineEmptySlots) {
  NewBlock& b = block("Tile_Light_8", {0, -4.5f, 0});
  ASSERT_EQ(b._newBlock.size(), 9u);
  for (const TemplateRef& t : b._newBlock) EXPECT_FALSE(t);
  // Start leaves the controller unset although one is present, because the lookup belongs to the
  // exit.
  EXPECT_FALSE(b._levelInt);
}

}  // namespace
}  // namespace ms::test
