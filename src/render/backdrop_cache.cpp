/*
 * Keeps one render target texture and the record of how long each layer has stood still. A caller
 * asks settled() about each layer of the frame, then holds(); when that says no, begin(), the
 * drawing of the layers and end() refill the texture, and draw() copies it. endFrame() drops the
 * layers that settled() was not asked about in that frame.
 */
#include "render/backdrop_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ms {

namespace {
// Frames a layer keeps its state before it joins the backdrop.
constexpr int kSteadyFrames = 10;

std::uint8_t channel(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

BackdropCache::~BackdropCache() {
  if (texture_) SDL_DestroyTexture(texture_);
}

bool BackdropCache::settled(const Layer& layer, long frame) {
  auto [it, fresh] = seen_.try_emplace(layer.component);
  Seen& s = it->second;
  // A second question in the same frame only repeats the answer, so the count cannot grow by more
  // than one a frame.
  if (s.lastFrame == frame) return s.steadyFrames >= kSteadyFrames;
  if (fresh) {
    // A new layer joins at once: most layers never move, and those that do leave at their
    // first change.
    s.layer = layer;
    s.steadyFrames = kSteadyFrames;
  } else if (!(s.layer == layer)) {
    s.layer = layer;
    // A layer that changes in frame 100 starts at 0 and is settled again in frame 110, after ten
    // unchanged frames.
    s.steadyFrames = 0;
  } else {
    ++s.steadyFrames;
  }
  s.lastFrame = frame;
  return s.steadyFrames >= kSteadyFrames;
}

void BackdropCache::endFrame(long frame) {
  std::erase_if(seen_, [frame](const auto& entry) { return entry.second.lastFrame != frame; });
}

bool BackdropCache::holds(const std::vector<Layer>& layers, SDL_Point size, Color clear) const {
  // texture_ is tested besides valid_ because begin() can destroy the old texture and fail to
  // create the next before it resets valid_. The layers are compared in order too, since their
  // order decides what covers what.
  return valid_ && texture_ && size.x == size_.x && size.y == size_.y && clear == clear_ &&
         layers == layers_;
}

bool BackdropCache::begin(SDL_Renderer* renderer, const std::vector<Layer>& layers, SDL_Point size,
                          Color clear) {
  if (!SDL_RenderTargetSupported(renderer)) return false;
  if (texture_ && (size.x != size_.x || size.y != size_.y)) {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }
  if (!texture_) {
    // The window's own format, so the copy is a plain copy of rows.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_Window* window = SDL_RenderGetWindow(renderer)) {
      const Uint32 f = SDL_GetWindowPixelFormat(window);
      if (f != SDL_PIXELFORMAT_UNKNOWN && SDL_BYTESPERPIXEL(f) == 4) format = f;
    }
    texture_ = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, size.x, size.y);
    if (!texture_) return false;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    size_ = size;
  }
  if (SDL_SetRenderTarget(renderer, texture_) != 0) return false;
  // Stays false until end(), so a half-drawn backdrop is not taken for a finished one.
  valid_ = false;
  layers_ = layers;
  clear_ = clear;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, channel(clear.r), channel(clear.g), channel(clear.b), 255);
  SDL_RenderClear(renderer);
  return true;
}

void BackdropCache::end(SDL_Renderer* renderer) {
  SDL_SetRenderTarget(renderer, nullptr);
  valid_ = true;
}

void BackdropCache::draw(SDL_Renderer* renderer) const {
  if (texture_) SDL_RenderCopy(renderer, texture_, nullptr, nullptr);
}

std::size_t BackdropCache::bytes() const {
  return texture_ ? static_cast<std::size_t>(size_.x) * static_cast<std::size_t>(size_.y) * 4 : 0;
}

}  // namespace ms
