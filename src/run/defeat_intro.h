#pragma once
// The defeat screen's entrance: when the run's defeat canvas comes up, its contents slide in
// from below, the score counts up from 0 to its value, and a "new best" mark shows once the
// count ends when the run beat the best score the level started with. The labels end exactly
// as the run controller wrote them; the entrance only animates them.

#include <vector>

#include "engine/game.h"

namespace ms {

class DefeatIntro : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onStart() override;
  void onFrame() override;

  ObjectRef canvas;          ///< the defeat canvas; its children slide in together
  Ref<TextLabel> textScore;  ///< counts up to the value the controller wrote
  ObjectRef newBest;         ///< shown at the end of the count when the best is new
  float slideSeconds = 0.35f;
  float slidePixels = 700;
  float countSeconds = 0.6f;
  float countSecondsPerPoint = 0.05f;  ///< small scores count quickly

 private:
  void begin();
  int _bestBefore = 0;  ///< "ScoreBest" when the level started
  bool _shown = false;
  float _t = 0;
  float _countFor = 0;
  int _target = 0;
  std::vector<Vec3> _rest;  ///< the canvas children's places at rest
};

}  // namespace ms
