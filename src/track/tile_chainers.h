#pragma once
// Background and floor tiles. The upper and floor rows chain like the track: when the front
// marker "NewLineAll" leaves a piece, the piece clones a successor from a small pool that it
// read from the run controller when it started, places it at the distance and height its row
// gives, and names it after its template. Large backgrounds chain when the background marker
// "NewLineBackground" enters them. Two movers need no cloning: a level-6 background that wraps
// forward past the camera and an element that drifts left.

#include <span>
#include <string_view>
#include <vector>

#include "engine/game.h"
#include "track/block_chainers.h"  // PoolSlot

namespace ms {

/// One row of a tile table. An empty name matches any piece.
struct TileRow {
  std::string_view name;
  float distance = 0;
  float height = 0;
};

/// What makes one tile chainer: its pool (read once at start) and its rows.
struct TilePlan {
  std::span<const PoolSlot> pool;
  std::span<const TileRow> rows;
  /// The row for a piece name, or null.
  const TileRow* rowFor(std::string_view name) const;
};

/// The upper tile rows of levels 1 and 2: a pool of four templates, pieces named after rows.
class UpperTileChainer : public Behaviour {
 public:
  explicit UpperTileChainer(const TilePlan& plan) : plan_(&plan) {}
  void describe(Fields& f) override;
  /// Reads the pool from "LevelInterface"; without it the pool stays empty.
  void onStart() override;
  /// Draws a slot at every exit; clones it when "NewLineAll" leaves a piece of a listed name.
  void onTriggerExit(Collider2D& other) override;

  std::vector<TemplateRef> _newBlockTale;
  ObjectRef _newTaleBG;  ///< the last successor
  int _indexBlock = 0;   ///< the slot drawn at the last exit

 private:
  const TilePlan* plan_;
};

/// Upper row of level 1: "BgTiles_1" … "BgTiles_4", successors at height 6.
class NewBGTales final : public UpperTileChainer {
 public:
  NewBGTales();
};

/// Upper row of level 2: "Block_up_1" … "Block_up_3", successors 5.94 on at height 5.77.
class NewBGTalesLevel2 final : public UpperTileChainer {
 public:
  NewBGTalesLevel2();
};

/// Upper row of level 4: one repeated piece, 20.08 on at height 4.17, whatever its name.
class NewBGTalesLevel4 final : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onTriggerExit(Collider2D& other) override;

  TemplateRef _newBlockTale;
  ObjectRef _newTaleBG;
};

/// Floor row: two templates, 10.5 on at height -9.47, whatever the piece's name.
class NewDno final : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onTriggerExit(Collider2D& other) override;

  std::vector<TemplateRef> _newDno;
  ObjectRef _newFooter;  ///< the last successor
  int _indexFooter = 0;  ///< the slot drawn at the last exit
};

/// A large background: when "NewLineBackground" enters it, clones newBackground 41 to its
/// right at height -1. The clone keeps the name cloning gives it.
class Background final : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onTriggerEnter(Collider2D& other) override;

  TemplateRef newBackground;
  ObjectRef _newBG;
};

/// A level-6 background piece: once it is more than 59.5 behind "Main Camera" it leaps 127
/// forward (pieces 127 wide in all leapfrog into an endless background).
class NewBGLevel6 final : public Behaviour {
 public:
  void describe(Fields&) override {}
  void onFrame() override;
};

/// A background element drifting left at 2 units per second of game time; an object named
/// "DestroyObj" entering it removes it.
class BGElementLeft final : public Behaviour {
 public:
  void describe(Fields&) override {}
  void onFrame() override;
  void onTriggerEnter(Collider2D& other) override;
};

}  // namespace ms
