#pragma once
// Strict reading of one sprite file (the format is at the top of sprite_library.h): the first
// error wins and names the file and the JSON path.

#include <functional>
#include <map>
#include <string>

#include "render/sprite_library.h"

namespace ms::sprites {

using SpriteMap = std::map<std::string, SpriteDef, std::less<>>;
using ControllerMap = std::map<std::string, ControllerDef, std::less<>>;

/// Adds the sprites and controllers of one file's text to the maps (names unique across
/// files). Returns "" or an error; on an error the maps keep what was read before it.
std::string readSpriteFile(const std::string& text, const std::string& fileLabel,
                           SpriteMap& sprites, ControllerMap& controllers);

}  // namespace ms::sprites
