// Small picture files made on the spot, for decoder tests and benchmarks.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/picture/bmp.h"
#include "core/picture/decode.h"

namespace fixtures {

// A w x h picture: solid `bgr` when given, otherwise a smooth gradient that
// compresses like a photograph rather than like a flat colour.
picture::Pixels MakePixels(int w, int h, const uint8_t* bgr = nullptr);

// Like a photograph's detail: the gradient with pseudo-random grain, which
// leaves the entropy decoder real work to do.
picture::Pixels MakeGrainyPixels(int w, int h);

// Baseline JPEG (or progressive) of `pixels`; grayscale when `gray`.
std::string EncodeJpeg(const picture::Pixels& pixels, int quality = 90, bool progressive = false,
                       bool gray = false);

// w x h in four solid quarters: red and green above, blue and white below
// (a picture whose every turn and mirror looks different).
picture::Pixels MakeQuarters(int w, int h);

// The colours (red in the low byte) near the corners of a MakeQuarters photo
// shown as its EXIF `orientation` asks, as a photo viewer shows it: top left,
// top right, bottom left, bottom right.
std::array<uint32_t, 4> TurnedCorners(int orientation);

// Whether two such colours differ by no more than `tolerance` in any channel.
bool Alike(uint32_t a, uint32_t b, int tolerance = 40);

// The colour of pixel (x, y) of decoded pixels, as TurnedCorners gives them.
uint32_t PixelColour(const picture::Pixels& px, int x, int y);

// The colour of pixel (x, y) of a whole BMP file as the system's RGB value
// (red in the low byte); 0xFFFFFFFF where the file cannot be read.
uint32_t BmpPixel(const std::string& file, int x, int y);

// `jpeg` with an EXIF block right after its start whose first directory holds
// the Orientation tag, a SHORT of `orientation`, in Intel or Motorola byte
// order. `tiff` replaces the block's TIFF part when given (a broken one).
std::string WithOrientation(const std::string& jpeg, int orientation, bool motorola = false);
std::string WithExif(const std::string& jpeg, const std::string& tiff);

// A GIF whose logical screen is w x h, holding one frame at (left, top) of
// fw x fh: red (index 1) where the right half meets an even row or the left
// half an odd one, blue (index 0) elsewhere; index 0 is transparent when asked.
struct GifLayout {
  int w = 4, h = 3;
  int left = 0, top = 0, fw = 4, fh = 3;
  bool transparent = false;
  bool interlaced = false;
  bool global_map = true;
};
std::string EncodeGif(const GifLayout& layout);

// How much of pixel (x, y) a picture covers, 255 whole to 0 not at all.
using AlphaAt = std::function<uint8_t(int x, int y)>;

// A PNG of `pixels`: 8 or 16 bits per channel, colour or gray (the green
// channel), with an alpha channel from `alpha` when given, Adam7-interlaced
// when asked.
struct PngKind {
  bool sixteen = false;
  bool gray = false;
  bool interlaced = false;
};
std::string EncodePng(const picture::Pixels& pixels, PngKind kind = {},
                      const AlphaAt& alpha = nullptr);

// A still WebP of `pixels`, lossless or lossy, with alpha from `alpha` when given.
// `filtered_alpha` has a lossy picture's alpha plane predicted from its
// neighbours (the encoder's best filter), as cwebp often writes it.
std::string EncodeWebp(const picture::Pixels& pixels, bool lossless, const AlphaAt& alpha = nullptr,
                       bool filtered_alpha = false);

// A BMP of a given kind: palette kinds store indices into `palette`, packed kinds
// store values packed with `masks`; `stored(x, y)` gives what pixel (x, y) holds.
struct BmpKind {
  const char* name;
  int bits;
  uint32_t compression;  // 0 plain, 3 bit fields
  bool top_down;
  uint32_t masks[3];  // red, green, blue; for bit fields
};
using Colour = std::array<int, 3>;  // blue, green, red
std::string MakeBmp(const BmpKind& kind, int w, int h, const std::vector<Colour>& palette,
                    const std::function<uint32_t(int x, int y)>& stored);

// A run-length BMP (`bits` 8 or 4) of w x h whose compressed pixel data is
// `packed`, as the format codes it: runs, escapes, literals.
std::string MakeRleBmp(int bits, int w, int h, const std::vector<Colour>& palette,
                       const std::string& packed);

// A real picture of 64 x 48 in `format` (JPEG baseline and progressive, GIF,
// PNG, lossy WebP, BMP) whose header claims `w` x `h`: what a damaged or
// hostile file looks like to a decoder that believes its header.
std::string LyingAbout(const char* kind, int w, int h);
// The kinds LyingAbout makes, and the format each is decoded as.
struct LyingKind {
  const char* kind;
  picture::Format format;
};
inline constexpr LyingKind kLyingKinds[] = {
    {"jpeg", picture::Format::kJpeg}, {"progressive jpeg", picture::Format::kJpeg},
    {"gif", picture::Format::kGif},   {"png", picture::Format::kPng},
    {"webp", picture::Format::kWebp}, {"bmp", picture::Format::kBmp}};

}  // namespace fixtures

namespace picture {
// Whether a whole BMP file in memory is sound: its headers are sane and the
// pixel data the header promises is present. Gives the size the header states.
inline bool CheckBmp(const uint8_t* data, size_t size, Size& out, std::string& error) {
  BmpLayout layout;
  if (!ParseBmp(data, size, size, layout, error)) return false;
  out = layout.size;
  return true;
}
}  // namespace picture
