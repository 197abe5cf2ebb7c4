/*
 * Ties the runner controllers, camera followers and sliding layer to registry names equal to their
 * class names. The shared bases JumpingRunner and FlyingRunner get no entry; only classes built on
 * them do.
 */
#include "runner/register.h"

#include "engine/game.h"
#include "runner/camera_follow.h"
#include "runner/flying_runners.h"
#include "runner/runner_controllers.h"

namespace ms {

void registerRunnerBehaviours(Registry& r) {
  r.add<PlayerController>("PlayerController");
  r.add<PlayerControllerDouble>("PlayerControllerDouble");
  r.add<PlayerControllerBonus>("PlayerControllerBonus");
  r.add<PlayerControllerGravitation>("PlayerControllerGravitation");
  r.add<PlayerControllerGravitation2>("PlayerControllerGravitation2");
  r.add<CameraFollow2D>("CameraFollow2D");
  r.add<FollowCameraX>("FollowCameraX");
  r.add<Paralax>("Paralax");
}

}  // namespace ms
