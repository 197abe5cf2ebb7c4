/*
 * One class acts for every row of a constant table, and the name a behaviour is registered under
 * is the only link to its row. That row decides which fields describe() declares and what
 * onClick() does. A click runs in a fixed order: sound, writes to the store, pressed colour, then
 * the scene load, quit or panel move. Hovering only touches the child label and the flag that
 * limits the hover sound to one per stay.
 */
#include "menus/menu_buttons.h"

#include <array>

#include "run/contract_names.h"
#include "run/prefs_keys.h"
#include "run/scene_steps.h"

namespace ms {

namespace {

constexpr Color kHover{0.83f, 0.654f, 0.086f, 1};
constexpr Color kNormal{0.61f, 0.494f, 0.117f, 1};
constexpr Color kPressed{0.67f, 0.384f, 0.121f, 1};
constexpr float kHoverScale = 1.02f;

constexpr Color kNameLit{0.875f, 0.74f, 0.53f, 1};
constexpr Color kNameRest{0.875f, 0.74f, 0.53f, 0.39f};

constexpr Vec3 kPanelAway{5000, 0, 0};
constexpr Vec3 kPanelShown{0, 0, 0};

using A = ButtonAction;
using P = PanelMove;
// Columns left out keep the defaults of MenuButtonKind. Each LoadScene row must name a scene,
// because onClick passes it on unchecked, and names must be unique, because the first match wins.
constexpr std::array<MenuButtonKind, 19> kKinds{{
    // Main menu.
    {"BtnPlay", A::LoadScene, "Levels"},
    {"BtnOptions", A::LoadScene, "Options"},
    {"BtnExit", A::Quit},
    {"BtnLeaderboard", A::NoClick},
    // Level choice.
    {"BtnMainMenuLevels", A::LoadScene, "MainMenu"},
    {"BtnExitLevels", A::Quit},
    {"BtnLeaderboardLevels", A::NoClick},
    // Options.
    {"BtnBackOptions", A::LoadScene, "MainMenu"},
    {"BtnVolume", A::None, nullptr, "uiVolume", P::Open},
    {"BtnBackVolume", A::None, nullptr, "uiVolume", P::Back},
    {"BtnResetData", A::None, nullptr, "uiResetData", P::Open},
    {"BtnBackResetData", A::None, nullptr, "uiResetData", P::Back},
    {"BtnGenerals", A::None, nullptr, "uiGenerals", P::Open},
    {"BtnBackGenerals", A::None, nullptr, "uiGenerals", P::Back},
    {"BackResetData", A::MovePanels},
    {"DeleteAll", A::DeleteProgress, nullptr, "uiResetData", P::None},
    // Defeat screen.
    {"BtnRestart", A::Restart},
    {"BtnBackWin", A::LoadScene, "Levels"},
    {"BtnExitLWin", A::Quit},
}};

}  // namespace

std::span<const MenuButtonKind> menuButtonKinds() {
  return kKinds;
}

const MenuButtonKind& MenuButton::kind() const {
  const std::string_view name = typeName() ? typeName() : "";
  for (const MenuButtonKind& k : kKinds) {
    if (k.name == name) return k;
  }
  // A name outside the table gets this row: the button still lights, sounds and takes the pressed
  // colour, but a click does nothing more. It is static because kind() returns a reference.
  static constexpr MenuButtonKind kUnknown{"", A::None};
  return kUnknown;
}

void MenuButton::describe(Fields& f) {
  const MenuButtonKind& k = kind();
  // No row is declared "uiOptions" twice: the MovePanels row has no panelField, so only one of the
  // two blocks can run for it.
  if (k.action == A::MovePanels) {
    f("uiResetdata", uiResetdata);
    f("uiOptions", uiOptions);
  }
  f("soundManager", soundManager);
  f("audioOver", audioOver);
  f("audioClick", audioClick);
  if (k.panelField) {
    // The one member panel is declared under the name the row gives, so for BtnVolume the scene's
    // "uiVolume" fills it.
    f(k.panelField, panel);
    f("uiOptions", uiOptions);
  }
  f.priv("_hoverSounded", _hoverSounded);
}

void MenuButton::setLabel(Color color, float scale) const {
  GameObject* text = object().child(names::Text);
  if (!text) return;
  if (auto* label = text->get<TextLabel>()) label->color = color;
  // Only the child is scaled, not the button object itself, and it is scaled even when it carries
  // no label.
  text->setLocalScale({scale, scale, scale});
}

GameObject* playMenuSound(Game& game, const TemplateRef& player, const ClipName& clip,
                          bool keepAcrossLoads) {
  GameObject* sound = playOneShot(game, player, clip);
  if (sound && keepAcrossLoads) game.keepAcrossLoads(sound);
  return sound;
}

void MenuButton::onPointerOver() {
  setLabel(kHover, kHoverScale);
  // Once per stay, on a frame the pointer moved: a panel sliding in under a pointer at rest
  // stays silent until the hand moves.
  if (!_hoverSounded && game().pointerMoved()) {
    playOneShot(game(), soundManager, audioOver);
    _hoverSounded = true;
  }
}

void MenuButton::onPointerExit() {
  // Clearing the flag here lets the next stay sound again; without it the button would be heard
  // only on the first visit.
  _hoverSounded = false;
  setLabel(kNormal, 1);
}

void MenuButton::onClick() {
  const MenuButtonKind& k = kind();
  Game& g = game();
  // Leaving before the sound and the colour keeps these labels in their hover look when pressed.
  if (k.action == A::NoClick) return;
  // The press is heard on the next screen too: most presses load one.
  if (!audioClick.name.empty()) playMenuSound(g, soundManager, audioClick, true);
  switch (k.action) {
    case A::DeleteProgress:
      // This case finishes here with its own colouring and never reaches the second switch. The
      // panel it declares isn't moved by this click.
      for (const char* key : keys::kProgressResetOrder) g.prefs().deleteKey(key);
      if (TextLabel* label = childLabel(&object(), {names::Text})) label->color = kPressed;
      return;
    case A::Restart:
      // The value is reset ahead of the reload further down, so the scene that starts again reads
      // 0.
      g.prefs().setInt(keys::levelname, 0);
      break;
    default:
      break;
  }
  if (TextLabel* label = childLabel(&object(), {names::Text})) label->color = kPressed;
  switch (k.action) {
    case A::LoadScene:
      g.loadScene(k.scene);
      break;
    case A::Quit:
      g.quit();
      break;
    case A::MovePanels:
      // The two panels trade places: the reset panel goes to x = 5000 and the options panel to the
      // origin. Each is checked alone, so one missing reference doesn't stop the other.
      if (GameObject* p = uiResetdata.get()) p->setPosition(kPanelAway);
      if (GameObject* p = uiOptions.get()) p->setPosition(kPanelShown);
      break;
    case A::Restart:
      g.loadScene(g.sceneName());
      break;
    default:
      break;
  }
}

void ImageActive::onPointerOver() {
  // The lit and resting colours share the same red, green and blue; only the alpha goes from 0.39
  // to 1.
  if (TextLabel* label = childLabel(&object(), {names::TextName})) label->color = kNameLit;
}

void ImageActive::onPointerExit() {
  if (TextLabel* label = childLabel(&object(), {names::TextName})) label->color = kNameRest;
}

void registerMenuButtons(Registry& r) {
  // Taking the names from the table itself means a new row is registered without a further change
  // here.
  for (const MenuButtonKind& k : kKinds) r.add<MenuButton>(std::string(k.name));
  r.add<ImageActive>("ImageActive");
  r.add<ImageActivity>("ImageActivity");
}

}  // namespace ms
