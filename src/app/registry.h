#pragma once
// The table that registers every behaviour of the game by name.

namespace ms {

class Registry;

/// Registers every game behaviour (the engine registers its own components).
void registerGameBehaviours(Registry& registry);

}  // namespace ms
