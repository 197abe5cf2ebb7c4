#pragma once
// Menu buttons: every clickable label of the main menu, the level choice, the options and the
// defeat screen. One implementation serves the nineteen members; each is registered under its
// own name and finds its click action and its extra fields in the member table by that name.
//
// Pointer over: the child "Text" takes the hover colour and grows by 2 %; the hover sound
// plays when the pointer enters (not again on every tick while it rests there, which would
// restart the clip sixty times a second). Pointer exit: normal colour, normal size. Click:
// pressed colour, then the member's action.
//
// ImageActive and ImageActivity are the two lighter members: the first only changes the alpha
// of its child "TextName", the second does nothing.

#include <span>
#include <string_view>

#include "engine/game.h"

namespace ms {

/// What a member's click does after (or, for the store writers, around) the pressed colour.
enum class ButtonAction {
  NoClick,         ///< no click handling at all (the leaderboard labels)
  None,            ///< only the pressed colour
  LoadScene,       ///< load the member's scene
  Quit,            ///< quit the application
  MovePanels,      ///< reset-data panel away, options panel to the origin
  DeleteProgress,  ///< delete the saved progress, then the pressed colour
  Restart,         ///< "levelname" = 0, pressed colour, reload the active scene
};

/// How the options screen's panel switching (OptionsPanelSwitch) reads a member's panel refs.
enum class PanelMove { None, Open, Back };

/// One member of the family.
struct MenuButtonKind {
  std::string_view name;
  ButtonAction action = ButtonAction::None;
  const char* scene = nullptr;  ///< for LoadScene
  /// The member's declared sub-panel reference ("uiVolume", ...; null: none). A member with
  /// one also declares "uiOptions".
  const char* panelField = nullptr;
  PanelMove move = PanelMove::None;
};

/// The member table, in the order the screens list them.
std::span<const MenuButtonKind> menuButtonKinds();

class MenuButton : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onPointerOver() override;
  void onPointerExit() override;
  void onClick() override;

  /// The member's row of the table (found by the name the behaviour is registered under).
  const MenuButtonKind& kind() const;

  // BackResetData declares these two first.
  ObjectRef uiResetdata;
  ObjectRef uiOptions;
  TemplateRef soundManager;
  ClipName audioOver;
  /// Played when the button is pressed (kept across the scene load the press may start).
  ClipName audioClick;
  /// The declared sub-panel (uiVolume, uiResetData or uiGenerals, as the member names it).
  ObjectRef panel;

 private:
  void setLabel(Color color, float scale) const;
  bool _hoverSounded = false;  // the hover sound played for this stay; cleared on exit
};

class ImageActive : public Behaviour {
 public:
  void describe(Fields& /*f*/) override {}
  void onPointerOver() override;
  void onPointerExit() override;
};

class ImageActivity : public Behaviour {
 public:
  void describe(Fields& /*f*/) override {}
};

/// Plays a clip once on a clone of a sound-player template, removed half a second later; kept
/// across a scene load when asked (the sound of a press that loads a scene). Null without a
/// template.
GameObject* playMenuSound(Game& game, const TemplateRef& player, const ClipName& clip,
                          bool keepAcrossLoads = false);

/// Registers MenuButton under every member's name, and the two lighter members.
void registerMenuButtons(Registry& r);

}  // namespace ms
