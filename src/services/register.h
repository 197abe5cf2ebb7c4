#pragma once
// Registers the game-services behaviours by name.

namespace ms {

class Registry;

/// Adds PlayServicesManager and OpenGoogleLeaderboard.
void registerServicesBehaviours(Registry& r);

}  // namespace ms
