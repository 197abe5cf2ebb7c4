#pragma once
// The autopilot: plays the runner of a level by injecting input only.

namespace ms {

class Game;

class Autopilot {
 public:
  /// Feeds this frame's input (after Input::beginFrame(), before Game::frame()).
  void apply(Game& game);
};

}  // namespace ms
