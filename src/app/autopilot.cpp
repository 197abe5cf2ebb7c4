#include "app/autopilot.h"

#include "platform/game.h"

namespace ms {

void Autopilot::apply(Game&) {}

}  // namespace ms
