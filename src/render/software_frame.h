#pragma once
// A frame drawn in software on an RGBA surface: headless screenshots and benchmarks. Needs no
// SDL video (no display); the picture is the same as a window of that size shows, and the
// same scene state always gives the same bytes.

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

namespace ms {

class SoftwareFrame {
 public:
  /// A width x height ARGB8888 surface with SDL's software renderer on it.
  SoftwareFrame(int width, int height);
  ~SoftwareFrame();
  SoftwareFrame(const SoftwareFrame&) = delete;
  SoftwareFrame& operator=(const SoftwareFrame&) = delete;

  /// False when the surface or the renderer could not be made (see error()).
  bool ok() const { return renderer_ != nullptr; }
  const std::string& error() const { return error_; }
  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Surface* surface() const { return surface_; }
  int width() const { return surface_ ? surface_->w : 0; }
  int height() const { return surface_ ? surface_->h : 0; }

  /// The colour of one pixel (after the last draw), as 0xRRGGBBAA.
  std::uint32_t pixel(int x, int y) const;
  /// Writes the surface as a PNG (writePng); false with error() set on failure.
  bool saveScreenshot(const std::string& pngPath);

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::string error_;
};

}  // namespace ms
