#pragma once
// Painting a sprite into pixels: its shapes back to front with their paint, strokes and blur,
// the ink outline around the main layer, the "under" and "over" layers, the sprite's blur.

#include "platform/media/sprite_library.h"

namespace ms::sprites {

/// The sprite painted at sx, sy pixels per sprite unit over its bounds (see
/// SpriteLibrary::rasterise).
SpriteImage paintSprite(const SpriteDef& sprite, float sx, float sy);

}  // namespace ms::sprites
