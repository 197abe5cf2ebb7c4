#pragma once
// The JSON dump of the whole game state that the harness writes at exit.

#include <nlohmann/json.hpp>

#include "engine/game.h"

namespace ms {

/// Scene, time, scenes loaded, log, store, services and every object not yet removed.
nlohmann::json dumpGame(Game& game);

}  // namespace ms
