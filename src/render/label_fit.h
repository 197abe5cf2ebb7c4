#pragma once
// How a screen label is set: the pixel size its text is rendered at (a label with a maxWidth
// steps its size down until the text fits) and the box the text is drawn in. The renderer and
// the label-fit tests share these two steps, so what the tests measure is what a player sees.

#include "engine/components.h"
#include "engine/math.h"
#include "render/text_cache.h"

namespace ms {

/// The text of a label laid out `unit` pixels per canvas unit, rendered at the label's size, or
/// smaller when it would be wider than its maxWidth. Null for empty text or closed fonts.
const TextCache::Text* fittedText(TextCache& text, const TextLabel& label, float unit);

/// Where a label's rendered text lies on the screen, in pixels: its box, and the band of its
/// capitals (the line's cap height, centred where the label's anchor point is).
struct LabelBox {
  float left = 0, top = 0, width = 0, height = 0;
  float capTop = 0, capBottom = 0;
};

/// The box of `t` drawn for `label` with its anchor at `center`, scaled by `scale`.
LabelBox labelBox(const TextLabel& label, const TextCache::Text& t, Vec2 center, Vec2 scale);

}  // namespace ms
