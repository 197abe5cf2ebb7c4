#pragma once
// Registers the run-control behaviours by name.

namespace ms {

class Registry;

/// Adds LevelInterface, MoveX, the portals and the bonus run's controller and exit.
void registerRunBehaviours(Registry& r);

}  // namespace ms
