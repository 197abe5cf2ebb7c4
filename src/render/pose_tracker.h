#pragma once
// The poses of Animators: each frame the first pose of the controller whose conditions hold
// (sprite_library.h) is chosen from the Animator's parameters, and a looping pose's clock runs
// at its fps, scaled by its speed parameter. A new pose starts its cycle from the first frame.

#include <memory>
#include <unordered_map>

#include "engine/game.h"
#include "render/sprite_library.h"

namespace ms {

class PoseTracker {
 public:
  explicit PoseTracker(const SpriteLibrary& library) : library_(library) {}

  /// The sprite of the animator's pose this frame (advancing its clock by dt once per game
  /// frame), or null when no pose holds. The parameter "vy" falls back to the vertical
  /// velocity of the nearest body of the object.
  const SpriteDef* sprite(const Game& game, const GameObject& o, const Animator& anim,
                          const ControllerDef& controller, float dt);
  /// Forgets the animators that no longer exist.
  void dropRemoved();

 private:
  struct State {
    std::weak_ptr<Component> owner;
    int pose = -1;
    double clock = 0;
    long seenFrame = -1;
  };
  const SpriteLibrary& library_;
  std::unordered_map<const Component*, State> states_;
};

}  // namespace ms
