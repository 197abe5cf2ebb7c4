#pragma once
// Registers the runner and camera behaviours by name.

namespace ms {

class Registry;

/// Adds PlayerController, CameraFollow2D, FollowCameraX and Paralax.
void registerRunnerBehaviours(Registry& r);

}  // namespace ms
