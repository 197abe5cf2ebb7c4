#pragma once
// The bridge to the game-services client: signs the player in when it starts and forwards
// achievement unlocks and leaderboard scores. One bridge survives scene loads; a bridge object
// that a scene brings in while one exists removes itself.
//
// Finding the bridge: the surviving bridge tags its object kTag and marks itself as the one;
// Instance(game) looks it up through the game's tag index. The bridge thus lives with its Game
// (no static state), and a second game in the same process has its own.

#include <string>

#include "engine/game.h"

namespace ms {

class PlayServicesManager : public Behaviour {
 public:
  /// The tag the surviving bridge gives its object.
  static constexpr const char* kTag = "GameServices";

  PlayServicesManager() = default;
  /// A copy (a clone of the bridge object) is not the surviving bridge.
  PlayServicesManager(const PlayServicesManager& other) : Behaviour(other) {}
  PlayServicesManager& operator=(const PlayServicesManager&) = delete;

  void describe(Fields& f) override;
  /// Keeps this bridge (tagged, kept across loads) unless another one exists; then removes
  /// its own object and does nothing more.
  void onCreate() override;
  /// Activates the client and signs the player in (the result is ignored).
  void onStart() override;

  /// The surviving bridge of this game, or null when none exists yet.
  static PlayServicesManager* Instance(Game& game);

  /// Reports a full unlock (progress 100) of the achievement; returns at once.
  void OpenAchievement(std::string androidAchievementID);
  /// Posts the score to the score leaderboard; returns at once.
  void UploadLeaderboard(int score);

  /// Unlocks through the surviving bridge; without one, logs
  /// "services: no bridge; dropped <id>" and drops the report.
  static void unlock(Game& game, const std::string& achievementId);
  /// Posts a score through the surviving bridge; without one, logs
  /// "services: no bridge; dropped <leaderboard id> score <score>" and drops it.
  static void postScore(Game& game, int score);

 private:
  bool isInstance_ = false;  // this is the surviving bridge
};

}  // namespace ms
