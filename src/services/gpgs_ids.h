#pragma once
// The identifiers of the game's achievements and of its score leaderboard on the game-services
// account. Callers pass these constants, never literal text of their own.

#include <array>

namespace ms {

/// Identifiers issued for the game's services account (18 characters each).
struct GPGSIds {
  static constexpr const char* achievement_dump_mechanisms = "CgkIbXNwcmluZ2EQAQ";
  static constexpr const char* achievement_the_world_of_watches = "CgkIbXNwcmluZ2EQAg";
  static constexpr const char* achievement_watchmaker = "CgkIbXNwcmluZ2EQAw";
  static constexpr const char* achievement_master_of_death = "CgkIbXNwcmluZ2EQBA";
  static constexpr const char* achievement_to_factory = "CgkIbXNwcmluZ2EQBQ";
  static constexpr const char* achievement_portal = "CgkIbXNwcmluZ2EQBg";
  static constexpr const char* achievement_collector = "CgkIbXNwcmluZ2EQBw";
  static constexpr const char* achievement_the_keeper_of_time = "CgkIbXNwcmluZ2EQCA";
  static constexpr const char* leaderboard_score = "CgkIbXNwcmluZ2EQCQ";
  static constexpr const char* achievement_key_moment = "CgkIbXNwcmluZ2EQCg";
  static constexpr const char* achievement_city_of_mechanisms = "CgkIbXNwcmluZ2EQCw";
  static constexpr const char* achievement_the_first_death = "CgkIbXNwcmluZ2EQDA";
  static constexpr const char* achievement_the_bottomless_ocean = "CgkIbXNwcmluZ2EQDQ";
};

/// One identifier constant: its name in GPGSIds and its value.
struct GPGSIdEntry {
  const char* name;
  const char* value;
};

/// Every GPGSIds constant in declaration order (the harness dump lists them by name).
inline constexpr std::array<GPGSIdEntry, 13> kGPGSIdTable{{
    {"achievement_dump_mechanisms", GPGSIds::achievement_dump_mechanisms},
    {"achievement_the_world_of_watches", GPGSIds::achievement_the_world_of_watches},
    {"achievement_watchmaker", GPGSIds::achievement_watchmaker},
    {"achievement_master_of_death", GPGSIds::achievement_master_of_death},
    {"achievement_to_factory", GPGSIds::achievement_to_factory},
    {"achievement_portal", GPGSIds::achievement_portal},
    {"achievement_collector", GPGSIds::achievement_collector},
    {"achievement_the_keeper_of_time", GPGSIds::achievement_the_keeper_of_time},
    {"leaderboard_score", GPGSIds::leaderboard_score},
    {"achievement_key_moment", GPGSIds::achievement_key_moment},
    {"achievement_city_of_mechanisms", GPGSIds::achievement_city_of_mechanisms},
    {"achievement_the_first_death", GPGSIds::achievement_the_first_death},
    {"achievement_the_bottomless_ocean", GPGSIds::achievement_the_bottomless_ocean},
}};

}  // namespace ms
