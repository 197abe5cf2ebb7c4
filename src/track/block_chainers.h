#pragma once
// Block chaining: the track is a chain of block clones. When the front marker "NewLineAll"
// leaves a block's trigger, the block clones a successor drawn from the run controller's pool
// (chosen by the score), places it to its right at the distance its own name gives, and names
// the clone after its template so that the clone finds its own distance in turn.
//
// Every level's chainer runs the same step; what differs is a constant BlockChainTable (pools
// per score band, distances by block name, successor height) kept next to the step.

#include <climits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/game.h"
#include "run/level_interface.h"

namespace ms {

/// The pool used while the score is at most maxScore.
struct ScoreBand {
  int maxScore = INT_MAX;
  std::span<const PoolSlot> slots;
};

/// The x distance from a block of this name to its successor (in effect the block's length).
struct BlockDistance {
  std::string_view name;
  float distance = 0;
};

/// What makes one level's chainer.
struct BlockChainTable {
  /// Bands by rising maxScore; the first band that holds the score fills the pool. Every band
  /// has the same number of slots, and the draw covers exactly those slots.
  std::span<const ScoreBand> bands;
  std::span<const BlockDistance> distances;
  /// The successor's world y; empty keeps the height the clone has from its template.
  std::optional<float> height;

  std::size_t poolSize() const { return bands.empty() ? 0 : bands.front().slots.size(); }
  /// The distance for a block name, or empty when the name is not in the table.
  std::optional<float> distanceFor(std::string_view name) const;
  /// The band for a score (the last band when the score is above every maxScore).
  const ScoreBand* bandFor(int score) const;
};

/// The chaining step shared by every level's block chainer. Use a level's class below; this
/// base holds the fields they all share, in their declaration order.
class BlockChainer : public Behaviour {
 public:
  explicit BlockChainer(const BlockChainTable& table) : table_(&table) {}
  void describe(Fields& f) override;
  /// Makes the pool: one empty slot per pool entry.
  void onStart() override;
  /// Draws a slot and refills the pool from the run controller at every exit; clones the
  /// drawn template only when the leaving object is "NewLineAll" and this block's name is in
  /// the distance table. Without a controller or with an empty slot nothing is created.
  void onTriggerExit(Collider2D& other) override;

  const BlockChainTable& table() const { return *table_; }

  std::vector<TemplateRef> _newBlock;  ///< the pool, refilled at every exit
  ObjectRef _newBlockA;                ///< the last successor this block created
  int _indexBlockA = 0;                ///< the slot drawn at the last exit
  Ref<LevelInterface> _levelInt;       ///< declared, never set: the controller is found by name

 private:
  /// Fills the pool from the controller's fields for its current score.
  void refillPool(LevelInterface& controller);

  const BlockChainTable* table_;
};

/// Level 1: two pools split at score 1200, "Tile_Light_*" and "Tile_Medium_*" blocks, y -4.5.
class NewBlock final : public BlockChainer {
 public:
  NewBlock();
};

/// Level 2: two pools split at score 1500, "StartTiles" and "Tile_L2_*" blocks, y -4.51.
class NewBlock_2 final : public BlockChainer {
 public:
  NewBlock_2();
};

/// Level 3: three pools (up to 500, to 1500, above), "StartTiles" and "Tile_L3_*", y -4.51.
class NewBlock_3 final : public BlockChainer {
 public:
  NewBlock_3();
};

/// Level 4: one pool of 18, "StartTiles" and "Tile_L4_*" blocks, y -4.48.
class NewBlock_4 final : public BlockChainer {
 public:
  NewBlock_4();
};

/// Level 5: one pool of ten, "kamen_*" blocks, every successor at y 1.
class NewBlock_5 final : public BlockChainer {
 public:
  NewBlock_5();
};

/// Level 6: one pool of ten, "Kucha_*" blocks 25 apart, each successor at its template's height.
class NewBlock_6 final : public BlockChainer {
 public:
  NewBlock_6();
};

/// The level tables (exposed for tests and content checks).
const BlockChainTable& newBlockTable();
const BlockChainTable& newBlock5Table();
const BlockChainTable& newBlock6Table();
/// The table of a level's chainer (1 to 6), or null for another level.
const BlockChainTable* blockChainTableOfLevel(int level);

}  // namespace ms
