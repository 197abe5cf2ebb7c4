#pragma once
// The lettering of sprite text shapes: measured once when the library finishes, rendered into
// a coverage mask when a sprite is painted.

#include <SDL2/SDL_ttf.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "render/sprite_shape.h"
#include "render/text_cache.h"

namespace ms::sprites {

/// The fonts of sprite text, each file opened once per pixel size and kept for the next text
/// (a few sizes at most). Sprites are painted on several threads; the shelf lets one text at a
/// time use its fonts (SDL2_ttf's fonts and FreeType's library are not shared between threads).
class FontShelf {
 public:
  FontShelf() = default;
  ~FontShelf();
  FontShelf(const FontShelf&) = delete;
  FontShelf& operator=(const FontShelf&) = delete;

  /// Calls use() with the file opened at the pixel size, or with null when it does not open.
  void use(const std::string& file, int pixelSize, const std::function<void(TTF_Font*)>& use);

 private:
  static constexpr std::size_t kKept = 8;
  std::mutex mutex_;
  std::map<std::pair<std::string, int>, TTF_Font*> open_;
};

/// Measures a text shape per unit of font size, from a large rendering, with the fonts
/// (empty: found through fontconfig, then kept in fonts). Without the fonts the text keeps a
/// rough box and paints nothing.
void measureText(SpriteShape& s, FontPaths& fonts, FontShelf& shelf);

/// Renders text with letter spacing into a coverage mask of w x h values; false when the font
/// will not open.
bool textMask(const SpriteShape& s, int pixelSize, float trackingPx, FontShelf& shelf,
              std::vector<float>& mask, int& w, int& h);

}  // namespace ms::sprites
