/*
 * Leads a run into the bonus scene in two stages. A spawn point that starts after the controller's
 * delay clones the portal and clears the controller's flag, so later spawn points place none. The
 * portal then tracks which player objects are inside it; an entry stores the run's values and
 * starts a wait, at the end of which onFrame asks for the scene.
 */
#include "run/portals.h"

#include <algorithm>

#include "run/contract_names.h"
#include "run/level_interface.h"
#include "run/prefs_keys.h"
#include "run/scene_steps.h"
#include "services/gpgs_ids.h"
#include "services/play_services_manager.h"

namespace ms {

// ---- PortalThis ----

void PortalThis::describe(Fields& f) {
  f.priv("_portalThis", _portalThis);
  f.priv("_portalOpen", _portalOpen);
  f.priv("_portOpenTime", _portOpenTime);
  f.priv("_timeToScene", _timeToScene);
}

void PortalThis::onStart() {
  LevelInterface* level = findLevelInterface(game());
  if (!level) return;
  _portalThis = level->openPortal;
  _portOpenTime = level->portalOpenTime;
  _timeToScene = level->timenToScene;
  if (!_timeToScene || !_portOpenTime) return;
  _portalOpen = game().instantiate(_portalThis);
  if (_portalOpen) _portalOpen->setPosition(object().position());
  // The flag is cleared even when no clone came back, so a run makes one attempt.
  level->timenToScene = false;
}

// ---- PortalIn ----

void PortalIn::describe(Fields& f) {
  f.priv("_portalWindow", _portalWindow);
  f.priv("_windowPortalOn", _windowPortalOn);
  f.priv("_portalOpen", _portalOpen);
  f.priv("_timeOpen", _timeOpen);
}

void PortalIn::onStart() {
  if (LevelInterface* level = findLevelInterface(game())) _portalWindow = level->portalWindow;
}

void PortalIn::onFrame() {
  if (!_portalOpen) return;
  _timeOpen -= game().time().delta();
  if (_timeOpen > 0) return;
  // What the run gained since the entry (a second of the clock, a key) goes along too.
  carryRun();
  // Asked again on every frame until the scene changes.
  game().loadScene(kBonusScene);
}

void PortalIn::carryRun() {
  // Without a run controller the stored values stay as they were.
  if (LevelInterface* level = findLevelInterface(game())) {
    PreferencesStore& prefs = game().prefs();
    prefs.setInt(keys::Score, level->score);
    prefs.setInt(keys::Keys, level->keys);
  }
}

void PortalIn::onTriggerEnter(Collider2D& other) {
  GameObject& entering = other.object();
  if (entering.tag() != names::PlayerTag) return;
  auto it = std::find_if(inside_.begin(), inside_.end(),
                         [&](const auto& e) { return e.first == entering.id(); });
  if (it == inside_.end()) it = inside_.insert(inside_.end(), {entering.id(), 0});
  // The old count is tested. A runner with two colliders goes from 0 to 1 and runs the entry
  // steps, then from 1 to 2 and returns.
  if (it->second++ > 0) return;  // another collider of a runner already inside

  carryRun();
  PlayServicesManager::unlock(game(), GPGSIds::achievement_portal);
  createPortalWindow();
  // _timeOpen is not reset, so entering again does not lengthen the wait.
  _portalOpen = true;
}

void PortalIn::onTriggerExit(Collider2D& other) {
  const std::uint64_t id = other.object().id();
  auto it =
      std::find_if(inside_.begin(), inside_.end(), [&](const auto& e) { return e.first == id; });
  // Objects without the player tag were never listed, so their exits end here.
  if (it == inside_.end()) return;
  // Erasing at 0 makes the next contact count as a new entry.
  if (--it->second <= 0) inside_.erase(it);
}

void PortalIn::createPortalWindow() {
  _windowPortalOn = game().instantiate(_portalWindow);
}

}  // namespace ms
