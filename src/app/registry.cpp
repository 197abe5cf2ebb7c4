/*
 * Fills one registry with the game's behaviours by handing it to each area's register function in
 * turn, so a new area needs its own call here before its behaviours can be found.
 */
#include "app/registry.h"

#include "app/peer_workload.h"
#include "menus/register.h"
#include "run/register.h"
#include "runner/register.h"
#include "scenery/register.h"
#include "services/register.h"
#include "sound_players/register.h"
#include "track/register.h"

namespace ms {

void registerGameBehaviours(Registry& registry) {
  registerRunBehaviours(registry);
  registerRunnerBehaviours(registry);
  registerTrackBehaviours(registry);
  registerSceneryBehaviours(registry);
  registerServicesBehaviours(registry);
  registerAudioBehaviours(registry);
  registerMenuBehaviours(registry);
  registerPeerWorkload(registry);
}

}  // namespace ms
