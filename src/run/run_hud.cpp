/*
 * Keeps what the player sees in step with a run: the controllers pass their score and pause flag
 * by reference, and the code here changes them and updates labels, dimmer and time scale.
 */
#include "run/run_hud.h"

#include <string>

#include "run/scene_steps.h"

namespace ms {

namespace {
// Where the dimmer waits, relative to its parent, while it is not needed.
constexpr Vec3 kDimmerAway{0, 2000, 0};
}  // namespace

void setText(const Ref<TextLabel>& label, int value) {
  if (label) label->text = std::to_string(value);
}

void RunHud::show(int keys, int score) const {
  setText(keysText, keys);
  setText(scoreText, score);
}

void RunHud::tickScore(float dt, int& score) {
  _timer -= dt;
  if (_timer > 0) return;
  score = addSaturating(score, 1);
  setText(scoreText, score);
  // Restarts at 1 without carrying the overshoot, so a call adds at most one point: with 0.25
  // left, a dt of 0.5 scores once.
  _timer = 1;
}

void RunHud::showPaused(Game& game, bool paused) const {
  game.setTimeScale(paused ? 0 : 1);
  if (textPause) textPause->setActive(paused);
  if (paused) {
    dim(kPauseDim);
  } else if (bgBlack) {
    bgBlack->setLocalPosition(kDimmerAway);
  }
}

void RunHud::dim(float alpha) const {
  dimOver(bgBlack.get(), camera.get(), alpha);
}

void togglePause(Game& game, RunHud& hud, bool& flag, bool flagWhileRunning) {
  game.log().write(flag ? "true" : "false", "pause toggle, the pause flag before it");
  // Must be read before the flip: flag true with flagWhileRunning true means pausing, and the flag
  // then becomes false.
  const bool pausing = flag == flagWhileRunning;
  flag = !flag;
  hud.showPaused(game, pausing);
}

}  // namespace ms
