#pragma once
// The lettering of sprite text shapes: measured once when the library finishes, rendered into
// a coverage mask when a sprite is painted.

#include <vector>

#include "platform/media/sprite_shape.h"
#include "platform/media/text_cache.h"

namespace ms::sprites {

/// Measures a text shape per unit of font size, from a large rendering, with the fonts
/// (empty: found through fontconfig, then kept in fonts). Without the fonts the text keeps a
/// rough box and paints nothing.
void measureText(SpriteShape& s, FontPaths& fonts);

/// Renders text with letter spacing into a coverage mask of w x h values; false when the font
/// will not open.
bool textMask(const SpriteShape& s, int pixelSize, float trackingPx, std::vector<float>& mask,
              int& w, int& h);

}  // namespace ms::sprites
