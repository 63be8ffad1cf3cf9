/*
 * Reads the EXIF Orientation number from a JPEG's bytes and relates places in the turned picture
 * to places in the stored one. StoredOf holds the mapping, from a turned position back to its
 * stored pixel; StoredPart applies it to two opposite corners and Turn to each pixel, so both
 * agree on what a number means. Turned gives the size those turned positions lie in. A number
 * outside 2 to 8 acts as 1, so a tag that cannot be read leaves the picture as stored.
 */
#include "core/orientation.h"

#include <algorithm>
#include <cstring>

namespace picture {

namespace {

// The stored pixel that shows at (x, y) of the turned picture.
struct Point {
  int x, y;
};
// x and y must lie within Turned's size, not the stored one. With orientation 6 a stored 4 by 3
// picture shows as 3 by 4: turned (0, 0) comes from stored (0, 2), and turned (2, 0) from stored
// (0, 0).
Point StoredOf(int x, int y, Size stored, int orientation) {
  const int w = stored.width, h = stored.height;
  switch (orientation) {
    case 2:
      return {w - 1 - x, y};
    case 3:
      return {w - 1 - x, h - 1 - y};
    case 4:
      return {x, h - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {y, h - 1 - x};
    case 7:
      return {w - 1 - y, h - 1 - x};
    case 8:
      return {w - 1 - y, x};
    default:
      return {x, y};
  }
}

}  // namespace

int JpegOrientation(const uint8_t* data, size_t size) {
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return 1;
  // The markers before the picture's data, each with its length; the EXIF
  // block is an APP1 that starts "Exif\0\0", then a TIFF header.
  size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF) return 1;
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill bytes before a marker
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 1;  // the data begins: none found
    const size_t length = size_t{data[at + 2]} << 8 | data[at + 3];
    // The length counts its own two bytes, so 2 means an empty block. The loop's condition keeps
    // the subtraction from wrapping.
    if (length < 2 || length > size - at - 2) return 1;
    const uint8_t* block = data + at + 4;
    const size_t block_size = length - 2;
    // An APP1 block with another signature is passed over and the search goes on.
    if (marker == 0xE1 && block_size >= 6 && std::memcmp(block, "Exif\0\0", 6) == 0) {
      const uint8_t* tiff = block + 6;
      const size_t n = block_size - 6;
      if (n < 8) return 1;
      const bool little = tiff[0] == 'I' && tiff[1] == 'I';
      if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
      auto u16 = [&](size_t p) -> uint32_t {
        return little ? tiff[p] | tiff[p + 1] << 8 : tiff[p] << 8 | tiff[p + 1];
      };
      auto u32 = [&](size_t p) -> uint32_t {
        return little ? u16(p) | u16(p + 2) << 16 : u16(p) << 16 | u16(p + 2);
      };
      if (u16(2) != 42) return 1;
      const size_t ifd = u32(4);
      // Offsets count from the TIFF header. Subtracting rather than adding keeps a huge offset
      // from wrapping past the check.
      if (ifd > n || n - ifd < 2) return 1;
      const size_t entries = u16(ifd);
      for (size_t i = 0; i < entries; ++i) {
        const size_t entry = ifd + 2 + i * 12;
        if (entry > n || n - entry < 12) return 1;
        if (u16(entry) != 0x0112) continue;
        // A SHORT, one of it, held in the entry itself.
        if (u16(entry + 2) != 3 || u32(entry + 4) != 1) return 1;
        // A SHORT fills the first two of the entry's four value bytes in either byte order, so u16
        // is right for both.
        const uint32_t value = u16(entry + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
      }
      return 1;
    }
    at += 2 + length;
  }
  return 1;
}

Size Turned(Size stored, int orientation) {
  return Transposes(orientation) ? Size{stored.height, stored.width} : stored;
}

Rect StoredPart(Rect shown, Size stored, int orientation) {
  if (shown.width <= 0 || shown.height <= 0) return shown;
  const Point a = StoredOf(shown.left, shown.top, stored, orientation);
  // The last pixel inside the part, not the edge beyond it: a mirrored edge would map outside the
  // picture. The + 1 below turns the inclusive corners back into a size.
  const Point b =
      StoredOf(shown.left + shown.width - 1, shown.top + shown.height - 1, stored, orientation);
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  return {left, top, std::max(a.x, b.x) - left + 1, std::max(a.y, b.y) - top + 1};
}

Pixels Turn(const Pixels& stored, int orientation) {
  const Size from{stored.width, stored.height};
  const Size to = Turned(from, orientation);
  Pixels out;
  if (!out.Allocate(to.width, to.height)) return out;
  for (int y = 0; y < to.height; ++y) {
    uint8_t* row = out.Row(y);
    for (int x = 0; x < to.width; ++x) {
      const Point p = StoredOf(x, y, from, orientation);
      std::memcpy(row + x * 3, stored.Row(p.y) + p.x * 3, 3);
    }
  }
  return out;
}

}  // namespace picture
