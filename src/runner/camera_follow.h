#pragma once
// Keeping the view on the runner: the easing camera, an object pinned ahead of the runner, and
// sideways-sliding background layers.

#include "engine/game.h"

namespace ms {

/// Eases its object (the camera) after the first object tagged "Player", found once at start,
/// keeping offset.x ahead of it in the direction it moves and offset.y + 2.5 above it. When the
/// followed object is gone the camera stays where it is.
class CameraFollow2D : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onFrame() override;

  /// Finds the object tagged "Player" and snaps the camera to it (offset.x behind it when
  /// playerFaceLeft, ahead otherwise; offset.y + 2.5 above, the height the easing settles
  /// at), without easing. Without one the camera follows nothing and stays put.
  void FindPlayer(bool playerFaceLeft);

  /// Fraction of the remaining distance covered per second (times the frame time, at most 1).
  float damping = 1.5f;
  /// Look-ahead: x in front of the followed object (its sign is dropped at start), y above.
  Vec2 offset{2, 1};
  /// True while the followed object moves to the left.
  bool faceLeft = false;
  ObjectRef player;
  /// The followed object's x at the last frame, rounded half to even.
  int lastX = 0;

 private:
  float lookAheadX(float x) const { return faceLeft ? x - offset.x : x + offset.x; }
};

/// Keeps its object 6 units ahead of the runner "timen" horizontally (own y and z); does
/// nothing while there is no runner.
class FollowCameraX : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;
};

/// Slides its object sideways at speedMove units per second of game time (background layers).
class Paralax : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;

  float speedMove = 0;
};

}  // namespace ms
