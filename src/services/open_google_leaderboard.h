#pragma once
// Opens the game-services leaderboard screen from a menu button (click, or the delayed call
// "OpenLeaderboard").

#include <string_view>

#include "engine/game.h"

namespace ms {

class OpenGoogleLeaderboard : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onClick() override;
  bool call(std::string_view operation) override;

  /// Asks the client to show its leaderboard screen.
  void OpenLeaderboard();
};

}  // namespace ms
