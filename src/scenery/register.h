#pragma once
// Registers the pickup and hazard behaviours by name.

namespace ms {

class Registry;

/// Adds Element, EffectScore, EffectUp, Turell_1, Turell_2, StarImpulse, StrelaImpulse,
/// CopImpulse, StarMove, CaruselMove, FallingBlock and Tramplin.
void registerSceneryBehaviours(Registry& r);

}  // namespace ms
