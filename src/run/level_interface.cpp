#include "run/level_interface.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "run/contract_names.h"
#include "run/prefs_keys.h"
#include "run/scene_steps.h"
#include "services/gpgs_ids.h"
#include "services/play_services_manager.h"

namespace ms {

namespace {

constexpr float kCountdownMax = 59;
constexpr float kElementSetBonusSeconds = 30;
constexpr int kElementSetBonusScore = 100;
constexpr float kDefeatDim = 0.86f;
constexpr Color kElementLit{1, 1, 1, 1};
constexpr Color kElementDim{0.22f, 0.22f, 0.22f, 1};

void setActive(const ObjectRef& o, bool active) {
  if (o) o->setActive(active);
}

// A stored progress value; anything below 1 reads as 0.
int readAtLeastZero(const PreferencesStore& prefs, const char* key) {
  return std::max(0, prefs.getInt(key));
}

}  // namespace

// ---- LevelInterface ----

void LevelInterface::describe(Fields& f) {
  f("portalWindow", portalWindow);
  f("randomTimeOpenPortalMin", randomTimeOpenPortalMin);
  f("randomTimeOpenPortalMax", randomTimeOpenPortalMax);
  f("randomTimeOpenPortalNewTime", randomTimeOpenPortalNewTime);
  f("portalOpenTime", portalOpenTime);
  f("openPortal", openPortal);
  f("timenToScene", timenToScene);
  f.priv("_timenX", _timenX);
  f.priv("_timenY", _timenY);
  f("soundManager", soundManager);
  f("audioOver", audioOver);
  f("textPause", hud.textPause);
  f("bgBlack", hud.bgBlack);
  f("deathParticle", deathParticle);
  f("textTimeSplash", textTimeSplash);
  f.priv("_deathP", _deathP);
  f("camera", hud.camera);
  f("elem1", elem1);
  f("elem2", elem2);
  f("elem3", elem3);
  f("elem4", elem4);
  f("elem5", elem5);
  f("element1UI", element1UI);
  f("element2UI", element2UI);
  f("element3UI", element3UI);
  f("element4UI", element4UI);
  f("element5UI", element5UI);
  f("pause", pause);
  f("blockA_1", blockA_1);
  f("blockA_2", blockA_2);
  f("blockA_3", blockA_3);
  f("blockA_4", blockA_4);
  f("blockA_5", blockA_5);
  f("blockA_6", blockA_6);
  f("blockA_7", blockA_7);
  f("blockA_8", blockA_8);
  f("blockA_9", blockA_9);
  f("blockA_10", blockA_10);
  f("blockA_11", blockA_11);
  f("blockA_12", blockA_12);
  f("blockA_13", blockA_13);
  f("blockA_14", blockA_14);
  f("blockA_15", blockA_15);
  f("blockA_16", blockA_16);
  f("blockA_17", blockA_17);
  f("blockA_18", blockA_18);
  f("blockB_1", blockB_1);
  f("blockB_2", blockB_2);
  f("blockB_3", blockB_3);
  f("blockB_4", blockB_4);
  f("blockB_5", blockB_5);
  f("blockB_6", blockB_6);
  f("blockB_7", blockB_7);
  f("blockB_8", blockB_8);
  f("blockB_9", blockB_9);
  f("scoreText", hud.scoreText);
  f("keysText", hud.keysText);
  f("timerText", timerText);
  f("textScoreAll", textScoreAll);
  f("textScoreBest", textScoreBest);
  f("textScore", textScore);
  f("footer_1", footer_1);
  f("footer_2", footer_2);
  f("bgTale_1", bgTale_1);
  f("bgTale_2", bgTale_2);
  f("bgTale_3", bgTale_3);
  f("bgTale_4", bgTale_4);
  f("bgTale_lvl_2_1", bgTale_lvl_2_1);
  f("bgTale_lvl_2_2", bgTale_lvl_2_2);
  f("bgTale_lvl_2_3", bgTale_lvl_2_3);
  f("bgTale_lvl_2_4", bgTale_lvl_2_4);
  f("score", score);
  f("scoreBest", scoreBest);
  f("scoreAll", scoreAll);
  f("keys", keys);
  f.priv("_getKeys", _getKeys);
  f.priv("_timer", hud._timer);
  f("_timerDeath", _timerDeath);  // public: the scene gives the starting countdown
  f("speedMoveAll", speedMoveAll);
  f.priv("_timeLostWin", _timeLostWin);
  f.priv("_timeLostWinOn", _timeLostWinOn);
  f.priv("_death", _death);
  f.priv("_isSplashTimeText", _isSplashTimeText);
  f.priv("_alphaSplashTime", _alphaSplashTime);
  f.priv("_alphaOff", _alphaOff);
  f.priv("_countDeath", _countDeath);
  f("countElements", countElements);
  f("keysMoment", keysMoment);
  f.priv("_countComplekts", _countComplekts);
  f("defeatCanvas", defeatCanvas);
  f("uICanvas", uICanvas);
  f("splashTimeUp", splashTimeUp);
}

void LevelInterface::leave(const std::string& scene) {
  PreferencesStore& prefs = game().prefs();
  prefs.setInt(keys::levelname, 0);
  prefs.setInt(keys::Keys, keys);
  prefs.save();
  game().loadScene(scene);
}

void LevelInterface::onStart() {
  PreferencesStore& prefs = game().prefs();
  _countDeath = prefs.getInt(keys::CountDeath);
  countElements = prefs.getInt(keys::CountElements);
  keysMoment = prefs.getInt(keys::KeysMoment);
  _countComplekts = prefs.getInt(keys::CountComplekts);

  randomTimeOpenPortalNewTime =
      game().random().range(randomTimeOpenPortalMin, randomTimeOpenPortalMax);

  if (GameObject* music = game().find(names::MusicMenu)) game().destroy(music);

  scoreAll = readAtLeastZero(prefs, keys::ScoreAll);
  scoreBest = readAtLeastZero(prefs, keys::ScoreBest);
  keys = readAtLeastZero(prefs, keys::Keys);

  // After the bonus run the score carries over; a fresh run starts from 0.
  if (prefs.getInt(keys::levelname) == 1) {
    if (const int stored = prefs.getInt(keys::Score); stored >= 1) score = stored;
  } else {
    score = 0;
  }

  setActive(defeatCanvas, false);
  uiUpdate();
}

void LevelInterface::onFrame() {
  const float dt = game().time().delta();
  const Input& input = game().input();

  // Portal delay: counts down once, then lets a portal be placed (never in a resumed run).
  if (randomTimeOpenPortalNewTime >= 0) randomTimeOpenPortalNewTime -= dt;
  if (randomTimeOpenPortalNewTime <= 0 && timenToScene &&
      game().prefs().getInt(keys::levelname) != 1) {
    portalOpenTime = true;
  }

  // Defeat screen, _timeLostWin after the death.
  if (_timeLostWinOn) {
    _timeLostWin -= dt;
    if (_timeLostWin <= 0 && !_death) showDefeatScreen();
  }

  timerTime();

  // Score clock.
  hud.tickScore(dt, score);

  // Restart (not while paused).
  const bool restart = input.pressedThisFrame(Key::R) && pause;
  if (restart) leave(game().sceneName());

  // Pause and resume (not once the death sequence has begun). A pause in the frame of a
  // restart would carry the stopped clock into the reloaded level.
  // Coming back from the background pauses a running level.
  const bool pauseAsked =
      input.pressedThisFrame(Key::Escape) || (input.resumedThisFrame() && pause);
  if (pauseAsked && !_timeLostWinOn && !restart) {
    togglePause(game(), hud, pause, /*flagWhileRunning=*/true);
  }

  // A complete element set: 30 more seconds and 100 points.
  if (elem1 && elem2 && elem3 && elem4 && elem5) {
    splashText();
    _timerDeath += kElementSetBonusSeconds;
    score = addSaturating(score, kElementSetBonusScore);
    elem1 = elem2 = elem3 = elem4 = elem5 = false;
    elementsUI();
    _countComplekts = addSaturating(_countComplekts, 1);
    achievements();
  }

  // Splash fade; the splash stays active, fully transparent.
  if (_alphaSplashTime) {
    _alphaOff -= dt;
    if (TextLabel* label = splashLabel()) label->color = {1, 1, 1, std::max(0.0f, _alphaOff)};
    if (_alphaOff <= 0) _alphaSplashTime = false;
  }
}

void LevelInterface::uiUpdate() {
  hud.show(keys, score);
}

void LevelInterface::elementsUI() {
  const std::array<std::pair<bool, Image*>, 5> icons{{{elem1, element1UI.get()},
                                                      {elem2, element2UI.get()},
                                                      {elem3, element3UI.get()},
                                                      {elem4, element4UI.get()},
                                                      {elem5, element5UI.get()}}};
  for (const auto& [lit, icon] : icons) {
    if (icon) icon->color = lit ? kElementLit : kElementDim;
  }
}

void LevelInterface::saveDatas() {
  PreferencesStore& prefs = game().prefs();
  prefs.setInt(keys::Score, score);
  prefs.setInt(keys::ScoreBest, scoreBest);
  prefs.setInt(keys::ScoreAll, scoreAll);
  prefs.setInt(keys::Keys, keys);
}

void LevelInterface::lostWin() {
  // A runner already on its way out counts as gone: no second death in the same frame.
  GameObject* runner = game().find(names::Runner);
  if (!runner || runner->removalPending()) return;
  const Vec3 at = runner->position();
  _timenX = at.x;
  _timenY = at.y;
  // The place of death stays in the log: a restart resets the fields above with the level.
  char place[80];
  std::snprintf(place, sizeof place, "level: the runner died at x %.2f, y %.2f", at.x, at.y);
  game().log().write(place);

  PreferencesStore& prefs = game().prefs();
  if (_countDeath < keys::kMaxCountDeath) {
    ++_countDeath;
    prefs.setInt(keys::CountDeath, _countDeath);
    prefs.save();
  } else {
    PlayServicesManager::unlock(game(), GPGSIds::achievement_master_of_death);
  }
  if (_countDeath <= 1) PlayServicesManager::unlock(game(), GPGSIds::achievement_the_first_death);

  prefs.setInt(keys::CountElements, countElements);
  prefs.setInt(keys::KeysMoment, keysMoment);
  prefs.setInt(keys::CountComplekts, _countComplekts);

  playDefeatSound();

  _deathP = cloneNamedAt(game(), deathParticle, {_timenX, _timenY, 0});

  _timeLostWinOn = true;

  for (std::string_view name : names::kCarriers) {
    if (auto* mover = findBehaviour<MoveX>(game(), name)) mover->moveSpeed = 0;
  }
  for (std::string_view name : names::kRemovedAtDeath) {
    if (GameObject* o = game().find(name)) game().destroy(o);
  }
}

void LevelInterface::achievements() {
  if (countElements > 9) PlayServicesManager::unlock(game(), GPGSIds::achievement_watchmaker);
  if (countElements >= 100 && countElements <= 102) {
    PlayServicesManager::unlock(game(), GPGSIds::achievement_collector);
  }
  if (keysMoment >= 1000) PlayServicesManager::unlock(game(), GPGSIds::achievement_key_moment);
  if (_countComplekts >= 100) {
    PlayServicesManager::unlock(game(), GPGSIds::achievement_the_keeper_of_time);
  }
}

void LevelInterface::timerTime() {
  if (_timerDeath >= 0) {
    _timerDeath -= game().time().delta();
    // A frame longer than the time left would show a negative second; the label stops at 0.
    const int seconds = std::max(0, roundHalfEven(_timerDeath));
    if (timerText) timerText->text = (seconds <= 9 ? "0:0" : "0:") + std::to_string(seconds);
    // The label above may show more than the maximum once (after an element set bonus).
    if (_timerDeath >= kCountdownMax) {
      _timerDeath = kCountdownMax;
      return;
    }
  }
  if (_timerDeath <= 0) lostWin();
}

void LevelInterface::splashText() {
  _alphaOff = 1;
  setActive(splashTimeUp, true);
  _alphaSplashTime = true;
}

void LevelInterface::showDefeatScreen() {
  setActive(uICanvas, false);
  setActive(defeatCanvas, true);
  hud.dim(kDefeatDim);

  scoreAll = addSaturating(scoreAll, score);
  setText(textScoreAll, scoreAll);
  if (score > scoreBest) scoreBest = score;
  setText(textScoreBest, scoreBest);
  PlayServicesManager::postScore(game(), score);
  setText(textScore, score);
  _death = true;
  saveDatas();
}

void LevelInterface::playDefeatSound() {
  playOneShot(game(), soundManager, audioOver);
}

TextLabel* LevelInterface::splashLabel() const {
  return childLabel(splashTimeUp.get(), {names::Canvas, names::Text});
}

// ---- MoveX ----

void MoveX::describe(Fields& f) {
  f("moveSpeed", moveSpeed);
  f.priv("_myRigidbody", _myRigidbody);
  f.priv("_myCollider", _myCollider);
}

void MoveX::onStart() {
  _myRigidbody.bind(&object());
  _myCollider.bind(&object());
}

void MoveX::onFrame() {
  if (!_myRigidbody) return;
  const Vec2 v = _myRigidbody->velocity();
  _myRigidbody->setVelocity({moveSpeed, v.y});
}

}  // namespace ms
