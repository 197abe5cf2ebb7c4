#pragma once
// The autopilot's flying: for a runner with a hold-to-fly controller it decides, frame by
// frame, whether to hold or to let go. It reads the walls, the ceiling and the deadly objects
// ahead through the physics layer, then searches the holds and releases of the next second and
// a half (a beam over the runner's height and vertical speed) for the flight that stays
// clearest of everything that kills, and follows its first decision. It replans every few
// frames and at once when the world no longer matches the plan.

#include <cstdint>
#include <vector>

namespace ms {

class Game;
class GameObject;

class FlightPilot {
 public:
  /// True when the runner carries a hold-to-fly controller.
  static bool flies(const GameObject& runner);
  /// Whether to hold the input down in this frame.
  bool hold(Game& game, GameObject& runner);

 private:
  std::vector<bool> plan_;      ///< decisions for the coming frames, the next one first
  std::uint64_t runnerId_ = 0;  ///< the runner the plan was made for
  long lastFrame_ = -1;
};

}  // namespace ms
