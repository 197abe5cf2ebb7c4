/*
 * Ties each scenery behaviour class to a text name in the registry it is given. The names equal
 * the class names, so renaming a class does not change its registered name unless the string is
 * edited too.
 */
#include "scenery/register.h"

#include "engine/game.h"
#include "scenery/ambient.h"
#include "scenery/collectibles.h"
#include "scenery/hazards.h"

namespace ms {

void registerSceneryBehaviours(Registry& r) {
  r.add<Element>("Element");
  r.add<EffectScore>("EffectScore");
  r.add<EffectUp>("EffectUp");
  r.add<Turell_1>("Turell_1");
  r.add<Turell_2>("Turell_2");
  r.add<StarImpulse>("StarImpulse");
  r.add<StrelaImpulse>("StrelaImpulse");
  r.add<CopImpulse>("CopImpulse");
  r.add<StarMove>("StarMove");
  r.add<CaruselMove>("CaruselMove");
  r.add<FallingBlock>("FallingBlock");
  r.add<Tramplin>("Tramplin");
  // Ambient spawners and movers.
  r.add<NewFishSpawn>("NewFishSpawn");
  r.add<NewCloudSpawn>("NewCloudSpawn");
  r.add<BGStanok_1>("BGStanok_1");
  r.add<FishMove>("FishMove");
  r.add<MeduzaMove>("MeduzaMove");
  r.add<ZvezdyMove>("ZvezdyMove");
  // Only the two derived names are registered; the shared base Rotator has no entry.
  r.add<RotateMul>("RotateMul");
  r.add<RotateOptions>("RotateOptions");
}

}  // namespace ms
