// BMP: its headers read and checked, its pixels read a band of rows at a time
// from the file (never mapped whole), and a 24-bit bitmap written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/picture/pixels.h"

namespace picture {

// What a BMP file's headers say, checked against the file's size.
struct BmpLayout {
  Size size;
  bool top_down = false;
  int bits = 0;                  // per pixel
  uint32_t compression = 0;      // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields, ...
  uint64_t offset = 0;           // of the pixel data
  size_t stride = 0;             // bytes per stored row
  uint64_t packed = 0;           // bytes of run-length data
  std::vector<uint8_t> palette;  // blue, green, red per entry
  uint32_t masks[3] = {};        // red, green, blue, for 16 and 32 bits
  // Whether DecodeBmp reads it (every uncompressed kind, and run-length 4 and
  // 8 bits); else only the system can.
  bool ReadHere() const;
};
// The headers are the file's first bytes (at least 14 + the header's size, plus
// the masks and the palette when there are any; more does no harm).
bool ParseBmp(const uint8_t* head, size_t head_size, uint64_t file_size, BmpLayout& out,
              std::string& error);
// How many bytes ParseBmp wants to see at most.
inline constexpr size_t kBmpHeadMax = 14 + 124 + 12 + 256 * 4;

// Reads `size` bytes at `offset` of the file; false when it cannot.
using ReadAt = std::function<bool(uint64_t offset, uint8_t* buf, size_t size)>;
// The pixels of a BMP it reads, a band of rows at a time, reduced on the way to
// `cover_for`'s size when the picture is larger, or only the rows of
// `crop_for`'s part.
bool DecodeBmp(const BmpLayout& layout, const ReadAt& read, const CoverFor& cover_for, Decoded& out,
               std::string& error, const CropFor& crop_for = nullptr);

// A complete bottom-up 24-bit BMP file of `pixels`.
std::string EncodeBmp24(const Pixels& pixels);

}  // namespace picture
