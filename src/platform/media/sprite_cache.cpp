#include "platform/media/sprite_cache.h"

#include <algorithm>
#include <cmath>

namespace ms {

namespace {
constexpr int kMaxTexture =
    1024;  // larger sprites are drawn stretched: a raster costs 16 bytes a pixel

bool isOpaque(const raster::Raster& pixels) {
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      if (pixels.at(x, y).a < 0.999f) return false;
    }
  }
  return true;
}
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, const SpriteLibrary& library)
    : renderer_(renderer), library_(library) {}

SpriteCache::~SpriteCache() {
  for (auto& [key, e] : sprites_) SDL_DestroyTexture(e.tex.texture);
  for (auto& [key, e] : rects_) SDL_DestroyTexture(e.tex.texture);
}

SDL_Texture* SpriteCache::makeTexture(SDL_Renderer* renderer, const raster::Raster& pixels) {
  const int w = pixels.width();
  const int h = pixels.height();
  const std::vector<std::uint8_t> rgba = pixels.toRgba8();
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const std::uint8_t* p = &rgba[i * 4];
    argb[i] = static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[0]) << 16 |
              static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]);
  }
  SDL_Texture* t =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

const SpriteTexture* SpriteCache::get(const SpriteDef& sprite, float sx, float sy) {
  // Key on the pixel size of the natural box, so a sprite drawn at one size is one texture.
  int qx = std::max(1, static_cast<int>(std::lround(std::abs(sx) * sprite.size.x)));
  int qy = std::max(1, static_cast<int>(std::lround(std::abs(sy) * sprite.size.y)));
  const SpriteBounds& b = sprite.bounds;
  const float limitX = static_cast<float>(kMaxTexture) / std::max(1e-4f, b.width());
  const float limitY = static_cast<float>(kMaxTexture) / std::max(1e-4f, b.height());
  qx = std::min(qx, std::max(1, static_cast<int>(limitX * sprite.size.x)));
  qy = std::min(qy, std::max(1, static_cast<int>(limitY * sprite.size.y)));
  const auto key = std::make_tuple(&sprite, qx, qy);
  auto it = sprites_.find(key);
  if (it == sprites_.end()) {
    const float rx = static_cast<float>(qx) / sprite.size.x;
    const float ry = static_cast<float>(qy) / sprite.size.y;
    SpriteImage image = library_.rasterise(sprite, rx, ry);
    ++rasterCount_;
    Entry e;
    e.tex.texture = makeTexture(renderer_, image.pixels);
    e.tex.width = image.pixels.width();
    e.tex.height = image.pixels.height();
    e.tex.bounds = image.bounds;
    if (sprite.additive && e.tex.texture) SDL_SetTextureBlendMode(e.tex.texture, SDL_BLENDMODE_ADD);
    e.tex.opaque = !sprite.additive && isOpaque(image.pixels);
    it = sprites_.emplace(key, e).first;
  }
  it->second.lastUsed = frame_;
  return it->second.tex.texture ? &it->second.tex : nullptr;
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
        SDL_DestroyTexture(it->second.tex.texture);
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
