#pragma once
// The preferences-store keys of the game: one table that every reader and writer uses, so a key
// is spelt in exactly one place. Every value under them is a single int or float; a reader of
// an absent key gets 0 (int) or 0.0 (float).

#include <array>

namespace ms::keys {

// ---- progress (int) ----
/// Keys owned: the currency that buys levels.
inline constexpr const char* Keys = "Keys";
/// Score of the current or latest run as last stored (carried into the bonus run and back).
inline constexpr const char* Score = "Score";
/// Best score of all runs.
inline constexpr const char* ScoreBest = "ScoreBest";
/// Sum of the scores of all finished runs.
inline constexpr const char* ScoreAll = "ScoreAll";
/// Resume flag: 1 when the next level run continues after the bonus run, 0 a fresh start.
inline constexpr const char* levelname = "levelname";

// ---- lifetime counters (int) ----
/// Deaths over all runs, counted up to kMaxCountDeath and no further.
inline constexpr const char* CountDeath = "CountDeath";
inline constexpr const char* CountElements = "CountElements";
inline constexpr const char* KeysMoment = "KeysMoment";
inline constexpr const char* CountComplekts = "CountComplekts";

// ---- bought levels (int, 1 when bought) ----
inline constexpr const char* LevelNumber_2 = "LevelNumber_2";
inline constexpr const char* LevelNumber_3 = "LevelNumber_3";
inline constexpr const char* LevelNumber_4 = "LevelNumber_4";
inline constexpr const char* LevelNumber_5 = "LevelNumber_5";
inline constexpr const char* LevelNumber_6 = "LevelNumber_6";
/// Read by the level choice and deleted by the progress reset; nothing writes them.
inline constexpr const char* LevelNumber_7 = "LevelNumber_7";
inline constexpr const char* LevelNumber_8 = "LevelNumber_8";

// ---- sound settings ----
/// int: 1 once the volume settings have been set up.
inline constexpr const char* MusicEd = "MusicEd";
/// float, 0 to 1.
inline constexpr const char* MusicVolume = "MusicVolume";
/// float: music volume used while MusicEd is not yet 1.
inline constexpr const char* MusicVolumeDefault = "MusicVolumeDefault";
/// float, 0 to 1.
inline constexpr const char* SoundVolume = "SoundVolume";
/// float: sound volume used while MusicEd is not yet 1.
inline constexpr const char* SoundVolumeDefault = "SoundVolumeDefault";

/// The death counter stops here.
inline constexpr int kMaxCountDeath = 100;

/// Every key of the store, in the order above.
inline constexpr std::array<const char*, 21> kAll{
    // progress
    Keys, Score, ScoreBest, ScoreAll, levelname,
    // lifetime counters
    CountDeath, CountElements, KeysMoment, CountComplekts,
    // bought levels
    LevelNumber_2, LevelNumber_3, LevelNumber_4, LevelNumber_5, LevelNumber_6, LevelNumber_7,
    LevelNumber_8,
    // sound settings
    MusicEd, MusicVolume, MusicVolumeDefault, SoundVolume, SoundVolumeDefault};

/// The bought-level flags of levels 2 to 8, by level: kLevelNumbers[level - 2].
inline constexpr std::array<const char*, 7> kLevelNumbers{
    LevelNumber_2, LevelNumber_3, LevelNumber_4, LevelNumber_5,
    LevelNumber_6, LevelNumber_7, LevelNumber_8};

/// What the progress reset deletes, in this order. The sound settings are kept.
inline constexpr std::array<const char*, 16> kProgressResetOrder{
    Keys,          Score,         ScoreAll,      ScoreBest,     LevelNumber_2, LevelNumber_3,
    LevelNumber_4, LevelNumber_5, LevelNumber_6, LevelNumber_7, LevelNumber_8, levelname,
    CountDeath,    CountElements, KeysMoment,    CountComplekts};

}  // namespace ms::keys
