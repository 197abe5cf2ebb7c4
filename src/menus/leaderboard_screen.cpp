/*
 * Polls the services client each frame and opens or closes a panel to follow its
 * leaderboardShown() flag. The labels are written once, just before the panel is shown, so a
 * report made while it is open appears at the next opening. Closing clears the client's flag and
 * hides the panel together.
 */
#include "menus/leaderboard_screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "run/scene_steps.h"
#include "services/gpgs_ids.h"

namespace ms {

namespace {

// The order is tied to the scene: entry i fills the row named "Achievement_" followed by i + 1.
constexpr std::array<AchievementTitle, 12> kTitles{{
    {"achievement_the_first_death", "The First Death", "Lose a run"},
    {"achievement_master_of_death", "Master of Death", "Lose more than a hundred runs"},
    {"achievement_watchmaker", "Watchmaker", "Collect 10 elements"},
    {"achievement_collector", "Collector", "Reach 100 elements"},
    {"achievement_the_keeper_of_time", "Keeper of Time", "Complete 100 element sets"},
    {"achievement_key_moment", "Key Moment", "Collect 1000 keys"},
    {"achievement_portal", "Portal", "Enter a bonus portal"},
    {"achievement_the_world_of_watches", "The World of Watches", "Open level 2"},
    {"achievement_city_of_mechanisms", "City of Mechanisms", "Open level 3"},
    {"achievement_to_factory", "To the Factory", "Open level 4"},
    {"achievement_the_bottomless_ocean", "The Bottomless Ocean", "Open level 5"},
    {"achievement_dump_mechanisms", "Dump of Mechanisms", "Open level 6"},
}};
constexpr int kScoreRows = 5;

// A name not in the table gives an empty string rather than null, because the result is compared
// with std::string, which must not be given a null pointer.
const char* idOf(std::string_view constant) {
  for (const GPGSIdEntry& e : kGPGSIdTable) {
    if (constant == e.name) return e.value;
  }
  return "";
}

}  // namespace

void LeaderboardScreen::describe(Fields& f) {
  f("panel", panel);
  f("lockedColor", lockedColor);
  f("unlockedColor", unlockedColor);
  f.priv("_openedFrame", _openedFrame);
}

void LeaderboardScreen::fill(LocalServicesClient& client) {
  GameObject* root = panel.get();
  const std::vector<std::int64_t> best = client.bestScores();
  // With two scores stored, rows 1 and 2 show them and rows 3 to 5 show a dash. A label the panel
  // lacks is skipped.
  for (int i = 0; i < kScoreRows; ++i) {
    const std::string row = "Score_" + std::to_string(i + 1);
    if (TextLabel* l = childLabel(root, {"Scores", row})) {
      l->text = static_cast<std::size_t>(i) < best.size()
                    ? std::to_string(i + 1) + ".   " + std::to_string(best[i])
                    : std::to_string(i + 1) + ".   -";
    }
  }
  const std::vector<std::string> unlocked = client.unlockedAchievements();
  for (std::size_t i = 0; i < kTitles.size(); ++i) {
    const std::string row = "Achievement_" + std::to_string(i + 1);
    const bool open =
        std::find(unlocked.begin(), unlocked.end(), idOf(kTitles[i].constant)) != unlocked.end();
    if (TextLabel* l = childLabel(root, {"Achievements", row, "Name"})) {
      l->text = kTitles[i].title;
      l->color = open ? unlockedColor : lockedColor;
    }
    if (TextLabel* l = childLabel(root, {"Achievements", row, "State"})) {
      l->text = open ? "unlocked" : std::string("locked: ") + kTitles[i].how;
      l->color = open ? unlockedColor : lockedColor;
    }
  }
}

void LeaderboardScreen::onFrame() {
  LocalServicesClient* client = game().localServices();
  GameObject* root = panel.get();
  if (!client || !root) return;
  const int frame = static_cast<int>(game().time().frame());
  if (client->leaderboardShown() && !root->activeSelf()) {
    fill(*client);
    root->setActive(true);
    _openedFrame = frame;
    return;
  }
  // The press that opened the screen may still count as pressed in that frame, so closing waits
  // for a later frame number.
  if (!root->activeSelf() || frame <= _openedFrame) return;
  const Input& in = game().input();
  if (in.pressedThisFrame(Key::Escape) || in.pressedThisFrame(Key::Mouse0) ||
      !client->leaderboardShown()) {
    // Both must change together: with the flag left set and the panel inactive, the next frame
    // would open the screen again.
    client->hideLeaderboard();
    root->setActive(false);
  }
}

}  // namespace ms
