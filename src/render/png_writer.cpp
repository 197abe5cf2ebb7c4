/*
 * Builds a complete PNG in memory from rows of RGB bytes and writes it to disk in one go.
 * writePng() puts a filter byte before each row, compresses the whole with zlib and wraps header,
 * pixels and end mark with chunk(), which uses put32() for its numbers. A failure returns false
 * with the reason in error.
 */
#include "render/png_writer.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ms {

namespace {

// Highest byte first, as PNG stores its numbers: 640 becomes 0, 0, 2, 128.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A chunk: its length, type, data and the CRC of type and data.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
           std::size_t size) {
  put32(out, static_cast<std::uint32_t>(size));
  // Taken after the length is written, because the CRC leaves the length out.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(size + 4));
  put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgb, int pitch,
              std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "cannot write " + path + ": an empty picture";
    return false;
  }
  // Every row starts with its filter: none.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  std::vector<std::uint8_t> raw;
  raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    // pitch is the distance in bytes between rows and may exceed the row itself: at width 5 and
    // pitch 16, 15 bytes are copied and the padding is left behind.
    const std::uint8_t* row = rgb + static_cast<std::ptrdiff_t>(y) * pitch;
    raw.insert(raw.end(), row, row + rowBytes);
  }
  // Goes in as the room available and comes back as the bytes used, so the IDAT chunk takes this
  // value and not packed.size().
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    error = "cannot write " + path + ": compression failed";
    return false;
  }
  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter set, no interlace
  chunk(file, "IHDR", header.data(), header.size());
  chunk(file, "IDAT", packed.data(), packedSize);
  chunk(file, "IEND", nullptr, 0);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // Closing flushes buffered bytes, so a full disk may show only here; the file is closed even
  // when the write failed.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace ms
