#include "menus/pause_panel.h"

#include <array>
#include <string>

#include "menus/menu_buttons.h"
#include "run/contract_names.h"
#include "run/level_interface.h"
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

LevelInterface* levelController(Game& game) {
  GameObject* o = game.find(names::LevelInterface);
  return o ? o->get<LevelInterface>() : nullptr;
}

}  // namespace

const PauseButtonKind& PauseButton::kind() const {
  const std::string_view name = typeName() ? typeName() : "";
  for (const PauseButtonKind& k : kKinds) {
    if (k.name == name) return k;
  }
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
  LevelInterface* level = levelController(g);
  // The panel shows only while paused; a click in any other state does nothing.
  if (!level || level->pause) return;
  playMenuSound(g, soundManager, audioClick, true);
  switch (kind().action) {
    case PauseAction::Resume:
      togglePause(g, level->hud, level->pause, /*flagWhileRunning=*/true);
      break;
    case PauseAction::Restart:
      // The clock runs again in the reloaded level, as after a restart by R.
      g.setTimeScale(1);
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
