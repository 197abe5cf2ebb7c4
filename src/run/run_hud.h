#pragma once
// The head-up display both run controllers hold: the score and key labels, the score clock (a
// point a second), the pause label and the dimmer over the camera's view. The controllers list
// its fields in their own describe lists, under the names the scene files give them.

#include "engine/game.h"

namespace ms {

/// Writes `value` into the label, when there is one.
void setText(const Ref<TextLabel>& label, int value);

struct RunHud {
  /// The dimmer's opacity while the run is paused.
  static constexpr float kPauseDim = 0.2f;

  ObjectRef textPause;  ///< the pause label: active while paused, inactive otherwise
  ObjectRef bgBlack;    ///< the dimmer, with the image on its child "Image"
  ObjectRef camera;     ///< where the dimmer goes when it dims
  Ref<TextLabel> scoreText;
  Ref<TextLabel> keysText;
  float _timer = 1;  ///< the score clock: seconds to the next point

  /// Shows the key count and the score.
  void show(int keys, int score) const;
  /// The score clock's step: one point a second, shown when it is added.
  void tickScore(float dt, int& score);
  /// Paused: the game's clock stops, the pause label shows and the dimmer dims the view.
  /// Running: the clock runs, the label hides and the dimmer goes back out of sight.
  void showPaused(Game& game, bool paused) const;
  /// Puts the dimmer over the camera's view at this opacity.
  void dim(float alpha) const;
};

/// The pause toggle of both run controllers. `flag` is the controller's "pause" field and
/// `flagWhileRunning` the value it holds while the run goes on: the level's is true while
/// running (its scene files start it true), the bonus run's true while paused. The flag's value
/// before the toggle goes to the log, then the flag flips and the display follows.
void togglePause(Game& game, RunHud& hud, bool& flag, bool flagWhileRunning);

}  // namespace ms
