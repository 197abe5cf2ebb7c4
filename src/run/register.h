#pragma once
// Registers the run-control behaviours by name.

namespace ms {

class Registry;

/// Adds LevelInterface and MoveX.
void registerRunBehaviours(Registry& r);

}  // namespace ms
