/*
 * Adds each run-control class to the registry under a string equal to its class name; renaming a
 * class leaves that string unchanged.
 */
#include "run/register.h"

#include "engine/game.h"
#include "run/bonus_run.h"
#include "run/defeat_intro.h"
#include "run/level_interface.h"
#include "run/portals.h"

namespace ms {

void registerRunBehaviours(Registry& r) {
  r.add<LevelInterface>("LevelInterface");
  r.add<MoveX>("MoveX");
  r.add<PortalThis>("PortalThis");
  r.add<PortalIn>("PortalIn");
  r.add<LevelBonusInterface>("LevelBonusInterface");
  r.add<PortalOut>("PortalOut");
  r.add<DefeatIntro>("DefeatIntro");
}

}  // namespace ms
