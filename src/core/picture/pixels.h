// What every picture routine speaks in: sizes, parts, the pixels a decoder
// delivers, and how much of a picture a decode is to deliver.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace picture {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// A part of a picture, in its own pixels.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// The largest picture we agree to hold in memory at once.
inline constexpr int64_t kMaxPixels = int64_t{1} << 27;  // 134 megapixels, 400 MB at 24 bits

// The most a decode may hold in pixels beyond what it delivers: what a picture
// that claims more than its data holds (a 64 x 48 photo whose header says
// 65500 x 65500) may cost before its data runs out.
inline constexpr int64_t kDecodeBoundBytes = int64_t{64} << 20;

// 24-bit BGR, rows top-down and padded to four bytes: what a DIB section holds.
struct Pixels {
  int width = 0;
  int height = 0;
  size_t stride = 0;
  std::vector<uint8_t> data;

  // False (and nothing allocated) for an empty or unreasonably large picture.
  bool Allocate(int w, int h);
  uint8_t* Row(int y) { return data.data() + stride * static_cast<size_t>(y); }
  const uint8_t* Row(int y) const { return data.data() + stride * static_cast<size_t>(y); }
};

struct Decoded {
  Size size;      // the picture's own size, as its file states it
  Pixels pixels;  // the decoded pixels, possibly reduced (see DecodeJpeg)
  // For a picture with transparent parts (a GIF's transparent colour, a PNG's
  // or WebP's alpha): how much of each pixel the picture covers, 255 whole to 0
  // not at all, in all three channels, at the pixels' size; `pixels` are then
  // the picture laid over the background (white unless asked otherwise). Empty
  // for an opaque picture.
  Pixels coverage;
};

// What a decoder lays a picture's transparent parts over: blue, green, red.
struct Background {
  uint8_t bgr[3] = {255, 255, 255};
};

// Given the picture's full size, the size a reduced decode must still cover.
using CoverFor = std::function<Size(Size full)>;

// Given the picture's full size, the part of it a decode is to deliver, at full
// scale, instead of the whole (what a screen shows of a picture larger than
// it). Clipped to the picture; an empty part means the whole. Where it is
// given, a CoverFor is not used.
using CropFor = std::function<Rect(Size full)>;

// The part `crop_for` asks of a picture of `full`, clipped to it; the whole
// picture where it asks none.
Rect CropOf(Size full, const CropFor& crop_for);
inline Rect WholeOf(Size full) {
  return {0, 0, full.width, full.height};
}

}  // namespace picture
