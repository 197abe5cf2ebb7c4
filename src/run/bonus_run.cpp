#include "run/bonus_run.h"

#include <array>
#include <string>
#include <string_view>

#include "run/contract_names.h"
#include "run/prefs_keys.h"
#include "run/scene_steps.h"

namespace ms {

namespace {

// The runner objects the death sequence removes.
constexpr std::array<std::string_view, 2> kRunners{names::Runner, names::Runner2};

}  // namespace

// ---- LevelBonusInterface ----

void LevelBonusInterface::describe(Fields& f) {
  f("soundManager", soundManager);
  f("audioOver", audioOver);
  f("textPause", hud.textPause);
  f("bgBlack", hud.bgBlack);
  f("deathParticle", deathParticle);
  f.priv("_deathP", _deathP);
  f("camera", hud.camera);
  f("pause", pause);
  f("scoreText", hud.scoreText);
  f("keysText", hud.keysText);
  f("textScoreAll", textScoreAll);
  f("textScoreBest", textScoreBest);
  f("textScore", textScore);
  f("score", score);
  f("scoreBest", scoreBest);
  f("scoreAll", scoreAll);
  f("keys", keys);
  f.priv("_getKeys", _getKeys);
  f.priv("_timer", hud._timer);
  f("_timerDeath", _timerDeath);  // public, like the level controller's
  f("speedMoveAll", speedMoveAll);
  f.priv("_isSplashTimeText", _isSplashTimeText);
  f.priv("_alphaSplashTime", _alphaSplashTime);
  f.priv("_alphaOff", _alphaOff);
  f.priv("_timeLostWin", _timeLostWin);
  f.priv("_timeLostWinOn", _timeLostWinOn);
}

void LevelBonusInterface::onStart() {
  // The run starts running (the scene sets pause false): a pause pressed in the frame the
  // portal loaded this scene must not leave the clock stopped here.
  game().setTimeScale(1);
  const PreferencesStore& prefs = game().prefs();
  score = prefs.getInt(keys::Score);
  keys = prefs.getInt(keys::Keys);
  uiUpdate();
}

void LevelBonusInterface::onFrame() {
  const float dt = game().time().delta();

  // Back to the level, _timeLostWin after the death.
  if (_timeLostWinOn) {
    _timeLostWin -= dt;
    if (_timeLostWin <= 0) returnToLevel();
  }

  // Score clock.
  hud.tickScore(dt, score);

  // Pause and resume; also while dying (a pause then holds the return back).
  // Coming back from the background pauses a running level.
  const Input& input = game().input();
  const bool pauseAsked =
      input.pressedThisFrame(Key::Escape) || (input.resumedThisFrame() && !pause);
  if (pauseAsked && !returning_) {
    togglePause(game(), hud, pause, /*flagWhileRunning=*/false);
  }
}

void LevelBonusInterface::uiUpdate() {
  hud.show(keys, score);
}

void LevelBonusInterface::creditKey(int points) {
  keys = addSaturating(keys, 1);
  score = addSaturating(score, points);
  uiUpdate();
}

void LevelBonusInterface::lostWin() {
  // A runner already on its way out counts as gone: no second death in the same frame.
  GameObject* runner = game().find(names::Runner);
  if (!runner || runner->removalPending()) return;
  _deathP = cloneNamedAt(game(), deathParticle, runner->position());
  playOneShot(game(), soundManager, audioOver);
  for (std::string_view name : kRunners) {
    if (GameObject* o = game().find(name)) game().destroy(o);
  }

  PreferencesStore& prefs = game().prefs();
  prefs.setInt(keys::Score, score);
  prefs.setInt(keys::Keys, keys);
  _timeLostWinOn = true;
}

void LevelBonusInterface::returnToLevel() {
  game().prefs().setInt(keys::levelname, 1);
  game().loadScene(kReturnScene);
  returning_ = true;
}

// ---- PortalOut ----

void PortalOut::onTriggerExit(Collider2D&) {
  auto* bonus = findBehaviour<LevelBonusInterface>(game(), names::LevelInterface);
  if (!bonus) {
    // A bonus scene without its controller has nothing to carry back; the way out still works.
    game().prefs().setInt(keys::levelname, 1);
    game().loadScene(kReturnScene);
    return;
  }
  PreferencesStore& prefs = game().prefs();
  prefs.setInt(keys::Score, bonus->score);
  prefs.setInt(keys::Keys, bonus->keys);
  bonus->returnToLevel();
}

}  // namespace ms
