#pragma once
// Which parts of a texture show: its pixels in square cells, each cell clear (every alpha 0),
// solid (every alpha 255) or mixed, and the cells of a row merged into runs of one kind. SDL's
// software renderer blends every pixel it is asked to copy, so a large layer that is clear in
// places (a vignette, a glow, a gear between its teeth) is drawn run by run: clear runs not at
// all, solid runs copied without blending. The picture is the same.

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

namespace ms {

struct CoverRun {
  SDL_Rect rect;       ///< texture pixels
  bool solid = false;  ///< every pixel fully opaque
};

/// The runs of the non-clear cells of width x height straight-alpha ARGB words (alpha in the top
/// byte), cell pixels square, row after row.
std::vector<CoverRun> coverRuns(const std::vector<std::uint32_t>& argb, int width, int height,
                                int cell);

}  // namespace ms
