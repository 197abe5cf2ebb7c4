#pragma once
// Text through SDL2_ttf with DejaVu Sans. Each (text, pixel size, bold) is rendered once into a
// white texture that callers tint with colour and alpha modulation; entries unused for a
// while are dropped, so a changing score never piles up textures.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <map>
#include <string>
#include <unordered_map>

namespace ms {

/// The two font files the game uses.
struct FontPaths {
  std::string regular;
  std::string bold;
};

/// Finds DejaVu Sans and DejaVu Sans Bold in the folders the font packages install to, else
/// through fontconfig (fc-match). Returns "" or an error that names the package fonts-dejavu-core.
std::string findFonts(FontPaths& out);

class TextCache {
 public:
  /// A rendered text: a white texture, its size, and where (pixels from its top) the
  /// cap-height centre of the first line lies.
  struct Text {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    float capCenter = 0;
    long lastUsed = 0;
  };

  explicit TextCache(SDL_Renderer* renderer);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  /// Opens the fonts (empty paths: findFonts()). Returns "" or an error naming the missing
  /// file and the package fonts-dejavu-core. Text draws nothing until this succeeds.
  std::string open(const FontPaths& paths = {});
  bool ready() const { return ready_; }

  /// The texture of this text; null for empty text or closed fonts. "\n" breaks lines.
  const Text* get(const std::string& text, int pixelSize, bool bold);
  /// Drops texts unused during the last `frames` calls.
  void endFrame(int frames = 120);

  /// How many times text has been rendered by SDL2_ttf (never again for an unchanged text).
  long renderCount() const { return renderCount_; }
  std::size_t size() const { return texts_.size(); }

 private:
  TTF_Font* font(int pixelSize, bool bold);

  SDL_Renderer* renderer_;
  FontPaths paths_;
  bool ready_ = false;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::unordered_map<std::string, Text> texts_;
  long frame_ = 0;
  long renderCount_ = 0;
};

}  // namespace ms
