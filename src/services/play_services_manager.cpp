/*
 * One bridge object carries achievement and score reports to the services client. The first to be
 * created claims the role, tags itself and survives level loads; later ones remove themselves. The
 * static helpers look that bridge up through its tag and log the report as dropped when there is
 * none.
 */
#include "services/play_services_manager.h"

#include <cstdint>
#include <utility>

#include "services/gpgs_ids.h"

namespace ms {

namespace {
// Reports are fire-and-forget: the game never depends on whether one arrived.
void ignoreResult(bool /*success*/) {}
}  // namespace

void PlayServicesManager::describe(Fields& /*f*/) {}

void PlayServicesManager::onCreate() {
  // Cleared before the lookup so that this object cannot find itself as the existing bridge.
  isInstance_ = false;
  PlayServicesManager* existing = Instance(game());
  if (existing && existing != this) {
    game().destroy(&object());
    return;
  }
  isInstance_ = true;
  object().setTag(kTag);
  game().keepAcrossLoads(&object());
}

void PlayServicesManager::onStart() {
  // A duplicate waiting for removal must not activate the client or sign in a second time.
  if (!isInstance_) return;
  GameServicesClient& client = game().services();
  client.activate();
  client.signIn(ignoreResult);
}

PlayServicesManager* PlayServicesManager::Instance(Game& game) {
  for (GameObject* o : game.findAllWithTag(kTag)) {
    // An object due for removal can still be listed under the tag, so it is passed over.
    if (o->removalPending()) continue;
    for (const auto& c : o->components()) {
      auto* bridge = dynamic_cast<PlayServicesManager*>(c.get());
      if (bridge && bridge->isInstance_ && !bridge->removed()) return bridge;
    }
  }
  return nullptr;
}

void PlayServicesManager::OpenAchievement(std::string androidAchievementID) {
  // Progress is a percentage, so 100 unlocks the achievement in one report.
  game().services().reportProgress(androidAchievementID, 100.0, ignoreResult);
}

void PlayServicesManager::UploadLeaderboard(int score) {
  game().services().reportScore(static_cast<std::int64_t>(score), GPGSIds::leaderboard_score,
                                ignoreResult);
}

void PlayServicesManager::unlock(Game& game, const std::string& achievementId) {
  if (PlayServicesManager* bridge = Instance(game)) {
    bridge->OpenAchievement(achievementId);
  } else {
    game.log().write("services: no bridge; dropped " + achievementId);
  }
}

void PlayServicesManager::postScore(Game& game, int score) {
  if (PlayServicesManager* bridge = Instance(game)) {
    bridge->UploadLeaderboard(score);
  } else {
    game.log().write(std::string("services: no bridge; dropped ") + GPGSIds::leaderboard_score +
                     " score " + std::to_string(score));
  }
}

}  // namespace ms
