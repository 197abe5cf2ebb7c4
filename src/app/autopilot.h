#pragma once
// The autopilot: plays the runner of a level by injecting input only. Each frame it reads what
// lies ahead of "timen" through the physics layer (ground, walls, ceilings, deadly objects, jump
// pads, moving hazards and the shots turrets are about to fire), simulates the runner's motion
// with and without a jump, and presses Space (one frame down) at the moment that clears the
// next obstacle with the widest margin. A portal to the bonus level that running on would pass
// under is taken with a jump when one reaches it safely. When the runner is gone (the defeat
// screen) it presses R after a short wait, so it plays run after run. Runners that fly while the
// input is held are flown by FlightPilot instead (hold and release by the flight it plans).

#include <cstdint>

#include "app/autopilot_flight.h"

namespace ms {

class Game;
class GameObject;
class Input;

class Autopilot {
 public:
  /// Feeds this frame's input (after Input::beginFrame(), before Game::frame()).
  void apply(Game& game);

  /// Seconds of unscaled time between the runner's removal and the press of R.
  static constexpr double kRestartDelay = 1.2;

 private:
  void releaseKeys(Input& input);
  void restartWhenGone(Game& game);
  void steer(Game& game, GameObject& runner);

  bool spaceDown_ = false;
  bool rDown_ = false;
  double goneSince_ = -1;       ///< unscaled time the runner was first seen missing, or -1
  long jumpFrame_ = -1;         ///< the frame chosen for the next jump, or -1
  std::uint64_t runnerId_ = 0;  ///< the runner the plan was made for
  FlightPilot flight_;          ///< plays the runners that fly while the input is held
};

}  // namespace ms
