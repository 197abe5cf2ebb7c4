/*
 * Scans the alpha of a pixel array cell by cell and merges equal neighbours in each row of cells
 * into rectangles. Runs never join across rows, and clear ones are left out.
 */
#include "render/texture_cover.h"

#include <algorithm>

namespace ms {

namespace {
enum class Cell { Clear, Solid, Mixed };

Cell classify(const std::vector<std::uint32_t>& argb, int width, int x0, int y0, int x1, int y1) {
  bool anyShown = false;
  bool allSolid = true;
  for (int y = y0; y < y1; ++y) {
    const std::uint32_t* row = argb.data() + static_cast<std::size_t>(y) * width;
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t a = row[x] >> 24;
      anyShown |= a != 0;
      allSolid &= a == 255;
    }
  }
  // Solid is tested first, because an opaque cell also sets anyShown.
  return allSolid ? Cell::Solid : anyShown ? Cell::Mixed : Cell::Clear;
}
}  // namespace

std::vector<CoverRun> coverRuns(const std::vector<std::uint32_t>& argb, int width, int height,
                                int cell) {
  std::vector<CoverRun> runs;
  if (width <= 0 || height <= 0 || cell <= 0 ||
      argb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return runs;
  }
  for (int y0 = 0; y0 < height; y0 += cell) {
    const int y1 = std::min(height, y0 + cell);
    Cell open = Cell::Clear;
    int start = 0;
    auto close = [&](int x) {
      if (open != Cell::Clear && x > start) {
        runs.push_back({{start, y0, x - start, y1 - y0}, open == Cell::Solid});
      }
    };
    for (int x0 = 0; x0 < width; x0 += cell) {
      const Cell c = classify(argb, width, x0, y0, std::min(width, x0 + cell), y1);
      // A run ends only where the kind changes: at width 10 and cell 4, clear, solid, solid yields
      // one run from x = 4, 6 wide.
      if (c != open) {
        close(x0);
        open = c;
        start = x0;
      }
    }
    // The last run has no change after it, so the row's end closes it.
    close(width);
  }
  return runs;
}

}  // namespace ms
