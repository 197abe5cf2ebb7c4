#pragma once
// Painting a sprite into pixels: its shapes back to front with their paint, strokes and blur,
// the ink outline around the main layer, the "under" and "over" layers, the sprite's blur.

#include "render/sprite_library.h"
#include "render/sprite_text.h"

namespace ms::sprites {

/// The sprite painted at sx, sy pixels per sprite unit over its bounds (see
/// SpriteLibrary::rasterise); text shapes take their fonts from the shelf.
SpriteImage paintSprite(const SpriteDef& sprite, float sx, float sy, FontShelf& fonts);

}  // namespace ms::sprites
