#pragma once
// A two-name table for the check's own test.
#include <string_view>
namespace ms::names {
inline constexpr std::string_view MusicMenu = "musicMenu";
inline constexpr std::string_view Runner = "timen";
}  // namespace ms::names
