/*
 * Turns the text of a sprite shape into one line of letters: first into measurements per unit of
 * size, later into an array of coverage values from 0 to 1. Both paths decode the string into code
 * points and place the letters with the same layout, so measured and painted widths agree apart
 * from rounding. Both borrow their font from the shelf, which holds its lock until the borrowing
 * callback returns.
 */
#include "render/sprite_text.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ms::sprites {

namespace {

/// Decodes UTF-8 into code points (bad bytes become U+FFFD).
std::vector<std::uint32_t> codePoints(const std::string& text) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot start a
    // character. A sequence cut off by the end of the text also counts as bad.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The longer the sequence, the fewer payload bits its lead byte holds: for C3 A9, C3 & 1F = 3,
    // then 3 << 6 | 29 gives E9 (all hex).
    std::uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

/// Where each letter starts (pixels) and the width of the whole line, with letter spacing.
struct Line {
  std::vector<int> pen;
  int width = 1;
};

Line layOut(TTF_Font* font, const std::vector<std::uint32_t>& cps, float trackingPx) {
  Line line;
  float x = 0;
  for (std::uint32_t cp : cps) {
    // Rounding the running sum, not each advance, keeps rounding errors from piling up along the
    // line.
    line.pen.push_back(static_cast<int>(std::lround(x)));
    int advance = 0;
    if (TTF_GlyphMetrics32(font, cp, nullptr, nullptr, nullptr, nullptr, &advance) != 0)
      advance = 0;
    x += static_cast<float>(advance) + trackingPx;
  }
  // The spacing after the last letter does not count: two advances of 10 with spacing 2.4 put the
  // pens at 0 and 12 and give round(24.8 - 2.4) = 22.
  line.width = std::max(1, static_cast<int>(std::lround(x - trackingPx)));
  return line;
}

}  // namespace

FontShelf::~FontShelf() {
  for (auto& [key, font] : open_) {
    if (font) TTF_CloseFont(font);
  }
}

// The callback runs under the lock, so it must not call use() on this shelf again, nor keep the
// font: a later call may close it.
void FontShelf::use(const std::string& file, int pixelSize,
                    const std::function<void(TTF_Font*)>& use) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto key = std::make_pair(file, pixelSize);
  auto it = open_.find(key);
  if (it == open_.end()) {
    // A full shelf is emptied as a whole; failed opens take up places too.
    if (open_.size() >= kKept) {
      for (auto& [k, font] : open_) {
        if (font) TTF_CloseFont(font);
      }
      open_.clear();
    }
    TTF_Font* font = nullptr;
    if (!file.empty() && (TTF_WasInit() || TTF_Init() == 0))
      font = TTF_OpenFont(file.c_str(), pixelSize);
    // A failed open is stored as null, so the same file and size is not tried again until the
    // shelf is emptied.
    it = open_.emplace(key, font).first;
  }
  use(it->second);
}

bool textMask(const SpriteShape& s, int pixelSize, float trackingPx, FontShelf& shelf,
              std::vector<float>& mask, int& w, int& h) {
  bool drawn = false;
  shelf.use(s.fontFile, std::max(2, pixelSize), [&](TTF_Font* font) {
    // Without a font, mask, w and h keep the caller's values.
    if (!font) return;
    drawn = true;
    const std::vector<std::uint32_t> cps = codePoints(s.text);
    const Line line = layOut(font, cps, trackingPx);
    const std::vector<int>& pen = line.pen;
    w = line.width;
    h = std::max(1, TTF_FontHeight(font));
    mask.assign(static_cast<std::size_t>(w) * h, 0.0f);
    for (std::size_t i = 0; i < cps.size(); ++i) {
      SDL_Surface* g = TTF_RenderGlyph32_Blended(font, cps[i], SDL_Color{255, 255, 255, 255});
      if (!g) continue;
      SDL_Surface* argb = SDL_ConvertSurfaceFormat(g, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(g);
      if (!argb) continue;
      for (int gy = 0; gy < argb->h && gy < h; ++gy) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                   static_cast<std::ptrdiff_t>(gy) * argb->pitch);
        for (int gx = 0; gx < argb->w; ++gx) {
          const int mx = pen[i] + gx;
          if (mx < 0 || mx >= w) continue;
          float& m = mask[static_cast<std::size_t>(gy) * w + mx];
          // Neighbouring letters can overlap, so their coverage adds up and stops at 1: 0.7 and
          // 0.5 give 1.
          m = std::min(1.0f, m + static_cast<float>(row[gx] >> 24) / 255.0f);
        }
      }
      SDL_FreeSurface(argb);
    }
  });
  return drawn;
}

void measureText(SpriteShape& s, FontPaths& fonts, FontShelf& shelf) {
  if (fonts.regular.empty() || fonts.bold.empty()) findFonts(fonts);
  s.fontFile = s.bold ? fonts.bold : fonts.regular;
  // These estimates stand when the font does not open. The width counts bytes: "START" without
  // tracking gets 3.5.
  s.textWidth = 0.7f * static_cast<float>(s.text.size()) +
                s.tracking / s.textSize * static_cast<float>(s.text.size() - 1);
  s.textHeight = 1.17f;
  s.textAscent = 0.93f;
  s.textCap = 0.73f;
  constexpr int kProbe = 128;
  shelf.use(s.fontFile, kProbe, [&](TTF_Font* font) {
    if (!font) return;
    // The width from the letters' advances alone, as textMask lays them out.
    const int w = layOut(font, codePoints(s.text), s.tracking / s.textSize * kProbe).width;
    int maxy = 0;
    if (TTF_GlyphMetrics32(font, 'H', nullptr, nullptr, nullptr, &maxy, nullptr) != 0) {
      maxy = kProbe * 7 / 10;
    }
    s.textWidth = static_cast<float>(w) / kProbe;
    s.textHeight = static_cast<float>(TTF_FontHeight(font)) / kProbe;
    s.textAscent = static_cast<float>(TTF_FontAscent(font)) / kProbe;
    s.textCap = static_cast<float>(maxy) / kProbe;
  });
}

}  // namespace ms::sprites
