/*
 * Holds the old scene's last picture in a texture and blends it over the new scene with falling
 * alpha. capture() must run while that picture is still on the target, start() sets the clock, and
 * then update() goes before draw() in each frame, freeing the texture once no fade runs.
 */
#include "render/scene_fade.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ms {

SceneFade::~SceneFade() {
  release();
}

void SceneFade::release() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  size_ = {0, 0};
}

void SceneFade::capture(SDL_Renderer* renderer, SDL_Point size) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.x) *
                                    static_cast<std::size_t>(size.y));
  const int pitch = size.x * 4;
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), pitch) !=
      0) {
    return;  // nothing kept: the scene fades in from black
  }
  // The picture is opaque whatever alpha the target kept: only the fade's alpha shows through.
  for (std::uint32_t& p : pixels) p |= 0xFF000000u;
  // A texture of the right size is filled again instead of being recreated.
  if (!texture_ || size_.x != size.x || size_.y != size.y) {
    release();
    texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                 size.x, size.y);
    if (!texture_) return;
    size_ = size;
  }
  if (SDL_UpdateTexture(texture_, nullptr, pixels.data(), pitch) != 0) release();
}

void SceneFade::start(double now) {
  fading_ = texture_ != nullptr;
  start_ = now;
}

void SceneFade::update(double now) {
  if (fading_ && now - start_ >= kSeconds) fading_ = false;
  // After a capture, start() has to come before the next update(), or the picture is dropped here
  // unused.
  if (!fading_) release();
}

void SceneFade::draw(SDL_Renderer* renderer, double now) {
  if (!fading_) return;
  // 0.0625 seconds into the fade alpha is 0.75, which becomes an alpha mod of 191.
  const double alpha = std::clamp(1.0 - (now - start_) / kSeconds, 0.0, 1.0);
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(texture_, static_cast<Uint8>(alpha * 255.0 + 0.5));
  SDL_RenderCopy(renderer, texture_, nullptr, nullptr);
}

std::size_t SceneFade::bytes() const {
  return texture_ ? static_cast<std::size_t>(size_.x) * static_cast<std::size_t>(size_.y) * 4 : 0;
}

}  // namespace ms
