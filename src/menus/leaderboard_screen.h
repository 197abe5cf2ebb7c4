#pragma once
// The leaderboard screen of the local game-services client. When a leaderboard control asks
// the client to show its screen, this behaviour fills the scene's panel with the best scores
// reported and the twelve achievements, each locked or unlocked, and shows it; Escape or a
// click closes it. The panel (inactive in the scene) holds "Scores/Score_1".. labels and
// "Achievements/Achievement_1".. rows, each with a child "Name" and "State" label.

#include <string_view>

#include "engine/game.h"

namespace ms {

/// One achievement as the screen names it.
struct AchievementTitle {
  std::string_view constant;  ///< the GPGSIds constant's name
  const char* title;
  const char* how;
};

class LeaderboardScreen : public Behaviour {
 public:
  void describe(Fields& f) override;
  void onFrame() override;

  ObjectRef panel;
  Color lockedColor{0.55f, 0.5f, 0.62f, 1};
  Color unlockedColor{1, 0.83f, 0.35f, 1};

 private:
  void fill(LocalServicesClient& client);
  int _openedFrame = -1;
};

}  // namespace ms
