#include "run/register.h"

#include "platform/game.h"
#include "run/level_interface.h"

namespace ms {

void registerRunBehaviours(Registry& r) {
  r.add<LevelInterface>("LevelInterface");
  r.add<MoveX>("MoveX");
}

}  // namespace ms
