/*
 * Finds the two font files, opens them at the sizes asked for and keeps rendered texts as
 * textures. A successful open() has to come first; after that get() looks a text up by content,
 * size and weight and renders it only on a miss. Each hit stamps the entry with the current frame
 * number, which endFrame() advances and compares to decide what to drop.
 */
#include "render/text_cache.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/data_folder.h"
#include "platform/os_files.h"

namespace ms {

namespace {

constexpr const char* kPackageHint = "install the package fonts-dejavu-core";

bool isFile(const std::string& path) {
  // The error code overload keeps an unreadable path from throwing; it just counts as no file.
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Asks fontconfig for a font file; "" when it answers with another family (or not at all).
std::string fcMatch(const char* pattern, const char* expectedFile) {
  const std::string out = os::fontconfigFile(pattern);
  // Fontconfig answers with its nearest match when the family is not installed, so only the
  // expected file name is accepted.
  if (std::filesystem::path(out).filename().string() != expectedFile) return "";
  return out;
}

bool ensureTtf() {
  if (TTF_WasInit()) return true;
  return TTF_Init() == 0;
}

}  // namespace

// Stops at the first font it cannot find, so out.regular may already be filled when the bold one
// fails.
std::string findFonts(FontPaths& out) {
  struct Wanted {
    const char* pattern;
    const char* file;
    std::string* slot;
  };
  const Wanted wanted[] = {{"DejaVu Sans:style=Book", "DejaVuSans.ttf", &out.regular},
                           {"DejaVu Sans:style=Bold", "DejaVuSans-Bold.ttf", &out.bold}};
  for (const Wanted& w : wanted) {
    // The folders the font packages install to first: asking fontconfig starts a process,
    // tens of milliseconds of the start-up.
    // The Windows zip brings its fonts beside the program.
    std::string path;
    for (const std::string& dir :
         {bundledFontsFolder(), std::string("/usr/share/fonts/truetype/dejavu/"),
          std::string("/usr/share/fonts/dejavu/"), std::string("/usr/share/fonts/TTF/")}) {
      // The file name is appended directly, so each folder has to end with a separator.
      if (!dir.empty() && isFile(dir + w.file)) {
        path = dir + w.file;
        break;
      }
    }
    if (path.empty()) path = fcMatch(w.pattern, w.file);
    if (path.empty()) {
      return std::string("font ") + w.file + " (DejaVu Sans) not found: " + kPackageHint;
    }
    *w.slot = path;
  }
  return "";
}

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {}

TextCache::~TextCache() {
  for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
}

std::string TextCache::open(const FontPaths& paths) {
  // Cleared first, so that after a failed open() get() returns null even if an earlier open() had
  // succeeded.
  ready_ = false;
  FontPaths p = paths;
  if (p.regular.empty() || p.bold.empty()) {
    FontPaths found;
    std::string error = findFonts(found);
    if (!error.empty()) return error;
    // A path the caller gave is kept; only the empty one is taken from the search.
    if (p.regular.empty()) p.regular = found.regular;
    if (p.bold.empty()) p.bold = found.bold;
  }
  for (const std::string* f : {&p.regular, &p.bold}) {
    if (!isFile(*f)) return "font file " + *f + " not found: " + kPackageHint;
  }
  if (!ensureTtf()) return std::string("SDL2_ttf could not start: ") + TTF_GetError();
  // Probe both files now, so a broken file is reported here rather than on first draw.
  for (const std::string* f : {&p.regular, &p.bold}) {
    TTF_Font* probe = TTF_OpenFont(f->c_str(), 12);
    if (!probe)
      return "font file " + *f + " cannot be opened (" + TTF_GetError() + "): " + kPackageHint;
    TTF_CloseFont(probe);
  }
  // The fonts are keyed by size and weight, not by path, so those of the earlier files must go
  // before the new paths take effect. This waits until both new files have proved to open.
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  paths_ = p;
  ready_ = true;
  return "";
}

TTF_Font* TextCache::font(int pixelSize, bool bold) {
  const auto key = std::make_pair(pixelSize, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont((bold ? paths_.bold : paths_.regular).c_str(), pixelSize);
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  // A failed open is kept as null too, so that size is not tried again until open() clears the
  // map.
  fonts_.emplace(key, f);
  return f;
}

const TextCache::Text* TextCache::get(const std::string& text, int pixelSize, bool bold) {
  if (!ready_ || text.empty()) return nullptr;
  // Clamped before the key is built, so sizes 512 and 600 share one entry.
  pixelSize = std::clamp(pixelSize, 2, 512);
  std::string key = text;
  // The separator keeps the text apart from the size: without it "A1" at size 2 and "A" at size 12
  // would both begin with "A12".
  key += '\x1f';
  key += std::to_string(pixelSize);
  key += bold ? 'b' : 'r';
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second.lastUsed = frame_;
    // Later insertions do not move the entry, so the pointer holds until endFrame() drops the
    // text.
    return &it->second;
  }
  TTF_Font* f = font(pixelSize, bold);
  if (!f) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = nullptr;
  if (text.find('\n') != std::string::npos) {
    // A wrap width of 0 breaks lines only at the newlines.
    TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
    surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, 0);
  } else {
    surface = TTF_RenderUTF8_Blended(f, text.c_str(), white);
  }
  ++renderCount_;
  if (!surface) return nullptr;
  Text t;
  t.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  t.width = surface->w;
  t.height = surface->h;
  SDL_FreeSurface(surface);
  if (!t.texture) return nullptr;
  SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  const float ascent = static_cast<float>(TTF_FontAscent(f));
  float cap = ascent * 0.72f;
  if (TTF_GlyphMetrics32(f, 'H', &minx, &maxx, &miny, &maxy, &advance) == 0) {
    cap = static_cast<float>(maxy);
  }
  // Capitals stand on the baseline, which lies ascent pixels below the top: with ascent 40 and an
  // H 30 high they span 10 to 40, centre 25.
  t.capCenter = ascent - cap / 2;
  t.lastUsed = frame_;
  return &texts_.emplace(std::move(key), t).first->second;
}

void TextCache::endFrame(int frames) {
  ++frame_;
  for (auto it = texts_.begin(); it != texts_.end();) {
    // With frames = 120, a text last used in frame 10 survives until frame_ reaches 131.
    if (frame_ - it->second.lastUsed > frames) {
      SDL_DestroyTexture(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace ms
