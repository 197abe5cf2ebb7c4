#include "platform/media/sprite_cache.h"

#include <algorithm>
#include <cmath>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ms {

namespace {
// Larger sprites are drawn stretched: a raster costs 16 bytes a pixel.
constexpr int kMaxTexture = 1024;
// Smooth (coarse) sprites lose nothing painted at most this big, however large they are drawn.
constexpr int kMaxCoarse = 512;
// Software textures from this many pixels are drawn by the parts that show, in cells this big.
constexpr long kCoverArea = 160 * 160;
constexpr int kCoverCell = 32;

/// Paintings take and free blocks of megabytes (a raster is 16 bytes a pixel). glibc's
/// allocator would keep such blocks for reuse once freed, for good after the first paintings;
/// taken straight from the system, they go back to it when freed.
void largeBlocksFromTheSystem() {
#ifdef __GLIBC__
  static const bool once = mallopt(M_MMAP_THRESHOLD, 1 << 20) != 0;
  (void)once;
#endif
}

bool isOpaque(const raster::Raster& pixels) {
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      if (pixels.at(x, y).a < 0.999f) return false;
    }
  }
  return true;
}

std::size_t bytesOf(const SpriteTexture& t) {
  std::size_t pixels =
      t.texture ? static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) : 0;
  for (const SpriteTexture::Piece& p : t.pieces) {
    pixels += static_cast<std::size_t>(p.rect.w) * static_cast<std::size_t>(p.rect.h);
  }
  return pixels * 4;
}
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, const SpriteLibrary& library)
    : renderer_(renderer), library_(library) {
  largeBlocksFromTheSystem();
  SDL_RendererInfo info;
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
}

SpriteCache::~SpriteCache() {
  for (auto& [key, e] : sprites_) destroy(e.tex);
  for (auto& [key, e] : rects_) destroy(e.tex);
}

void SpriteCache::destroy(SpriteTexture& t) {
  if (t.texture) SDL_DestroyTexture(t.texture);
  for (SpriteTexture::Piece& p : t.pieces) SDL_DestroyTexture(p.texture);
  t.texture = nullptr;
  t.pieces.clear();
}

SDL_Texture* SpriteCache::makeTexture(SDL_Renderer* renderer, const raster::Raster& pixels,
                                      int width, int height) {
  if (width <= 0 || height <= 0) {
    width = pixels.width();
    height = pixels.height();
  }
  return makeTexture(renderer, pixels.toArgb8(width, height), width, height);
}

SDL_Texture* SpriteCache::makeTexture(SDL_Renderer* renderer,
                                      const std::vector<std::uint32_t>& argb, int width,
                                      int height) {
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     width, height);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, argb.data(), width * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

const SpriteTexture* SpriteCache::get(const SpriteDef& sprite, float sx, float sy) {
  return find(sprite, sx, sy, false);
}

const SpriteTexture* SpriteCache::getUpright(const SpriteDef& sprite, float sx, float sy) {
  return find(sprite, sx, sy, software_);
}

const SpriteTexture* SpriteCache::find(const SpriteDef& sprite, float sx, float sy, bool pieces) {
  const SpriteBounds& b = sprite.bounds;
  const float bw = std::max(1e-4f, b.width());
  const float bh = std::max(1e-4f, b.height());
  // Key on the pixel size of the natural box, so a sprite drawn at one size is one texture.
  int qx = std::max(1, static_cast<int>(std::lround(std::abs(sx) * sprite.size.x)));
  int qy = std::max(1, static_cast<int>(std::lround(std::abs(sy) * sprite.size.y)));
  // A smooth sprite is painted coarser. The software renderer stretches slowly, so it gets the
  // sprite stretched back to the drawn size once here, as long as that costs no more pixels
  // than the view (a larger layer is clipped to the view and stretched as it is drawn).
  const bool coarse = sprite.detail < 1;
  const float fullW = bw * static_cast<float>(qx) / sprite.size.x;
  const float fullH = bh * static_cast<float>(qy) / sprite.size.y;
  const float viewW = static_cast<float>(target_.x) + 2;
  const float viewH = static_cast<float>(target_.y) + 2;
  const bool stretchHere = coarse && software_ && !once_ && fullW * fullH <= viewW * viewH &&
                           fullW <= 2 * viewW && fullH <= 2 * viewH;
  const float rasterCap = static_cast<float>(coarse ? kMaxCoarse : kMaxTexture);
  if (!stretchHere) {
    const float textureCap = rasterCap / sprite.detail;
    const int cx = std::min(qx, std::max(1, static_cast<int>(textureCap / bw * sprite.size.x)));
    const int cy = std::min(qy, std::max(1, static_cast<int>(textureCap / bh * sprite.size.y)));
    // A capped texture is stretched as it is drawn: never in pieces.
    pieces = pieces && cx == qx && cy == qy && !coarse;
    qx = cx;
    qy = cy;
  }
  // A sprite that does not come in pieces has one texture, whoever asks.
  auto it = sprites_.find(std::make_tuple(&sprite, qx, qy, pieces));
  if (it == sprites_.end() && pieces) it = sprites_.find(std::make_tuple(&sprite, qx, qy, false));
  if (it == sprites_.end()) {
    const float tx = static_cast<float>(qx) / sprite.size.x;
    const float ty = static_cast<float>(qy) / sprite.size.y;
    const float rx = std::min(tx * sprite.detail, rasterCap / bw);
    const float ry = std::min(ty * sprite.detail, rasterCap / bh);
    SpriteImage image = library_.rasterise(sprite, rx, ry);
    ++rasterCount_;
    Entry e;
    e.tex.width =
        stretchHere ? std::max(1, static_cast<int>(std::lround(bw * tx))) : image.pixels.width();
    e.tex.height =
        stretchHere ? std::max(1, static_cast<int>(std::lround(bh * ty))) : image.pixels.height();
    e.tex.bounds = image.bounds;
    e.tex.blend = sprite.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    e.tex.opaque = !sprite.additive && isOpaque(image.pixels);
    fill(e, image.pixels, pieces);
    textureBytes_ += bytesOf(e.tex);
    it = sprites_.emplace(std::make_tuple(&sprite, qx, qy, e.tex.texture == nullptr), e).first;
  }
  it->second.lastUsed = frame_;
  const SpriteTexture& t = it->second.tex;
  return t.texture || !t.pieces.empty() ? &t : nullptr;
}

void SpriteCache::fill(Entry& e, const raster::Raster& pixels, bool pieces) {
  SpriteTexture& t = e.tex;
  if (!pieces || t.opaque || static_cast<long>(t.width) * t.height < kCoverArea) {
    t.texture = makeTexture(renderer_, pixels.toArgb8(t.width, t.height), t.width, t.height);
    if (t.texture) SDL_SetTextureBlendMode(t.texture, t.blend);
    return;
  }
  // Band by band (one row of cells at a time), so the pixels of a layer as large as the view
  // never wait whole in memory next to its pieces.
  for (int y0 = 0; y0 < t.height; y0 += kCoverCell) {
    const int rows = std::min(kCoverCell, t.height - y0);
    const std::vector<std::uint32_t> band = pixels.toArgb8(t.width, t.height, y0, rows);
    for (const CoverRun& run : coverRuns(band, t.width, rows, kCoverCell)) {
      SDL_Texture* piece = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, run.rect.w, run.rect.h);
      if (!piece) continue;
      const std::uint32_t* from =
          band.data() + static_cast<std::size_t>(run.rect.y) * t.width + run.rect.x;
      SDL_UpdateTexture(piece, nullptr, from, t.width * 4);
      SDL_SetTextureBlendMode(piece, t.blend);
      SDL_SetTextureScaleMode(piece, SDL_ScaleModeLinear);
      SDL_Rect at = run.rect;
      at.y += y0;
      t.pieces.push_back({piece, at, run.solid});
    }
  }
}

const SpriteTexture* SpriteCache::roundedRect(int w, int h, int radius) {
  w = std::clamp(w, 1, kMaxTexture);
  h = std::clamp(h, 1, kMaxTexture);
  radius = std::clamp(radius, 0, std::min(w, h) / 2);
  const auto key = std::make_tuple(w, h, radius);
  auto it = rects_.find(key);
  if (it == rects_.end()) {
    raster::Raster pixels(w, h);
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    const int seg = std::clamp(radius / 2 + 4, 4, 64);
    raster::Path path{
        raster::roundedRect({fw / 2, fh / 2}, {fw, fh}, static_cast<float>(radius), seg)};
    raster::Paint white;
    pixels.fill(path, white);
    ++rasterCount_;
    Entry e;
    e.tex.texture = makeTexture(renderer_, pixels);
    e.tex.width = w;
    e.tex.height = h;
    e.tex.bounds = {0, 0, fw, fh};
    textureBytes_ += bytesOf(e.tex);
    it = rects_.emplace(key, e).first;
  }
  it->second.lastUsed = frame_;
  return it->second.tex.texture ? &it->second.tex : nullptr;
}

void SpriteCache::endFrame(int frames) {
  ++frame_;
  auto sweep = [&](auto& map) {
    for (auto it = map.begin(); it != map.end();) {
      if (frame_ - it->second.lastUsed > frames) {
        textureBytes_ -= bytesOf(it->second.tex);
        destroy(it->second.tex);
        it = map.erase(it);
      } else {
        ++it;
      }
    }
  };
  // Sweeping is cheap but needless every frame.
  if (frame_ % 60 == 0) {
    sweep(sprites_);
    sweep(rects_);
  }
}

}  // namespace ms
