#pragma once
// RunSounds: the sounds of a run's events that the run's rules leave silent: a jump, a key
// picked up, an element picked up, a completed element set. It watches what the rules already
// change (the runner's vertical speed, the run controller's lifetime counters) and plays each
// sound as a one-shot through the level's sound template, so the rules' behaviours carry no
// sound fields of their own.

#include "engine/game.h"

namespace ms {

class RunSounds : public Behaviour {
 public:
  void describe(Fields& f) override;
  /// Each frame: compares the counters of "LevelInterface" (the level's controller, or the
  /// bonus run's keys) and the speed of "timen" with the previous frame and plays a sound for
  /// each kind of event that happened since.
  void onFrame() override;

  TemplateRef soundManager;  ///< the one-shot template (AudioSource and SoundManager)
  ClipName jumpClip;
  ClipName keyClip;
  ClipName elementClip;
  ClipName setClip;
  /// Upward speed (units per second) from which a sudden rise counts as a jump; a landing or
  /// a slow climb does not.
  float jumpSpeed = 5;

  bool _watching = false;  ///< the counters below hold a frame's values
  int _keys = 0;
  int _elements = 0;
  int _sets = 0;
  float _riseSpeed = 0;  ///< the runner's vertical speed at the previous frame
};

}  // namespace ms
