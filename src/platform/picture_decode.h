// Picture decoding without windows.h: the choice of decoder by extension, and the
// JPEG and GIF decoders over bytes in memory, so they run (and are fuzzed) natively.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace picture {

enum class Format { kUnknown, kBmp, kIco, kWmf, kEmf, kJpeg, kGif };

// By the extension alone (ExtractFileExt, compared lower-cased); anything else,
// htm and html included, is kUnknown.
Format FormatOf(std::string_view path);

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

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
};

// The largest picture we agree to hold in memory at once.
inline constexpr int64_t kMaxPixels = int64_t{1} << 27;  // 134 megapixels, 400 MB at 24 bits

// The smallest of libjpeg's scales n/8 (n = 1..8) whose result is still at least
// `cover` in both directions; 8 when `cover` is empty or larger than the picture.
int JpegScaleFor(Size picture, Size cover);

// Given the picture's full size, the size a reduced decode must still cover.
using CoverFor = std::function<Size(Size full)>;

// JPEG through libjpeg. With `cover_for`, the DCT scaling reduces the picture to
// the smallest scale that still covers what it asks; `size` stays the full one.
// On failure returns false with a reason in `error` and leaves `out` as it was.
bool DecodeJpeg(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
                std::string& error);

// The first frame of a GIF through giflib, on the logical screen's canvas.
bool DecodeGif(const uint8_t* data, size_t size, Decoded& out, std::string& error);

// Checks that a BMP file is whole: its headers are sane and the pixel data the
// header promises is present. Gives the size the header states.
bool CheckBmp(const uint8_t* data, size_t size, Size& out, std::string& error);

// A whole JPEG or GIF file by `format` (the cover applies to JPEG only); any
// other format is refused with a reason.
bool Decode(Format format, std::string_view file, const CoverFor& cover_for, Decoded& out,
            std::string& error);

// A complete bottom-up 24-bit BMP file of `pixels`.
std::string EncodeBmp24(const Pixels& pixels);

}  // namespace picture
