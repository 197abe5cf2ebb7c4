/*
 * Keeps a surface in memory with SDL's software renderer drawing into it, and reads the result
 * back as single pixels or a PNG. Both readers flush the renderer first, because SDL queues draw
 * calls and the surface lacks them until they run.
 */
#include "render/software_frame.h"
#include "render/png_writer.h"

#include <algorithm>
#include <cstring>

namespace ms {

SoftwareFrame::SoftwareFrame(int width, int height) {
  // A width or height of zero or less becomes 1.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                            SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    error_ = std::string("cannot make a drawing surface: ") + SDL_GetError();
    return;
  }
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) error_ = std::string("cannot make the software renderer: ") + SDL_GetError();
}

SoftwareFrame::~SoftwareFrame() {
  // The renderer goes first, as it draws into the surface.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

std::uint32_t SoftwareFrame::pixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  if (renderer_) SDL_RenderFlush(renderer_);
  // Rows are pitch bytes apart, which may be more than w * 4.
  const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) +
                    static_cast<std::ptrdiff_t>(y) * surface_->pitch;
  std::uint32_t argb = 0;
  std::memcpy(&argb, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
  // Moves alpha from the top byte to the bottom: 0xFF102030 becomes 0x102030FF.
  return (argb << 8) | (argb >> 24);
}

bool SoftwareFrame::saveScreenshot(const std::string& pngPath) {
  // error_ still holds the constructor's message here.
  if (!surface_) return false;
  if (renderer_) SDL_RenderFlush(renderer_);
  // PNG keeps the alpha channel; the frame is opaque, so write it fully opaque.
  SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGB24, 0);
  if (!copy) {
    error_ = std::string("cannot convert the frame: ") + SDL_GetError();
    return false;
  }
  const bool ok = writePng(pngPath, copy->w, copy->h,
                           static_cast<const std::uint8_t*>(copy->pixels), copy->pitch, error_);
  SDL_FreeSurface(copy);
  return ok;
}

}  // namespace ms
