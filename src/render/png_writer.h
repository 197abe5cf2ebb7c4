#pragma once
// PNG files of frames: 8-bit RGB, written with zlib (which the process loads anyway for its
// fonts), so the game needs no image library of its own.

#include <cstdint>
#include <string>

namespace ms {

/// Writes `height` rows of `width` RGB pixels (3 bytes each, rows `pitch` bytes apart) as a PNG
/// file; false with error set when it cannot.
bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgb, int pitch,
              std::string& error);

}  // namespace ms
