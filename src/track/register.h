#pragma once
// Registers the track-generation behaviours by name.

namespace ms {

class Registry;

/// Adds the block chainers, marker lines and clean-up, tile chainers and the level-1 opening.
void registerTrackBehaviours(Registry& r);

}  // namespace ms
