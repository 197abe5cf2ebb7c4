#include "audio/run_sounds.h"

#include "platform/components.h"
#include "run/contract_names.h"
#include "run/level_interface.h"
#include "run/scene_steps.h"

namespace ms {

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
  const LevelInterface* level = findLevelInterface(game());
  const bool keyTaken = level && _watching && level->keysMoment > _keys;
  const bool elementTaken = level && _watching && level->countElements > _elements;
  const bool setDone = level && _watching && level->_countComplekts > _sets;
  if (level) {
    _keys = level->keysMoment;
    _elements = level->countElements;
    _sets = level->_countComplekts;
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
