#pragma once
// The names and tags by which behaviours find each other: one table that every finder and every
// scene uses, so a contract name is spelt in exactly one place (as the store keys are in
// run/prefs_keys.h). Scene files and templates must use these exact strings.

#include <array>
#include <string_view>

namespace ms::names {

// ---- scene objects ----
/// The runner, found by the death sequence, the camera, the marker lines and the pickups.
inline constexpr std::string_view Runner = "timen";
/// The second runner object of the bonus level.
inline constexpr std::string_view Runner2 = "timen_2";
/// The run controller's object: the hub of a run.
inline constexpr std::string_view LevelInterface = "LevelInterface";
/// The four marker lines: the front marker drives chaining, the others clean-up.
inline constexpr std::string_view NewLineAll = "NewLineAll";
inline constexpr std::string_view NewLineBackground = "NewLineBackground";
inline constexpr std::string_view EndLineTiles = "EndLineTiles";
inline constexpr std::string_view EndLineBackground = "EndLineBackground";
/// The moving carriers that the death sequence stops.
inline constexpr std::string_view SpawnEnemy = "SpawnEnemy";
inline constexpr std::string_view SpawnEnemy_2 = "SpawnEnemy_2";
inline constexpr std::string_view SpawnEnemyBig = "SpawnEnemyBig";
/// The menu music object, kept across scene loads until a run starts.
inline constexpr std::string_view MusicMenu = "musicMenu";
/// The camera.
inline constexpr std::string_view MainCamera = "Main Camera";
/// What removes drifting background elements.
inline constexpr std::string_view DestroyObj = "DestroyObj";
/// The starting block of the chained levels, removed by the background end line.
inline constexpr std::string_view StartTiles = "StartTiles";

/// The carriers stopped at the end of a run.
inline constexpr std::array<std::string_view, 3> kCarriers{SpawnEnemy, SpawnEnemy_2, SpawnEnemyBig};
/// The runner and the four marker lines, removed by the death sequence.
inline constexpr std::array<std::string_view, 5> kRemovedAtDeath{
    Runner, NewLineAll, EndLineTiles, EndLineBackground, NewLineBackground};

// ---- tags ----
inline constexpr std::string_view PlayerTag = "Player";
/// A key worth 10 points.
inline constexpr std::string_view KeyTag = "Key";
/// A key worth 20 points.
inline constexpr std::string_view Key20Tag = "Key_20";
/// Deadly objects.
inline constexpr std::string_view DeathColTag = "DeathCol";
/// Jump pads.
inline constexpr std::string_view TramplinTag = "Tramplin";

// ---- element pickups, by name ----
/// The element at index i sets the run controller's flag elem(i + 1).
inline constexpr std::array<std::string_view, 5> kElements{"Element_1", "Element_2", "Element_3",
                                                           "Element_4", "Element_5"};

// ---- children of widgets ----
/// The label inside a button, pop-up or splash.
inline constexpr std::string_view Text = "Text";
/// The name label of a button.
inline constexpr std::string_view TextName = "TextName";
/// The canvas inside a pop-up or splash.
inline constexpr std::string_view Canvas = "Canvas";
/// The image inside the dimmer.
inline constexpr std::string_view Image = "Image";

}  // namespace ms::names
