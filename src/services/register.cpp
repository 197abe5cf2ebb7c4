/*
 * Enters both behaviour types in the caller's registry, each under its own class name as text.
 */
#include "services/register.h"

#include "engine/game.h"
#include "services/open_google_leaderboard.h"
#include "services/play_services_manager.h"

namespace ms {

void registerServicesBehaviours(Registry& r) {
  r.add<PlayServicesManager>("PlayServicesManager");
  r.add<OpenGoogleLeaderboard>("OpenGoogleLeaderboard");
}

}  // namespace ms
