#pragma once
// The main menu: keeps the one menu music object alive across scene loads, writes the audio
// defaults on the very first launch, fades the screen in from a black overlay while the menu
// panel slides down into place, and opens the maker's page for more games.

#include <string>

#include "engine/game.h"

namespace ms {

/// The menu music step shared by the main menu and the level choice: when no object named
/// "musicMenu" exists, clones musicLaunch, names the clone "musicMenu" and keeps it across
/// scene loads. Returns the clone, or null when nothing was made.
GameObject* launchMenuMusic(Game& game, const TemplateRef& musicLaunch);

class MainMenuInterface : public Behaviour {
 public:
  /// The address MoreGames opens when the scene sets none.
  static constexpr const char* kDefaultMoreGamesUrl = "https://mainspring.games/more";

  void describe(Fields& f) override;
  /// First-launch audio defaults, then the menu music.
  void onCreate() override;
  /// The first launch's log line.
  void onStart() override;
  /// Fade, then slide.
  void onFrame() override;
  bool call(std::string_view operation) override;

  /// Opens the maker's developer page (moreGamesUrl) through the platform's open-a-URL.
  void MoreGames();

  TemplateRef musicLaunch;
  ObjectRef _musLaunchOn;
  Ref<Image> imageBlack;
  float _alfaImage = 1;
  ObjectRef moveMenu;
  int _musEd = 0;
  /// The developer page; only an http(s) address is ever opened.
  std::string moreGamesUrl = kDefaultMoreGamesUrl;
};

/// Calls MainMenuInterface.MoreGames() of the scene on click (the main menu's more-games
/// control).
class MoreGamesButton : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onClick() override;
  Ref<MainMenuInterface> mainMenu;
};

}  // namespace ms
