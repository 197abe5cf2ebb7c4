/*
 * Chooses the pixel size of a label's text and then works out where the rendered text lies around
 * its anchor; fittedText() comes first, since labelBox() needs the measured text.
 */
#include "render/label_fit.h"

#include <algorithm>
#include <cmath>

namespace ms {

const TextCache::Text* fittedText(TextCache& text, const TextLabel& label, float unit) {
  int size = std::max(1, static_cast<int>(std::lround(label.size * unit)));
  const TextCache::Text* t = text.get(label.text, size, label.bold);
  const float room = label.maxWidth * unit;
  if (!t || label.maxWidth <= 0 || static_cast<float>(t->width) <= room) return t;
  // Widths grow about in proportion to the size; hinting may round a step either way.
  size = std::max(1, static_cast<int>(std::floor(static_cast<float>(size) * room /
                                                 static_cast<float>(t->width))));
  // The estimate comes first to save renderings: size 40 at 500 pixels wide with room for 300
  // starts at 24. From there it steps down until the text fits; at size 1 the text is returned
  // even if it is still too wide.
  for (t = text.get(label.text, size, label.bold);
       t && size > 1 && static_cast<float>(t->width) > room;
       t = text.get(label.text, size, label.bold)) {
    --size;
  }
  return t;
}

LabelBox labelBox(const TextLabel& label, const TextCache::Text& t, Vec2 center, Vec2 scale) {
  LabelBox b;
  b.width = static_cast<float>(t.width) * std::abs(scale.x);
  b.height = static_cast<float>(t.height) * std::abs(scale.y);
  b.left = center.x - b.width / 2;
  if (label.align == TextLabel::AlignLeft) b.left = center.x;
  if (label.align == TextLabel::AlignRight) b.left = center.x - b.width;
  const bool multiline = label.text.find('\n') != std::string::npos;
  // A single line is placed by the middle of its capitals, several lines by the middle of the
  // whole box.
  b.top = multiline ? center.y - b.height / 2 : center.y - t.capCenter * std::abs(scale.y);
  // The capitals of a DejaVu line stand 0.73 em tall; a line is 1.17 em high.
  const float cap = 0.73f / 1.17f * static_cast<float>(t.height) * std::abs(scale.y);
  // For a single line this comes back to center.y, so the band is centred on the anchor; for
  // several lines the band is the whole box.
  const float capCentre = multiline ? center.y : b.top + t.capCenter * std::abs(scale.y);
  b.capTop = multiline ? b.top : capCentre - cap / 2;
  b.capBottom = multiline ? b.top + b.height : capCentre + cap / 2;
  return b;
}

}  // namespace ms
