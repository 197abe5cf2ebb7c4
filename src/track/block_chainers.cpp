#include "track/block_chainers.h"

#include "run/contract_names.h"
#include "run/scene_steps.h"

namespace ms {

namespace {

// ---- level 1 ----

using L = LevelInterface;

// Score 1200 or less.
constexpr PoolSlot kLevel1Early[] = {&L::blockA_1, &L::blockA_2, &L::blockA_3,
                                     &L::blockA_4, &L::blockA_5, &L::blockA_6,
                                     &L::blockA_7, &L::blockA_8, &L::blockA_9};
// Above 1200: slots 3, 7 and 8 keep their early blocks, the others turn to B blocks.
constexpr PoolSlot kLevel1Later[] = {&L::blockB_1, &L::blockB_2, &L::blockB_3,
                                     &L::blockA_4, &L::blockB_5, &L::blockB_6,
                                     &L::blockB_7, &L::blockA_8, &L::blockA_9};

constexpr ScoreBand kLevel1Bands[] = {{1200, kLevel1Early}, {INT_MAX, kLevel1Later}};

constexpr BlockDistance kLevel1Distances[] = {
    {"Tile_Light_1", 19.83f},  {"Tile_Light_2", 19.81f},  {"Tile_Light_3", 22.86f},
    {"Tile_Light_4", 22.8f},   {"Tile_Light_5", 8.96f},   {"Tile_Light_6", 7.95f},
    {"Tile_Light_7", 19.83f},  {"Tile_Light_8", 23.0f},   {"Tile_Light_9", 21.0f},
    {"Tile_Medium_1", 19.83f}, {"Tile_Medium_2", 19.83f}, {"Tile_Medium_3", 22.8f},
    {"Tile_Medium_4", 22.85f}, {"Tile_Medium_5", 22.85f}, {"Tile_Medium_6", 18.84f},
    {"Tile_Medium_7", 19.83f}, {"Tile_Medium_8", 20.82f}, {"Tile_Medium_9", 22.0f},
};

constexpr BlockChainTable kLevel1{kLevel1Bands, kLevel1Distances, -4.5f};

}  // namespace

// ---- the table ----

std::optional<float> BlockChainTable::distanceFor(std::string_view name) const {
  for (const BlockDistance& row : distances) {
    if (row.name == name) return row.distance;
  }
  return std::nullopt;
}

const ScoreBand* BlockChainTable::bandFor(int score) const {
  for (const ScoreBand& band : bands) {
    if (score <= band.maxScore) return &band;
  }
  return bands.empty() ? nullptr : &bands.back();
}

// ---- the chaining step ----

void BlockChainer::describe(Fields& f) {
  f.priv("_newBlock", _newBlock);
  f.priv("_newBlockA", _newBlockA);
  f.priv("_indexBlockA", _indexBlockA);
  f.priv("_levelInt", _levelInt);
}

void BlockChainer::onStart() {
  _newBlock.assign(table_->poolSize(), TemplateRef());
}

void BlockChainer::refillPool(LevelInterface& controller) {
  const ScoreBand* band = table_->bandFor(controller.score);
  if (!band) return;
  _newBlock.resize(band->slots.size());
  for (std::size_t i = 0; i < band->slots.size(); ++i) {
    _newBlock[i] = controller.*(band->slots[i]);
  }
}

void BlockChainer::onTriggerExit(Collider2D& other) {
  // The draw comes first and happens at every exit, whoever leaves.
  _indexBlockA = game().random().range(0, static_cast<int>(table_->poolSize()));

  LevelInterface* controller = findLevelInterface(game());
  if (!controller) return;
  refillPool(*controller);

  if (other.object().name() != names::NewLineAll) return;
  const std::optional<float> distance = table_->distanceFor(object().name());
  if (!distance) return;
  if (_indexBlockA < 0 || static_cast<std::size_t>(_indexBlockA) >= _newBlock.size()) return;
  const TemplateRef source = _newBlock[static_cast<std::size_t>(_indexBlockA)];
  GameObject* successor = game().instantiate(source);
  if (!successor) return;  // the scene left this slot empty: the chain ends here

  _newBlockA = successor;
  const float y = table_->height.value_or(successor->position().y);
  successor->setPosition({object().position().x + *distance, y, 0});
  successor->setName(source.name());
}

NewBlock::NewBlock() : BlockChainer(kLevel1) {}

const BlockChainTable& newBlockTable() {
  return kLevel1;
}

}  // namespace ms
