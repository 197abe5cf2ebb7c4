#pragma once
// Small steps the scene renderer's files share: colour channels, tints, dimming, pixel snapping.

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/math.h"

namespace ms::draw {

inline constexpr float kDimColor = 0.5f;
inline constexpr float kDimAlpha = 0.75f;

inline std::uint8_t channel(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

inline void applyTint(SDL_Texture* t, Color c) {
  SDL_SetTextureColorMod(t, channel(c.r), channel(c.g), channel(c.b));
  SDL_SetTextureAlphaMod(t, channel(c.a));
}

/// The colour of something on or under a disabled Button when dim.
inline Color dimmed(Color c, bool dim) {
  if (!dim) return c;
  return {c.r * kDimColor, c.g * kDimColor, c.b * kDimColor, c.a * kDimAlpha};
}

inline int snap(float v) {
  return static_cast<int>(std::floor(v + 0.5f));
}

}  // namespace ms::draw
