/*
 * Builds the track one block at a time. Constant tables give each level its template pools by
 * score, its spacing by block name and its successor height; the level classes at the end do no
 * more than hand one table to the shared BlockChainer step. On a trigger exit that step draws a
 * slot, refills the pool through the controller and, if the front marker left, clones the drawn
 * template to the right. The clone takes its template's name, which is the key for its own
 * distance lookup later, so template names and distance rows must agree or the chain stops.
 */
#include "track/block_chainers.h"

#include "run/contract_names.h"
#include "run/scene_steps.h"

namespace ms {

namespace {

// ---- level 1 ----

// Score 1200 or less.
constexpr PoolSlot kLevel1Early[] = {blockA(1), blockA(2), blockA(3), blockA(4), blockA(5),
                                     blockA(6), blockA(7), blockA(8), blockA(9)};
// Above 1200: slots 3, 7 and 8 keep their early blocks, the others turn to B blocks.
constexpr PoolSlot kLevel1Later[] = {blockB(1), blockB(2), blockB(3), blockA(4), blockB(5),
                                     blockB(6), blockB(7), blockA(8), blockA(9)};

// The limits are inclusive: score 1200 still draws from the early pool, 1201 from the later one.
// INT_MAX in the last band makes it hold every remaining score.
constexpr ScoreBand kLevel1Bands[] = {{1200, kLevel1Early}, {INT_MAX, kLevel1Later}};

// Distances run from this block's x to the successor's x, so the row belongs to the block being
// left, not to the one being created. A "Tile_Light_5" at x 100 puts its successor at 108.96,
// whichever template was drawn.
constexpr BlockDistance kLevel1Distances[] = {
    {"Tile_Light_1", 19.83f},  {"Tile_Light_2", 19.81f},  {"Tile_Light_3", 22.86f},
    {"Tile_Light_4", 22.8f},   {"Tile_Light_5", 8.96f},   {"Tile_Light_6", 7.95f},
    {"Tile_Light_7", 19.83f},  {"Tile_Light_8", 23.0f},   {"Tile_Light_9", 21.0f},
    {"Tile_Medium_1", 19.83f}, {"Tile_Medium_2", 19.83f}, {"Tile_Medium_3", 22.8f},
    {"Tile_Medium_4", 22.85f}, {"Tile_Medium_5", 22.85f}, {"Tile_Medium_6", 18.84f},
    {"Tile_Medium_7", 19.83f}, {"Tile_Medium_8", 20.82f}, {"Tile_Medium_9", 22.0f},
};

constexpr BlockChainTable kLevel1{kLevel1Bands, kLevel1Distances, -4.5f};

// ---- level 2 ----

// Score 1500 or less.
constexpr PoolSlot kLevel2Early[] = {blockA(1), blockA(2), blockA(3), blockA(4), blockA(5),
                                     blockA(6), blockA(7), blockA(8), blockA(9)};
// Above 1500 (and level 3 from 501 to 1500): slots 0, 1 and 5 keep their early blocks.
constexpr PoolSlot kLevel2Later[] = {blockA(1), blockA(2), blockB(1), blockB(2), blockB(3),
                                     blockA(6), blockB(4), blockB(5), blockB(6)};

// Both pools have nine slots. They must stay equal in length, because the draw is sized from the
// first band even when the second one fills the pool.
constexpr ScoreBand kLevel2Bands[] = {{1500, kLevel2Early}, {INT_MAX, kLevel2Later}};

constexpr BlockDistance kLevel2Distances[] = {
    {names::StartTiles, 19.83f}, {"Tile_L2_1", 21.81f}, {"Tile_L2_2", 21.81f},
    {"Tile_L2_3", 21.81f},       {"Tile_L2_4", 21.81f}, {"Tile_L2_5", 21.81f},
    {"Tile_L2_6", 21.81f},       {"Tile_L2_7", 22.0f},  {"Tile_L2_8", 22.0f},
    {"Tile_L2_9", 22.0f},        {"Tile_L2_10", 22.0f}, {"Tile_L2_11", 22.0f},
    {"Tile_L2_12", 22.0f},       {"Tile_L2_13", 22.0f}, {"Tile_L2_14", 22.0f},
    {"Tile_L2_15", 22.0f},
};

constexpr BlockChainTable kLevel2{kLevel2Bands, kLevel2Distances, -4.51f};

// ---- level 3 ----

// Above 1500: all nine B blocks.
constexpr PoolSlot kLevel3Late[] = {blockB(1), blockB(2), blockB(3), blockB(4), blockB(5),
                                    blockB(6), blockB(7), blockB(8), blockB(9)};

// The first two pools are level 2's own arrays, so editing those changes level 3 as well. Score
// 500 uses the early pool, 501 to 1500 the later one, and 1501 upwards the nine B blocks.
constexpr ScoreBand kLevel3Bands[] = {
    {500, kLevel2Early}, {1500, kLevel2Later}, {INT_MAX, kLevel3Late}};

constexpr BlockDistance kLevel3Distances[] = {
    {names::StartTiles, 19.83f}, {"Tile_L3_1", 21.81f}, {"Tile_L3_2", 21.81f},
    {"Tile_L3_3", 21.81f},       {"Tile_L3_4", 21.81f}, {"Tile_L3_5", 21.81f},
    {"Tile_L3_6", 21.81f},       {"Tile_L3_7", 22.0f},  {"Tile_L3_8", 22.0f},
    {"Tile_L3_9", 22.0f},        {"Tile_L3_10", 22.0f}, {"Tile_L3_11", 22.0f},
    {"Tile_L3_12", 22.0f},       {"Tile_L3_13", 22.0f}, {"Tile_L3_14", 22.0f},
    {"Tile_L3_15", 22.0f},       {"Tile_L3_16", 22.0f}, {"Tile_L3_17", 22.0f},
    {"Tile_L3_18", 22.0f},
};

constexpr BlockChainTable kLevel3{kLevel3Bands, kLevel3Distances, -4.51f};

// ---- level 4 ----

// One pool for every score: slot i holds blockA_(i + 1).
constexpr PoolSlot kLevel4Pool[] = {blockA(1),  blockA(2),  blockA(3),  blockA(4),  blockA(5),
                                    blockA(6),  blockA(7),  blockA(8),  blockA(9),  blockA(10),
                                    blockA(11), blockA(12), blockA(13), blockA(14), blockA(15),
                                    blockA(16), blockA(17), blockA(18)};

// With a single band the score has no influence here; the draw covers all 18 slots from the start.
constexpr ScoreBand kLevel4Bands[] = {{INT_MAX, kLevel4Pool}};

// The second nine repeat the distances of the first nine.
constexpr BlockDistance kLevel4Distances[] = {
    {names::StartTiles, 21.0f}, {"Tile_L4_1", 22.8f},    {"Tile_L4_2", 22.82f},
    {"Tile_L4_3", 30.72f},      {"Tile_L4_4", 30.72f},   {"Tile_L4_5", 30.72f},
    {"Tile_L4_6", 26.745f},     {"Tile_L4_7", 34.665f},  {"Tile_L4_8", 34.665f},
    {"Tile_L4_9", 34.665f},     {"Tile_L4_10", 22.8f},   {"Tile_L4_11", 22.82f},
    {"Tile_L4_12", 30.72f},     {"Tile_L4_13", 30.72f},  {"Tile_L4_14", 30.72f},
    {"Tile_L4_15", 26.745f},    {"Tile_L4_16", 34.665f}, {"Tile_L4_17", 34.665f},
    {"Tile_L4_18", 34.665f},
};

constexpr BlockChainTable kLevel4{kLevel4Bands, kLevel4Distances, -4.48f};

// ---- levels 5 and 6: one pool of ten for every score ----

constexpr PoolSlot kTenBlocks[] = {blockA(1), blockA(2), blockA(3), blockA(4), blockA(5),
                                   blockA(6), blockA(7), blockA(8), blockA(9), blockA(10)};
// Levels 5 and 6 both point at this band, so a change to the ten slots reaches both; only their
// distances and heights are separate.
constexpr ScoreBand kTenBlockBand[] = {{INT_MAX, kTenBlocks}};

constexpr BlockDistance kLevel5Distances[] = {
    {"kamen_1", 33}, {"kamen_2", 35}, {"kamen_3", 33}, {"kamen_4", 33}, {"kamen_5", 33},
    {"kamen_6", 25}, {"kamen_7", 25}, {"kamen_8", 35}, {"kamen_9", 35}, {"kamen_10", 30},
};
constexpr BlockChainTable kLevel5{kTenBlockBand, kLevel5Distances, 1.0f};

constexpr BlockDistance kLevel6Distances[] = {
    {"Kucha_1", 25}, {"Kucha_2", 25}, {"Kucha_3", 25}, {"Kucha_4", 25}, {"Kucha_5", 25},
    {"Kucha_6", 25}, {"Kucha_7", 25}, {"Kucha_8", 25}, {"Kucha_9", 25}, {"Kucha_10", 25},
};
// No fixed height: every heap keeps the height its template was made at.
constexpr BlockChainTable kLevel6{kTenBlockBand, kLevel6Distances, std::nullopt};

}  // namespace

// ---- the table ----

std::optional<float> BlockChainTable::distanceFor(std::string_view name) const {
  // Names are compared whole and with case, so "kamen_1" does not match "kamen_10". If a name were
  // listed twice, the first row would win.
  for (const BlockDistance& row : distances) {
    if (row.name == name) return row.distance;
  }
  return std::nullopt;
}

// The scan stops at the first band whose limit is not below the score, so the bands must be sorted
// by rising maxScore: with INT_MAX first, no later band would be reached. A negative score falls
// into the first band.
const ScoreBand* BlockChainTable::bandFor(int score) const {
  for (const ScoreBand& band : bands) {
    if (score <= band.maxScore) return &band;
  }
  // A table without bands gives null, which refillPool takes as a sign to leave the pool alone.
  return bands.empty() ? nullptr : &bands.back();
}

// ---- the chaining step ----

void BlockChainer::describe(Fields& f) {
  f.priv("_newBlock", _newBlock);
  f.priv("_newBlockA", _newBlockA);
  f.priv("_indexBlockA", _indexBlockA);
  f.priv("_levelInt", _levelInt);
}

// The size comes from the table: 9 for levels 1 to 3, 18 for level 4 and 10 for levels 5 and 6.
// The slots stay empty until the first exit that finds a controller.
void BlockChainer::onStart() {
  _newBlock.assign(table_->poolSize(), TemplateRef());
}

// Uses the score at the moment of the exit, so crossing a band limit shows in the next successor,
// not in blocks already placed. The whole pool is overwritten, and nothing from the previous band
// remains.
void BlockChainer::refillPool(LevelInterface& controller) {
  const ScoreBand* band = table_->bandFor(controller.score);
  if (!band) return;
  _newBlock.resize(band->slots.size());
  for (std::size_t i = 0; i < band->slots.size(); ++i) {
    _newBlock[i] = controller.slot(band->slots[i]);
  }
}

void BlockChainer::onTriggerExit(Collider2D& other) {
  // The draw comes first and happens at every exit, whoever leaves.
  _indexBlockA = game().random().range(0, static_cast<int>(table_->poolSize()));

  // The controller is looked up anew at each exit. When it is missing, the new draw is already
  // stored in _indexBlockA but the pool keeps its old contents.
  LevelInterface* controller = findLevelInterface(game());
  if (!controller) return;
  refillPool(*controller);

  // Other objects get this far too, so their exits cost a draw and a refill but create nothing.
  // Moving this test above the draw would change the sequence of random numbers.
  if (other.object().name() != names::NewLineAll) return;
  const std::optional<float> distance = table_->distanceFor(object().name());
  if (!distance) return;
  // The index was drawn against the first band's size, while the pool now has the size of the band
  // in use. This check keeps a mismatch, or an empty pool, from reading outside the vector.
  if (_indexBlockA < 0 || static_cast<std::size_t>(_indexBlockA) >= _newBlock.size()) return;
  const TemplateRef source = _newBlock[static_cast<std::size_t>(_indexBlockA)];
  GameObject* successor = game().instantiate(source);
  if (!successor) return;  // the scene left this slot empty: the chain ends here

  _newBlockA = successor;
  // Must follow the cloning, since without a fixed height (level 6) the y is read from the new
  // clone itself.
  const float y = table_->height.value_or(successor->position().y);
  // The x is counted from this block's own position, not the marker's, so a late exit leaves no
  // gap. A level 5 "kamen_2" at x 70 puts its successor at x 105, y 1, z 0.
  successor->setPosition({object().position().x + *distance, y, 0});
  successor->setName(source.name());
}

// The base class keeps only the address of the table, which must therefore outlive the behaviour;
// these namespace constants last for the whole program.
NewBlock::NewBlock() : BlockChainer(kLevel1) {}
NewBlock_2::NewBlock_2() : BlockChainer(kLevel2) {}
NewBlock_3::NewBlock_3() : BlockChainer(kLevel3) {}
NewBlock_4::NewBlock_4() : BlockChainer(kLevel4) {}
NewBlock_5::NewBlock_5() : BlockChainer(kLevel5) {}
NewBlock_6::NewBlock_6() : BlockChainer(kLevel6) {}

const BlockChainTable& newBlockTable() {
  return kLevel1;
}
const BlockChainTable& newBlock5Table() {
  return kLevel5;
}
const BlockChainTable& newBlock6Table() {
  return kLevel6;
}

// Hands out the same objects the chainers use, not copies. Levels such as 0 or 7 give null, so
// callers must check; a new level needs its own case here besides its table and class.
const BlockChainTable* blockChainTableOfLevel(int level) {
  switch (level) {
    case 1:
      return &kLevel1;
    case 2:
      return &kLevel2;
    case 3:
      return &kLevel3;
    case 4:
      return &kLevel4;
    case 5:
      return &kLevel5;
    case 6:
      return &kLevel6;
    default:
      return nullptr;
  }
}

}  // namespace ms
