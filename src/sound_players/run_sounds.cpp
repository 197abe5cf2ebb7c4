#include "sound_players/run_sounds.h"

#include "engine/components.h"
#include "run/bonus_run.h"
#include "run/contract_names.h"
#include "run/level_interface.h"
#include "run/scene_steps.h"

namespace ms {

namespace {

/// The lifetime counters the sounds follow: the level controller's, or in the bonus run its
/// keys (it has no elements and no sets).
struct RunCounters {
  bool found = false;
  int keys = 0;
  int elements = 0;
  int sets = 0;
};

RunCounters readCounters(Game& game) {
  if (const LevelInterface* level = findLevelInterface(game)) {
    return {true, level->keysMoment, level->countElements, level->_countComplekts};
  }
  if (const auto* bonus = findBehaviour<LevelBonusInterface>(game, names::LevelInterface)) {
    return {true, bonus->keys, 0, 0};
  }
  return {};
}

}  // namespace

void RunSounds::describe(Fields& f) {
  f("soundManager", soundManager);
  f("jumpClip", jumpClip);
  f("keyClip", keyClip);
  f("elementClip", elementClip);
  f("setClip", setClip);
  f("jumpSpeed", jumpSpeed);
  f.priv("_watching", _watching);
  f.priv("_keys", _keys);
  f.priv("_elements", _elements);
  f.priv("_sets", _sets);
  f.priv("_riseSpeed", _riseSpeed);
}

void RunSounds::onFrame() {
  // The runner's jump: its vertical speed jumps up past jumpSpeed.
  float rise = 0;
  if (GameObject* runner = game().find(names::Runner)) {
    if (const auto* body = runner->get<Rigidbody2D>()) rise = body->velocity().y;
  }
  const bool jumped = _watching && rise >= jumpSpeed && rise - _riseSpeed >= jumpSpeed;
  _riseSpeed = rise;

  // Pickups and sets: the controller's lifetime counters grow by one per event. The first
  // frame only takes their values (the controller loaded them from the store when it started).
  const RunCounters now = readCounters(game());
  const bool watched = now.found && _watching;
  const bool keyTaken = watched && now.keys > _keys;
  const bool elementTaken = watched && now.elements > _elements;
  const bool setDone = watched && now.sets > _sets;
  if (now.found) {
    _keys = now.keys;
    _elements = now.elements;
    _sets = now.sets;
  }
  _watching = true;

  if (setDone) {
    playOneShot(game(), soundManager, setClip);
  } else if (elementTaken) {
    playOneShot(game(), soundManager, elementClip);
  }
  if (keyTaken) playOneShot(game(), soundManager, keyClip);
  if (jumped) playOneShot(game(), soundManager, jumpClip);
}

}  // namespace ms
