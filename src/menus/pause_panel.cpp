/*
 * A click first finds the run's controller object by name and then asks which of two interfaces it
 * carries, the bonus run's or a level's. Each path checks that the run is paused, plays the press
 * sound and carries out the action of the button's row. The two interfaces use their pause flag in
 * opposite senses, so a check copied from one to the other would be wrong. Leaving a run sets the
 * time scale back to 1 before the next scene loads.
 */
#include "menus/pause_panel.h"

#include <array>
#include <string>

#include "menus/menu_buttons.h"
#include "run/bonus_run.h"
#include "run/contract_names.h"
#include "run/level_interface.h"
#include "run/prefs_keys.h"
#include "run/scene_steps.h"

namespace ms {

namespace {

constexpr std::array<PauseButtonKind, 3> kKinds{{
    {"PauseResume", PauseAction::Resume},
    {"PauseRestart", PauseAction::Restart},
    {"PauseLevelChoice", PauseAction::LevelChoice},
}};

constexpr Color kHover{0.83f, 0.654f, 0.086f, 1};
constexpr Color kNormal{0.61f, 0.494f, 0.117f, 1};
constexpr float kHoverScale = 1.02f;
constexpr const char* kLevelChoice = "Levels";

void setLabel(GameObject& button, Color color, float scale) {
  if (TextLabel* label = childLabel(&button, {names::Text})) label->color = color;
  if (GameObject* text = button.child(names::Text)) text->setLocalScale({scale, scale, scale});
}

GameObject* controllerObject(Game& game) {
  return game.find(names::LevelInterface);
}

/// The bonus run: Resume as Escape does; Level choice leaves with the keys owned stored (the
/// run's score is given up, as on quitting). It has no restart.
void bonusClick(Game& game, LevelBonusInterface& bonus, PauseAction action) {
  switch (action) {
    case PauseAction::Resume:
      // The last argument tells togglePause what the flag holds while the run goes on: false here,
      // true for a level.
      togglePause(game, bonus.hud, bonus.pause, /*flagWhileRunning=*/false);
      break;
    case PauseAction::Restart:
      // A restart button in a bonus run would be heard, since the sound comes before this call,
      // but changes nothing.
      break;
    case PauseAction::LevelChoice:
      // All of this comes before the load: the clock is set running for the next scene, and the
      // keys held in memory are written and saved while the bonus object still exists.
      game.setTimeScale(1);
      game.prefs().setInt(keys::levelname, 0);
      game.prefs().setInt(keys::Keys, bonus.keys);
      game.prefs().save();
      game.loadScene(kLevelChoice);
      break;
  }
}

}  // namespace

const PauseButtonKind& PauseButton::kind() const {
  const std::string_view name = typeName() ? typeName() : "";
  for (const PauseButtonKind& k : kKinds) {
    if (k.name == name) return k;
  }
  // An unknown name acts as Resume, the first row, so the order of the table matters here.
  return kKinds.front();
}

void PauseButton::describe(Fields& f) {
  f("soundManager", soundManager);
  f("audioOver", audioOver);
  f("audioClick", audioClick);
  f.priv("_hoverSounded", _hoverSounded);
}

void PauseButton::onPointerOver() {
  setLabel(object(), kHover, kHoverScale);
  // The label is lit on each call, but the sound also needs a pointer that moved, so a panel
  // appearing under a resting pointer stays silent.
  if (!_hoverSounded && game().pointerMoved()) {
    playOneShot(game(), soundManager, audioOver);
    _hoverSounded = true;
  }
}

void PauseButton::onPointerExit() {
  _hoverSounded = false;
  setLabel(object(), kNormal, 1);
}

void PauseButton::onClick() {
  Game& g = game();
  GameObject* controller = controllerObject(g);
  if (!controller) return;
  // The panel shows only while paused; a click in any other state does nothing.
  if (auto* bonus = controller->get<LevelBonusInterface>()) {
    // In the bonus run a true flag means paused, so false ends the click.
    if (!bonus->pause) return;
    playMenuSound(g, soundManager, audioClick, true);
    bonusClick(g, *bonus, kind().action);
    return;
  }
  LevelInterface* level = controller->get<LevelInterface>();
  // In a level the flag is true while running, so true ends the click, the reverse of the test
  // above.
  if (!level || level->pause) return;
  playMenuSound(g, soundManager, audioClick, true);
  switch (kind().action) {
    case PauseAction::Resume:
      togglePause(g, level->hud, level->pause, /*flagWhileRunning=*/true);
      break;
    case PauseAction::Restart:
      // The clock runs again in the reloaded level, as after a restart by R.
      g.setTimeScale(1);
      // Restart and Level choice both go through leave() and differ only in the scene they name;
      // here it is the active one.
      level->leave(g.sceneName());
      break;
    case PauseAction::LevelChoice:
      g.setTimeScale(1);
      level->leave(kLevelChoice);
      break;
  }
}

void registerPauseButtons(Registry& r) {
  for (const PauseButtonKind& k : kKinds) r.add<PauseButton>(std::string(k.name));
}

}  // namespace ms
