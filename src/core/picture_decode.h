// Picture decoding without windows.h: the choice of decoder by extension, and the
// JPEG, GIF, PNG and WebP decoders over bytes in memory, so they run (and are
// fuzzed) natively.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace picture {

enum class Format { kUnknown, kBmp, kIco, kWmf, kEmf, kJpeg, kGif, kPng, kWebp };

// The formats the program takes only when the user turns them on.
struct ExtraFormats {
  bool png = false;
  bool webp = false;
  bool operator==(const ExtraFormats&) const = default;
};

// By the extension alone (ExtractFileExt, compared lower-cased): png and webp
// only where `extra` turns them on; anything else, htm and html included, is
// kUnknown.
Format FormatOf(std::string_view path, ExtraFormats extra = {});

// Whether the program decodes pictures of `format` itself (a plain BMP, JPEG,
// GIF, PNG, WebP); icons and metafiles only the system draws.
inline bool Decodable(Format format) {
  return format == Format::kBmp || format == Format::kJpeg || format == Format::kGif ||
         format == Format::kPng || format == Format::kWebp;
}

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

// The largest picture we agree to hold in memory at once.
inline constexpr int64_t kMaxPixels = int64_t{1} << 27;  // 134 megapixels, 400 MB at 24 bits

// The smallest of libjpeg's scales n/8 (n = 1..8) whose result is still at least
// `cover` in both directions; 8 when `cover` is empty or larger than the picture.
int JpegScaleFor(Size picture, Size cover);

// Given the picture's full size, the size a reduced decode must still cover.
using CoverFor = std::function<Size(Size full)>;

// A part of a picture, in its own pixels.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};
// Given the picture's full size, the part of it a decode is to deliver, at full
// scale, instead of the whole (what a screen shows of a picture larger than
// it). Clipped to the picture; an empty part means the whole. Where it is
// given, a CoverFor is not used.
using CropFor = std::function<Rect(Size full)>;

// JPEG through libjpeg. With `cover_for`, the DCT scaling reduces the picture to
// the smallest scale that still covers what it asks; `size` stays the full one.
// On failure returns false with a reason in `error` and leaves `out` as it was.
// With `crop_for`, only the rows and columns of the part are decoded.
// With `upright`, a photo shows turned as its EXIF Orientation tag says: the
// cover, the part, `size` and the pixels are those of the turned picture.
bool DecodeJpeg(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
                std::string& error, const CropFor& crop_for = nullptr, bool upright = false);

// The first frame of a GIF through giflib, on the logical screen's canvas. With
// `cover_for`, a canvas larger than the cover is reduced to it line by line, so
// the whole canvas is never held.
// With `coverage`, a picture with a transparent colour also gives what it covers.
bool DecodeGif(const uint8_t* data, size_t size, Decoded& out, std::string& error,
               const CoverFor& cover_for = nullptr, bool coverage = false,
               Background background = {}, const CropFor& crop_for = nullptr);

// PNG through libpng, rows (and an interlaced picture's passes) reduced on the
// way to what `cover_for` asks, so a large picture is never held whole. Alpha
// and a transparent colour are laid over `background`; with `coverage` the
// transparency is given as well.
bool DecodePng(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
               std::string& error, bool coverage = false, Background background = {},
               const CropFor& crop_for = nullptr);

// A still WebP (lossy or lossless) through libwebp, scaled while decoding to
// what `cover_for` asks. Alpha as for PNG. An animation is refused.
bool DecodeWebp(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
                std::string& error, bool coverage = false, Background background = {},
                const CropFor& crop_for = nullptr);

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

// Pixels reduced by area averaging: each source pixel adds to the target pixel
// it falls in, so rows may come in any order (an interlaced GIF) and the source
// is never held whole.
class Reducer {
 public:
  // `target` no larger than `source` in either direction; false when the target
  // cannot be held. With `in_order`, rows come top to bottom or bottom to top,
  // never back, so the sums of one target row at a time are all it holds.
  bool Start(Size source, Size target, bool in_order = false);
  // Row y of the source: source.width pixels, blue, green, red.
  void AddRow(int y, const uint8_t* bgr) { AddSpan(y, 0, 1, bgr, source_.width); }
  // `count` pixels of row y at columns x0, x0 + step, ...: a pass of an
  // interlaced picture.
  void AddSpan(int y, int x0, int step, const uint8_t* bgr, int count);
  // The averaged target; the reducer is spent.
  Pixels Finish();

 private:
  void FinishRow(int ty, const uint64_t* sums);
  Size source_, target_;
  std::vector<int> column_;                     // source x -> target x
  std::vector<uint32_t> per_column_, per_row_;  // source pixels per target column, row
  std::vector<uint64_t> sums_;                  // of every target row, or of `row_` alone in order
  bool in_order_ = false;
  int row_ = -1;
  Pixels out_;
};

// `pixels` at `target`: averaged where it shrinks, interpolated between the four
// nearest pixels where it grows.
Pixels Resize(const Pixels& pixels, Size target);

// What a screen of `most` shows of a picture of `full`, no larger than it in
// either direction: the middle where the picture is centred on it (an odd
// margin leaves the extra pixel on the right or at the bottom), the top-left
// corner where it is tiled from that corner.
Rect MiddlePart(Size full, Size most);
Rect CornerPart(Size full, Size most);

// Where a picture of `picture` lies on a screen of `screen` scaled to fill it
// (covering it, the proportions kept, the overflow beyond its edges) or to fit
// it (wholly on it, the proportions kept, bars beside it): its scaled size, and
// its top-left corner from the screen's, negative where it overflows. An odd
// margin puts the extra pixel on the right or at the bottom.
struct Scaled {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Scaled&) const = default;
};
Scaled FillScreen(Size picture, Size screen);
Scaled FitScreen(Size picture, Size screen);

// A bitmap of the screen's size with `pixels` on it as `at` says (a Scaled for
// the pixels' own size), `background` (blue, green, red) where they are not.
// Only what shows is ever scaled.
Pixels Compose(const Pixels& pixels, Size screen, const Scaled& at, const uint8_t* background);

// The size a picture of `full` is reduced to for `cover_for`: the cover where the
// picture is larger in either direction, clipped to the picture; else `full`.
Size ReducedSize(Size full, const CoverFor& cover_for);

// A whole JPEG, GIF, PNG or WebP file by `format`, reduced for `cover_for` where
// it can be, or only the part `crop_for` asks; any other format is refused with
// a reason.
bool Decode(Format format, std::string_view file, const CoverFor& cover_for, Decoded& out,
            std::string& error, bool coverage = false, Background background = {},
            const CropFor& crop_for = nullptr, bool upright = false);

// The part `crop_for` asks of a picture of `full`, clipped to it; the whole
// picture where it asks none.
Rect CropOf(Size full, const CropFor& crop_for);

// A complete bottom-up 24-bit BMP file of `pixels`.
std::string EncodeBmp24(const Pixels& pixels);

}  // namespace picture
