#pragma once
// Textures of rasterised sprites for one SDL_Renderer. A sprite is rasterised once per pixel
// size (the pixel size of its natural box, rounded) and reused while it is drawn; textures
// unused for a while are dropped.

#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "render/sprite_library.h"
#include "render/texture_cover.h"

namespace ms {

/// A sprite texture and the box of sprite units it covers.
struct SpriteTexture {
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
  SpriteBounds bounds;
  bool opaque = false;  ///< every pixel fully opaque: drawn without blending when untinted
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;  ///< how it is drawn (opaque ones aside)
  /// For the software renderer, a large texture asked for in pieces holds only the parts that
  /// show (texture is then null): each piece is drawn unscaled at its place.
  struct Piece {
    SDL_Texture* texture = nullptr;
    SDL_Rect rect;  ///< where it sits in the whole
    bool solid = false;
  };
  std::vector<Piece> pieces;
};

class SpriteCache {
 public:
  SpriteCache(SDL_Renderer* renderer, const SpriteLibrary& library);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  /// The texture of the sprite drawn at sx, sy pixels per sprite unit (a texture at most
  /// 4096 pixels wide; larger draws get a coarser texture that the caller stretches).
  const SpriteTexture* get(const SpriteDef& sprite, float sx, float sy);
  /// The same for an upright, unmirrored draw at the texture's own size: with the software
  /// renderer a large texture that is clear in places comes in pieces (see SpriteTexture).
  const SpriteTexture* getUpright(const SpriteDef& sprite, float sx, float sy);
  /// A white rounded rectangle of w x h pixels with corner radius r (pixels), tinted by callers.
  const SpriteTexture* roundedRect(int w, int h, int radius);
  /// The target's size in pixels this frame: smooth sprites are stretched into full-size
  /// textures for the software renderer only up to the view's pixel count.
  void setTargetSize(SDL_Point size) { target_ = size; }
  /// True when the renderer is SDL's software one.
  bool software() const { return software_; }
  /// While true (drawing once, into the backdrop) smooth sprites keep their coarse textures
  /// and are stretched as they are drawn.
  void setDrawingOnce(bool once) { once_ = once; }
  /// Drops textures not used during the last `frames` calls of endFrame().
  void endFrame(int frames = 600);

  /// Painting ahead: while gathering, get() and getUpright() only note what they are asked for
  /// and return null. paintGathered() then paints the sprites noted that have no texture yet,
  /// several at a time on threads of their own (the same pixels as one by one), and makes
  /// their textures on the calling thread, so the draws that follow find them all made.
  void gather() { gathering_ = true; }
  /// With `dropOthers` (a new scene's first frame), the textures that frame does not use go
  /// first: the old scene's textures would otherwise sit beside the new ones until they age
  /// out, and the paintings add to both.
  void paintGathered(bool dropOthers = false);

  /// How many sprites have been rasterised so far (tests, the debug overlay).
  long rasterCount() const { return rasterCount_; }
  /// How many of those paintGathered() painted.
  long paintedAheadCount() const { return paintedAhead_; }
  std::size_t size() const { return sprites_.size() + rects_.size(); }
  /// Pixel memory of the textures held (4 bytes a pixel), for the debug overlay.
  std::size_t textureBytes() const { return textureBytes_; }

  /// Turns a raster into a static ARGB8888 texture with linear filtering, of width x height
  /// pixels (the raster resampled) or, when those are 0, of the raster's own size.
  static SDL_Texture* makeTexture(SDL_Renderer* renderer, const raster::Raster& pixels,
                                  int width = 0, int height = 0);
  /// The same from straight-alpha ARGB words of width x height pixels.
  static SDL_Texture* makeTexture(SDL_Renderer* renderer, const std::vector<std::uint32_t>& argb,
                                  int width, int height);

 private:
  struct Entry {
    SpriteTexture tex;
    long lastUsed = 0;
  };
  SDL_Renderer* renderer_;
  bool software_ = false;
  bool once_ = false;
  SDL_Point target_{1, 1};
  const SpriteLibrary& library_;
  using Key = std::tuple<const SpriteDef*, int, int, bool>;
  /// How a draw of the sprite is made: its key in the cache and the scale it is painted at.
  struct Plan {
    Key key;
    float rx = 1;  ///< pixels per sprite unit the raster is painted at
    float ry = 1;
    int width = 0;  ///< the texture's size when the raster is stretched to it (else 0)
    int height = 0;
  };
  /// A sprite painted for its texture: the texture's straight-alpha ARGB words.
  struct Painted {
    std::vector<std::uint32_t> argb;
    int width = 1;
    int height = 1;
    SpriteBounds bounds;
    bool opaque = false;
  };
  Plan plan(const SpriteDef& sprite, float sx, float sy, bool pieces) const;
  /// The texture made for the plan, if any.
  Entry* lookup(const Plan& p);
  /// Paints a plan (safe on any thread: it touches no SDL state and no member but the library).
  Painted paint(const Plan& p) const;
  /// Makes the texture of a plan from its painted pixels.
  Entry& store(const Plan& p, const Painted& painted);
  const SpriteTexture* find(const SpriteDef& sprite, float sx, float sy, bool pieces);
  /// Makes the texture (or its pieces) from the sprite's pixels.
  void fill(Entry& e, const std::vector<std::uint32_t>& argb, bool pieces);
  /// Drops the textures last used before `frame`.
  void dropUnusedSince(long frame);
  static void destroy(SpriteTexture& t);

  bool gathering_ = false;
  std::vector<Plan> gathered_;
  std::map<Key, Entry> sprites_;
  std::map<std::tuple<int, int, int>, Entry> rects_;
  long frame_ = 0;
  long rasterCount_ = 0;
  long paintedAhead_ = 0;
  std::size_t textureBytes_ = 0;
};

}  // namespace ms
