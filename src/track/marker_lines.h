#pragma once
// Marker lines and clean-up. Four invisible lines travel with the runner "timen": the front
// marker "NewLineAll" stays at least 16.14 ahead (chainers build the next piece when it leaves
// one), the background marker "NewLineBackground" at least 10.1 behind, and the end lines
// "EndLineTiles" (36.45 behind) and "EndLineBackground" (56 behind) remove what enters them
// when its tag or name is on their list. A follower only pushes its line one way and never
// changes its y or z; between clamps the line keeps whatever motion the scene gives it.

#include <string_view>

#include "engine/game.h"

namespace ms {

/// Which way a follower pushes its line.
enum class Clamp {
  Ahead,   ///< moves the line when it is less than the offset ahead of the runner
  Behind,  ///< moves the line when it is less than the offset behind (offset negative)
};

/// One follower: the line it is made for, the way it pushes, the distance from the runner.
struct FollowRule {
  std::string_view line;
  Clamp clamp = Clamp::Ahead;
  float offset = 0;
};

/// The follow step shared by the four followers: on each frame tick, read the runner's world
/// x into _timen and, when the line's distance d from it passes the limit strictly (Ahead:
/// d < offset; Behind: d > offset), set the line's world x to _timen + offset. Without a
/// runner it does nothing.
class LineFollower : public Behaviour {
 public:
  explicit LineFollower(const FollowRule& rule) : rule_(&rule) {}
  void describe(Fields& f) override;
  /// Looks up the line's own rigid body and collider (kept for the dump only).
  void onStart() override;
  void onFrame() override;

  const FollowRule& rule() const { return *rule_; }

  float _timen = 0;  ///< the runner's world x at the last frame tick
  Ref<Rigidbody2D> _myRigidbody;
  Ref<Collider2D> _myCollider;

 private:
  const FollowRule* rule_;
};

/// Front marker "NewLineAll": at least 16.14 ahead of the runner.
class NewLineSRPT final : public LineFollower {
 public:
  NewLineSRPT();
};

/// Background marker "NewLineBackground": at least 10.1 behind the runner.
class NewLineBGSRPT final : public LineFollower {
 public:
  NewLineBGSRPT();
};

/// Tile end line "EndLineTiles": at least 36.45 behind the runner.
class EndLineSRPT final : public LineFollower {
 public:
  EndLineSRPT();
};

/// Background end line "EndLineBackground": at least 56 behind the runner.
class EndBGSRPT final : public LineFollower {
 public:
  EndBGSRPT();
};

/// On the tile end line: removes what enters it when it is a track piece, floor piece,
/// pickup or hazard (by tag or name). The removal takes effect at the end of the frame and
/// takes the object's children with it.
/// Whether the tile end line removes this object when one of its colliders enters the line.
bool removedByTileEndLine(const GameObject& o);

class DestroyObjects final : public Behaviour {
 public:
  void describe(Fields&) override {}
  void onTriggerEnter(Collider2D& other) override;
};

/// On the background end line: removes backgrounds (tag "Backgrounds") and the starting
/// block "StartTiles".
class DestroyBackground final : public Behaviour {
 public:
  void describe(Fields&) override {}
  void onTriggerEnter(Collider2D& other) override;
};

/// Removes its own object destroyAfter seconds (game time) after it starts.
class DestroyObject final : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;

  bool disableInEditor = false;  ///< carried, not read
  float destroyAfter = 5;
};

}  // namespace ms
