/*
 * Drives a level from start to defeat. onStart loads the stored progress, onFrame advances the
 * clocks and reads the pause and restart keys, and runners report pickups and deadly contacts
 * between frames of that loop. A deadly contact and an expired countdown both end in lostWin,
 * which removes the runner and starts a short wait; when it is over, onFrame fills the defeat
 * screen and stores the totals. The template slots are listed from one table, which ties each
 * scene field name to its place in the slot arrays.
 */
#include "run/level_interface.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "run/contract_names.h"
#include "run/prefs_keys.h"
#include "run/scene_steps.h"
#include "services/gpgs_ids.h"
#include "services/play_services_manager.h"

namespace ms {

namespace {

// The label puts "0:" before the seconds, so the countdown is held below a full minute.
constexpr float kCountdownMax = 59;
constexpr float kElementSetBonusSeconds = 30;
constexpr int kElementSetBonusScore = 100;
constexpr float kDefeatDim = 0.86f;
constexpr Color kElementLit{1, 1, 1, 1};
constexpr Color kElementDim{0.22f, 0.22f, 0.22f, 1};

void setActive(const ObjectRef& o, bool active) {
  if (o) o->setActive(active);
}

constexpr int kElementPoints = 20;

// The field names of the element flags and their icons, by index.
constexpr std::array<const char*, kElementCount> kElemFields{"elem1", "elem2", "elem3", "elem4",
                                                             "elem5"};
constexpr std::array<const char*, kElementCount> kElementUIFields{
    "element1UI", "element2UI", "element3UI", "element4UI", "element5UI"};

// The slot families: the field name prefix and the number of slots.
struct FamilyFields {
  SlotFamily family;
  const char* prefix;
  int count;
};
constexpr std::array<FamilyFields, 5> kFamilies{{
    {SlotFamily::BlockA, "blockA_", 18},
    {SlotFamily::BlockB, "blockB_", 9},
    {SlotFamily::Footer, "footer_", 2},
    {SlotFamily::BgTale, "bgTale_", 4},
    {SlotFamily::BgTaleLevel2, "bgTale_lvl_2_", 4},
}};

// The names of every slot field ("blockA_1" ...), made once from the family table.
struct SlotTable {
  // All names are made before the first c_str() is taken. Building both lists in one loop would
  // let the growing vector move its strings and leave earlier name pointers dangling.
  SlotTable() {
    for (const FamilyFields& fam : kFamilies) {
      for (int n = 1; n <= fam.count; ++n) names.push_back(fam.prefix + std::to_string(n));
    }
    std::size_t i = 0;
    for (const FamilyFields& fam : kFamilies) {
      for (int n = 1; n <= fam.count; ++n) slots.push_back({names[i++].c_str(), {fam.family, n}});
    }
  }
  std::vector<std::string> names;
  // Each entry points into a string of names, so names must not change after construction, and a
  // copied table would still point into the original.
  std::vector<NamedSlot> slots;
};

// A stored progress value; anything below 1 reads as 0.
int readAtLeastZero(const PreferencesStore& prefs, const char* key) {
  return std::max(0, prefs.getInt(key));
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the span and the name
// pointers in it stay valid for callers.
std::span<const NamedSlot> templateSlots() {
  static const SlotTable table;
  return table.slots;
}

// ---- LevelInterface ----

std::span<TemplateRef> LevelInterface::family(SlotFamily f) {
  switch (f) {
    case SlotFamily::BlockA:
      return blockA;
    case SlotFamily::BlockB:
      return blockB;
    case SlotFamily::Footer:
      return footer;
    case SlotFamily::BgTale:
      return bgTale;
    case SlotFamily::BgTaleLevel2:
      return bgTaleLevel2;
  }
  return {};
}

// Numbers start at 1, so bgTale_lvl_2_4 is index 3 of bgTaleLevel2. The caller must keep the
// number between 1 and the family's size; it is not checked here.
TemplateRef& LevelInterface::slot(PoolSlot s) {
  return family(s.family)[static_cast<std::size_t>(s.number - 1)];
}

void LevelInterface::describeSlots(Fields& f, SlotFamily fam) {
  for (const NamedSlot& s : templateSlots()) {
    if (s.slot.family == fam) f(s.name, slot(s.slot));
  }
}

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
  for (std::size_t i = 0; i < kElementCount; ++i) f(kElemFields[i], elem[i]);
  for (std::size_t i = 0; i < kElementCount; ++i) f(kElementUIFields[i], elementUI[i]);
  f("pause", pause);
  describeSlots(f, SlotFamily::BlockA);
  describeSlots(f, SlotFamily::BlockB);
  f("scoreText", hud.scoreText);
  f("keysText", hud.keysText);
  f("timerText", timerText);
  f("textScoreAll", textScoreAll);
  f("textScoreBest", textScoreBest);
  f("textScore", textScore);
  describeSlots(f, SlotFamily::Footer);
  describeSlots(f, SlotFamily::BgTale);
  describeSlots(f, SlotFamily::BgTaleLevel2);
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

// The score is not stored: with "levelname" at 0 the next onStart sets it to 0 anyway. The keys
// must be stored, since onStart reads them back.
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
    // A stored score below 1 leaves the field at the value it already has.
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
  // The delay stops falling once it is below 0, so this holds on each frame until PortalThis
  // places a portal and clears timenToScene. Setting the flag again changes nothing.
  if (randomTimeOpenPortalNewTime <= 0 && timenToScene &&
      game().prefs().getInt(keys::levelname) != 1) {
    portalOpenTime = true;
  }

  // Defeat screen, _timeLostWin after the death.
  if (_timeLostWinOn) {
    _timeLostWin -= dt;
    // showDefeatScreen sets _death, which keeps it to one call while _timeLostWin goes on falling.
    // Without that test the score would be added to scoreAll on every frame.
    if (_timeLostWin <= 0 && !_death) showDefeatScreen();
  }

  // This follows the defeat step, so when the countdown runs out here, the wait for the defeat
  // screen begins to fall on the next frame.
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
    // With flagWhileRunning set, pause is true while the level runs and false while it stands
    // still. That is why the restart and the return from the background both ask for pause to be
    // true.
    togglePause(game(), hud, pause, /*flagWhileRunning=*/true);
  }

  // A complete element set: 30 more seconds and 100 points.
  if (std::all_of(elem.begin(), elem.end(), [](bool held) { return held; })) {
    splashText();
    // The sum is not capped here; timerTime does that on the next frame. With 20 s left the
    // countdown becomes 50; with 45 s left it becomes 75 and is then cut to 59.
    _timerDeath += kElementSetBonusSeconds;
    score = addSaturating(score, kElementSetBonusScore);
    // The flags are cleared in the same frame, so one set pays once; elementsUI then dims the
    // icons for the next set.
    elem.fill(false);
    elementsUI();
    _countComplekts = addSaturating(_countComplekts, 1);
    achievements();
  }

  // Splash fade; the splash stays active, fully transparent.
  if (_alphaSplashTime) {
    _alphaOff -= dt;
    // The last step can take _alphaOff below 0, so the label's alpha is held at 0. From 1, the
    // fade lasts one second of game time.
    if (TextLabel* label = splashLabel()) label->color = {1, 1, 1, std::max(0.0f, _alphaOff)};
    if (_alphaOff <= 0) _alphaSplashTime = false;
  }
}

void LevelInterface::uiUpdate() {
  hud.show(keys, score);
}

void LevelInterface::elementsUI() {
  for (std::size_t i = 0; i < kElementCount; ++i) {
    if (Image* icon = elementUI[i].get()) icon->color = elem[i] ? kElementLit : kElementDim;
  }
}

void LevelInterface::saveDatas() {
  PreferencesStore& prefs = game().prefs();
  prefs.setInt(keys::Score, score);
  prefs.setInt(keys::ScoreBest, scoreBest);
  prefs.setInt(keys::ScoreAll, scoreAll);
  prefs.setInt(keys::Keys, keys);
}

// The labels are not redrawn here; uiUpdate does that.
void LevelInterface::creditKey(int points) {
  keys = addSaturating(keys, 1);
  score = addSaturating(score, points);
  keysMoment = addSaturating(keysMoment, 1);
  achievements();
}

// The index is used unchecked and must be 0 to 4. The complete set is not handled here: onFrame
// finds it by testing the flags.
void LevelInterface::creditElement(int index) {
  score = addSaturating(score, kElementPoints);
  elem[static_cast<std::size_t>(index)] = true;
  elementsUI();
  countElements = addSaturating(countElements, 1);
  achievements();
}

// "ScoreBest" and "ScoreAll" are written here without this run's score. showDefeatScreen works
// them out later and stores them again.
void LevelInterface::die() {
  saveDatas();
  lostWin();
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
  // The test uses the count before this death, so the death that reaches the maximum is still
  // counted and stored, and deaths after it ask for the achievement instead.
  if (_countDeath < keys::kMaxCountDeath) {
    ++_countDeath;
    prefs.setInt(keys::CountDeath, _countDeath);
    prefs.save();
  } else {
    PlayServicesManager::unlock(game(), GPGSIds::achievement_master_of_death);
  }
  // The count already includes this death, so the first one reads 1 here.
  if (_countDeath <= 1) PlayServicesManager::unlock(game(), GPGSIds::achievement_the_first_death);

  prefs.setInt(keys::CountElements, countElements);
  prefs.setInt(keys::KeysMoment, keysMoment);
  prefs.setInt(keys::CountComplekts, _countComplekts);

  playDefeatSound();

  _deathP = cloneNamedAt(game(), deathParticle, {_timenX, _timenY, 0});

  // From here onFrame counts _timeLostWin down and ignores requests to pause.
  _timeLostWinOn = true;

  for (std::string_view name : names::kCarriers) {
    // The speed is changed on MoveX and not on the body, because MoveX writes its moveSpeed into
    // the body's velocity on each frame and would undo a direct change. A carrier the scene lacks
    // is skipped.
    if (auto* mover = findBehaviour<MoveX>(game(), name)) mover->moveSpeed = 0;
  }
  // The runner is in this list, so later calls of lostWin find it gone or on its way out and
  // return at the top.
  for (std::string_view name : names::kRemovedAtDeath) {
    if (GameObject* o = game().find(name)) game().destroy(o);
  }
}

// This runs after each key, element and complete set. The open-ended tests ask for their unlock
// again each time once the threshold is passed; the collector test asks only at counts 100 to 102.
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
    // The extra zero keeps two digits: 9.4 s rounds to 9 and shows "0:09", 9.6 s rounds to 10 and
    // shows "0:10".
    if (timerText) timerText->text = (seconds <= 9 ? "0:0" : "0:") + std::to_string(seconds);
    // The label above may show more than the maximum once (after an element set bonus).
    if (_timerDeath >= kCountdownMax) {
      _timerDeath = kCountdownMax;
      return;
    }
  }
  // After the countdown has run out this is reached on every frame; the runner check in lostWin
  // makes the repeated calls harmless.
  if (_timerDeath <= 0) lostWin();
}

// A set completed during a running fade starts it again from full opacity.
void LevelInterface::splashText() {
  _alphaOff = 1;
  setActive(splashTimeUp, true);
  _alphaSplashTime = true;
}

// The totals are updated before their labels are written, and saveDatas comes last so that the
// store receives the new values. With score 40, scoreAll 100 and scoreBest 35, the screen shows
// 140, 40 and 40. A score equal to the best leaves it unchanged.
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
  // Only the horizontal part is replaced; the vertical velocity is passed back as read, so falling
  // or other vertical motion goes on.
  _myRigidbody->setVelocity({moveSpeed, v.y});
}

}  // namespace ms
