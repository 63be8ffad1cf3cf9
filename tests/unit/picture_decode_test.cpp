/*
 * Pictures made in memory are decoded from JPEG, GIF, BMP, PNG and WebP and compared with the
 * pixels they were made from. Small wrappers hide the decoders' callbacks: a cover callback names
 * the size the result must still cover, a crop callback names the part wanted, and an empty
 * callback asks for the whole picture. Where a decoder reduces or crops on the way, its result is
 * held against the whole picture reduced or cut separately. Other tests run the reducer, the
 * resizer and the placement arithmetic without any file. Pixels are three bytes, in the order
 * blue, green, red.
 */
#include "core/picture/decode.h"
#include "core/picture/bmp.h"
#include "core/picture/reduce.h"
#include "core/placement.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <random>

#include "picture_fixtures.h"

extern "C" {
#include <zlib.h>
}

using picture::Decoded;
using picture::Format;
using picture::Size;

namespace {

// Blue comes first in a pixel, so the 255 in the last place is red.
const uint8_t kRed[3] = {0, 0, 255};

// A transparency that varies across the picture, fully clear and fully solid
// included.
uint8_t VaryingAlpha(int x, int y) {
  // Columns 0 and 1 pin the two extremes in every row, so both are present however small the
  // picture is. The rest is mixed from the position: x = 2, y = 3 gives 74 + 33 = 107.
  return static_cast<uint8_t>(x == 0 ? 0 : x == 1 ? 255 : (x * 37 + y * 11) % 256);
}

// Alpha that is nowhere fully clear, alike along a row and unlike the row
// above: an encoder's best filter for it predicts each pixel from its left.
uint8_t RowAlpha(int x, int y) {
  // The remainder is at most 149, so alpha stays within 106 to 255. The whole-number division x /
  // 8 gives eight neighbours the same value, while each new row moves by 37: at x = 16, y = 1 the
  // result is 255 - 39 = 216.
  return static_cast<uint8_t>(255 - (y * 37 + x / 8) % 150);
}

// The bytes are widened to int so that Near can subtract them and get a negative difference
// instead of a wrapped one. The position is not checked, so callers must first assert the size of
// the picture, or a wrong size would be read out of range here.
std::array<int, 3> PixelAt(const picture::Pixels& px, int x, int y) {
  const uint8_t* p = px.Row(y) + x * 3;
  return {p[0], p[1], p[2]};
}

// The tolerance holds for each channel by itself, not for their sum, and its limit is included:
// with the default of 12, a channel of 243 passes for 255 and 242 does not. A tolerance of 0 asks
// for equality.
bool Near(std::array<int, 3> got, std::array<int, 3> want, int tolerance = 12) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > tolerance) return false;
  return true;
}

// A cover of width 0 leaves the callback empty, which asks for full scale. Whatever the outcome,
// the wrapper also checks the decoder's contract that an error text is set exactly when the decode
// fails, so callers need only look at the returned flag.
bool Jpeg(const std::string& file, Decoded& out, Size cover = {}) {
  picture::CoverFor cover_for;
  if (cover.width) cover_for = [cover](Size) { return cover; };
  std::string error;
  bool ok = picture::DecodeJpeg(reinterpret_cast<const uint8_t*>(file.data()), file.size(),
                                cover_for, out, error);
  EXPECT_EQ(ok, error.empty()) << error;
  return ok;
}

// Holds the GIF decoder to the same contract as the JPEG wrapper: success leaves the error text
// empty and failure fills it. No cover is passed, so the whole logical screen comes back.
bool Gif(const std::string& file, Decoded& out) {
  std::string error;
  bool ok =
      picture::DecodeGif(reinterpret_cast<const uint8_t*>(file.data()), file.size(), out, error);
  EXPECT_EQ(ok, error.empty()) << error;
  return ok;
}

}  // namespace

// Only what follows the last dot of the last path component counts, in any mix of case. So
// x.jpg.txt is not a JPEG, a dot in a folder's name lends nothing to a file without one, and a
// trailing dot gives an empty extension. A drive letter without a backslash, as in C:a.gif, does
// not get in the way.
TEST(PictureFormat, ChosenByTheExtensionAlone) {
  struct Case {
    const char* path;
    Format want;
  } cases[] = {
      {"C:\\p\\a.bmp", Format::kBmp},
      {"C:\\p\\A.ICO", Format::kIco},
      {"C:\\p\\m.Wmf", Format::kWmf},
      {"C:\\p\\m.EMF", Format::kEmf},
      {"C:\\p\\sea.JPG", Format::kJpeg},
      {"C:\\p\\sea.JpEg", Format::kJpeg},
      {"C:\\p\\anim.Gif", Format::kGif},
      {"C:\\p\\page.htm", Format::kUnknown},
      {"C:\\p\\page.HTML", Format::kUnknown},
      {"C:\\p\\x.jpg.txt", Format::kUnknown},
      {"C:\\dir.jpg\\file", Format::kUnknown},
      {"C:\\p\\noext", Format::kUnknown},
      {"C:a.gif", Format::kGif},
      {"", Format::kUnknown},
      {"C:\\p\\trailing.", Format::kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(picture::FormatOf(c.path), c.want) << c.path;
}

TEST(JpegDecode, ColourGreyAndProgressiveFilesGiveTheirSizeAndPixels) {
  // One flat colour survives lossy compression nearly unchanged, so a pixel from the middle can be
  // checked with a small tolerance.
  auto red = fixtures::MakePixels(40, 30, kRed);
  for (bool progressive : {false, true}) {
    Decoded out;
    ASSERT_TRUE(Jpeg(fixtures::EncodeJpeg(red, 95, progressive), out));
    EXPECT_EQ(out.size, (Size{40, 30}));
    EXPECT_EQ(out.pixels.width, 40);
    EXPECT_EQ(out.pixels.height, 30);
    // 40 pixels of 3 bytes make 120, which is already a multiple of four, so the stride shows no
    // padding here.
    EXPECT_EQ(out.pixels.stride, 120u);
    EXPECT_TRUE(Near(PixelAt(out.pixels, 20, 15), {0, 0, 255}));
  }
  Decoded grey;
  // The same red picture is stored with a single grey channel. The decoder must still hand out
  // three bytes per pixel, hence the equal channels and the unchanged stride of 120; code that
  // takes pixels can then treat grey and colour files alike.
  ASSERT_TRUE(Jpeg(fixtures::EncodeJpeg(red, 95, false, true), grey));
  auto p = PixelAt(grey.pixels, 3, 3);
  EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "grey comes out as equal channels";
  EXPECT_EQ(grey.pixels.stride, 120u);
}

// The scale counts eighths, and the smallest one whose result still covers the wanted size in both
// directions is chosen. For 1024 x 768 and a cover of 267 x 200, two eighths give 256 columns,
// which is too few, so three are taken, giving 384 x 288. Sides round up, so 7 x 7 at one eighth
// still covers 1 x 1. A cover larger than the picture, or none, gives the full eight.
TEST(JpegDecode, ScaledDecodeCoversTheDrawnSizeAndKeepsTheFullSize) {
  struct Case {
    Size picture, cover;
    int scale;
  } cases[] = {
      {{6000, 4000}, {267, 178}, 1}, {{1024, 768}, {267, 200}, 3}, {{800, 600}, {100, 75}, 1},
      {{800, 600}, {101, 75}, 2},    {{200, 100}, {200, 100}, 8},  {{100, 100}, {}, 8},
      {{7, 7}, {1, 1}, 1},           {{300, 200}, {400, 300}, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(picture::JpegScaleFor(c.picture, c.cover), c.scale)
        << c.picture.width << "x" << c.picture.height;

  Decoded out;
  // One column more than an eighth of 800 can give forces two eighths, so the pixels come out as
  // 200 x 150. That is larger than the cover; the decoder owes only enough pixels, while size goes
  // on reporting the file's own dimensions.
  ASSERT_TRUE(Jpeg(fixtures::EncodeJpeg(fixtures::MakePixels(800, 600)), out, {101, 75}));
  EXPECT_EQ(out.size, (Size{800, 600}));
  EXPECT_EQ(out.pixels.width, 200);
  EXPECT_EQ(out.pixels.height, 150);
}

TEST(JpegDecode, BrokenFilesFailClearlyAndLeaveTheOutputAlone) {
  // The damaged files are cut from one good file, so each differs from a readable JPEG only in the
  // way its name says. The one without an end marker loses its last two bytes and gets four zero
  // bytes instead.
  std::string good = fixtures::EncodeJpeg(fixtures::MakePixels(64, 48), 90);
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"not a jpeg", "GIF89a this is not a JPEG at all"},
      {"header only", good.substr(0, 200)},
      {"truncated", good.substr(0, good.size() / 2)},
      {"no end marker", good.substr(0, good.size() - 2) + std::string(4, '\0')},
      {"garbage body", good.substr(0, 300) + std::string(good.size(), '\xFF')},
  };
  for (const Case& c : cases) {
    Decoded out;
    // A size that none of the files has serves as a mark: if it is still there after the call, the
    // failed decode did not touch the caller's result.
    out.size = {7, 7};
    std::string error;
    bool ok = picture::DecodeJpeg(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(),
                                  nullptr, out, error);
    // With only the end marker gone the decoder may accept or refuse the file, and both are
    // allowed. If it refuses, the checks below apply to it as to the others.
    if (std::string(c.name) == "no end marker" && ok) continue;  // all rows were there
    EXPECT_FALSE(ok) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(out.size, (Size{7, 7})) << c.name;
  }
}

// Each row swaps its two halves, blue and red, against the row above, so a row put in the wrong
// place usually shows. Interlacing stores rows 0 and 8, then 4, then 2, 6 and 10, then the odd
// ones; eleven rows are enough to use all four passes.
TEST(GifDecode, FirstFrameOnTheLogicalScreen) {
  struct Case {
    const char* name;
    fixtures::GifLayout layout;
  } cases[] = {
      {"plain", {}},
      {"interlaced", {.w = 6, .h = 11, .fw = 6, .fh = 11, .interlaced = true}},
      {"local colour table", {.global_map = false}},
  };
  for (const Case& c : cases) {
    Decoded out;
    ASSERT_TRUE(Gif(fixtures::EncodeGif(c.layout), out)) << c.name;
    EXPECT_EQ(out.size, (Size{c.layout.w, c.layout.h})) << c.name;
    for (int y = 0; y < c.layout.fh; ++y)
      for (int x = 0; x < c.layout.fw; ++x) {
        // Red is the right half on even rows and the left half on odd ones. In a frame six wide, x
        // = 4 is red at y = 0 and blue at y = 1.
        bool red = (x >= c.layout.fw / 2) != (y % 2 == 1);
        std::array<int, 3> want = red ? std::array{0, 0, 255} : std::array{255, 0, 0};
        ASSERT_EQ(PixelAt(out.pixels, x, y), want) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(GifDecode, TransparencyAndUncoveredCanvasShowWhite) {
  Decoded out;
  // The 4 x 2 frame starts at (2, 1) on an 8 x 6 screen, so canvas pixel (2, 1) is the frame's
  // first pixel, in its transparent left half, and (4, 1) is the first pixel of its right half.
  // Positions read from the result are always those of the screen, not of the frame.
  ASSERT_TRUE(Gif(fixtures::EncodeGif(
                      {.w = 8, .h = 6, .left = 2, .top = 1, .fw = 4, .fh = 2, .transparent = true}),
                  out));
  EXPECT_EQ(out.size, (Size{8, 6}));
  std::array<int, 3> white{255, 255, 255};
  EXPECT_EQ(PixelAt(out.pixels, 0, 0), white) << "outside the frame";
  EXPECT_EQ(PixelAt(out.pixels, 2, 1), white) << "transparent index";
  EXPECT_EQ(PixelAt(out.pixels, 4, 1), (std::array{0, 0, 255})) << "red half of row 0";
}

TEST(GifDecode, BrokenFilesFailClearly) {
  std::string good = fixtures::EncodeGif({.w = 32, .h = 32, .fw = 32, .fh = 32});
  std::string huge = good;
  // Bytes 6 to 9 hold the screen's width and height, two bytes each. The pixel data stays that of
  // a 32 x 32 frame, so only the claimed canvas is out of proportion.
  huge[6] = huge[7] = huge[8] = huge[9] = '\xFF';  // a 65535 x 65535 screen
  // The first 13 bytes are the signature and the screen's description, and the next 6 a colour
  // table of two entries. The zero screen is built with an explicit length of 14, because a plain
  // C string would end at its first zero byte.
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"not a gif", "\xFF\xD8\xFF\xE0 not a GIF"},
      {"header only", good.substr(0, 13)},
      {"truncated pixels", good.substr(0, good.size() - 12)},
      {"no picture", good.substr(0, 13 + 6) + ";"},
      {"zero screen", std::string("GIF89a\0\0\0\0\0\0\0;", 14)},
      {"screen too large", huge},
  };
  for (const Case& c : cases) {
    Decoded out;
    out.size = {7, 7};
    std::string error;
    EXPECT_FALSE(picture::DecodeGif(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(),
                                    out, error))
        << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(out.size, (Size{7, 7})) << c.name;
  }
}

TEST(Bmp24, BottomUpRowsPaddedToFourBytes) {
  // Three pixels take 9 bytes and are padded to 12, so a width of 3 makes a forgotten padding show
  // up in the file's size: 54 bytes of headers and two rows of 12 give 78.
  picture::Pixels px = fixtures::MakePixels(3, 2, kRed);
  px.Row(0)[0] = 0x11;  // first pixel of the top row
  std::string bmp = picture::EncodeBmp24(px);
  ASSERT_EQ(bmp.size(), 54u + 2 * 12);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  // Copying the bytes avoids reading a 32-bit value at an odd address: the headers start at offset
  // 0 of the file, but fields such as the one at 2 are not aligned to four. The result is right on
  // a little-endian machine, as BMP stores its numbers that way.
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, &bmp[at], 4);
    return v;
  };
  // The fields read are the file's size at 2, the start of the pixels at 10, the width at 18, the
  // height at 22 and the bits per pixel at 28. A positive height is what tells a reader that the
  // rows run from the bottom up.
  EXPECT_EQ(u32(2), bmp.size());
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(18), 3u);
  EXPECT_EQ(u32(22), 2u);
  EXPECT_EQ(static_cast<uint8_t>(bmp[28]), 24);
  EXPECT_EQ(static_cast<uint8_t>(bmp[54 + 12]), 0x11) << "the top row is stored last";
  EXPECT_EQ(static_cast<uint8_t>(bmp[54]), 0x00);

  picture::Pixels none;
  // A picture with an empty side is refused, and so is one of 70000 x 70000, whose 4.9 billion
  // pixels no longer fit in 32 bits. A refusal must leave no buffer behind.
  EXPECT_FALSE(none.Allocate(0, 5));
  EXPECT_FALSE(none.Allocate(70000, 70000));
  EXPECT_TRUE(none.data.empty());
}

TEST(Bmp24, CheckAcceptsWholeFilesOnly) {
  std::string good = picture::EncodeBmp24(fixtures::MakePixels(20, 10));
  std::string top_down = good;
  int32_t minus_ten = -10;
  // A negative height marks rows stored from the top down. The check must accept it and still
  // report 10, not -10, as the expected size below shows.
  std::memcpy(&top_down[22], &minus_ten, 4);
  std::string no_offset = good;
  // Both low bytes of the pixel offset become 255, so the pixels would start at 65535 or beyond,
  // while the whole file is 54 + 10 * 60 = 654 bytes long.
  no_offset[10] = '\xFF', no_offset[11] = '\xFF';
  struct Case {
    const char* name;
    std::string file;
    bool ok;
  } cases[] = {
      {"whole", good, true},
      {"top-down rows", top_down, true},
      {"one byte short", good.substr(0, good.size() - 1), false},
      {"headers only", good.substr(0, 54), false},
      {"shorter than a header", good.substr(0, 20), false},
      {"not a bitmap", "GIF89a" + good.substr(6), false},
      {"offset past the end", no_offset, false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    picture::Size size;
    std::string error;
    EXPECT_EQ(picture::CheckBmp(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(),
                                size, error),
              c.ok)
        << c.name;
    if (c.ok)
      EXPECT_EQ(size, (Size{20, 10})) << c.name;
    else
      EXPECT_FALSE(error.empty()) << c.name;
  }
}

// A small fuzzer run on every test pass: damaged files must fail or decode,
// never read outside their buffers (the sanitizers watch).
TEST(PictureDecode, RandomlyDamagedFilesNeverCrash) {
  // One seed for each way of storing pixels: plain and progressive JPEG, interlaced GIF, BMP,
  // interlaced PNG with alpha, and lossy and lossless WebP. The pictures are tiny, so that random
  // damage often hits the headers and tables and the many rounds stay quick.
  const std::string seeds[] = {
      fixtures::EncodeJpeg(fixtures::MakePixels(40, 24), 80),
      fixtures::EncodeJpeg(fixtures::MakePixels(24, 40), 80, true),
      fixtures::EncodeGif(
          {.w = 12, .h = 9, .left = 2, .top = 1, .fw = 8, .fh = 6, .interlaced = true}),
      picture::EncodeBmp24(fixtures::MakePixels(9, 7)),
      fixtures::EncodePng(fixtures::MakePixels(11, 7), {.interlaced = true}, VaryingAlpha),
      fixtures::EncodeWebp(fixtures::MakePixels(11, 7), false, VaryingAlpha),
      fixtures::EncodeWebp(fixtures::MakePixels(11, 7), true),
  };
  // The fixed seed makes every run damage the files in the same way, so a failure can be repeated.
  // Adding a seed file, or changing how many numbers a round draws, changes the damage done in all
  // later rounds.
  std::mt19937 rng(2026);
  for (const std::string& seed : seeds) {
    for (int round = 0; round < 400; ++round) {
      // Each round damages a fresh copy. Otherwise the damage would pile up, and later rounds
      // would mostly test files that are refused at their first bytes.
      std::string file = seed;
      switch (rng() % 3) {
        case 0:  // damaged bytes
          for (int n = 1 + static_cast<int>(rng() % 8); n > 0; --n)
            file[rng() % file.size()] = static_cast<char>(rng());
          break;
        case 1:  // cut short
          // The remainder is below the old size, so the file always loses at least one byte and
          // may end up empty.
          file.resize(rng() % file.size());
          break;
        default:  // a run of bytes doubled
          size_t at = rng() % file.size();
          // Up to 31 bytes are repeated in place, which shifts all that follows and so puts stored
          // lengths and offsets out of step with the data. Near the end of the file substr returns
          // what is left.
          file.insert(at, file.substr(at, rng() % 32));
          break;
      }
      const auto* data = reinterpret_cast<const uint8_t*>(file.data());
      Decoded out;
      std::string error;
      picture::Size size;
      // The results are ignored on purpose: a damaged file may still decode, and either outcome
      // will do. Every file goes to each of these decoders, whatever its own format, and the same
      // result object is used again, so decoding over an earlier picture is exercised as well.
      picture::DecodeJpeg(
          data, file.size(),
          [](Size) {
            return Size{5, 5};
          },
          out, error);
      picture::DecodeJpeg(data, file.size(), nullptr, out, error);
      picture::DecodeGif(data, file.size(), out, error);
      for (Format f : {Format::kPng, Format::kWebp})
        for (const picture::CoverFor& cover : {picture::CoverFor(), picture::CoverFor([](Size) {
                                                 return Size{3, 2};
                                               })})
          picture::Decode(f, file, cover, out, error, true);
      picture::CheckBmp(data, file.size(), size, error);
    }
  }
}

namespace {

// Decoding a BMP takes two steps: ParseBmp checks the headers and fills the layout, then DecodeBmp
// fetches the pixel bytes it needs through a callback. The layout means nothing if parsing failed,
// hence the early return. The error text is dropped here, so a failing caller learns only that it
// failed.
bool DecodeBmpFile(const std::string& file, Decoded& out, Size cover = {}) {
  picture::BmpLayout layout;
  std::string error;
  const auto* data = reinterpret_cast<const uint8_t*>(file.data());
  if (!picture::ParseBmp(data, file.size(), file.size(), layout, error)) return false;
  picture::CoverFor cover_for;
  if (cover.width) cover_for = [cover](Size) { return cover; };
  // Stands in for reading from a file on disk. A request that passes the end is refused as a whole
  // and nothing is copied, which is how the decoder learns that the data stops early.
  auto read = [&](uint64_t at, uint8_t* buf, size_t n) {
    if (at + n > file.size()) return false;
    std::memcpy(buf, data + at, n);
    return true;
  };
  return picture::DecodeBmp(layout, read, cover_for, out, error);
}

}  // namespace

using fixtures::BmpKind;
using fixtures::Colour;
using fixtures::MakeBmp;

TEST(BmpDecode, EveryPlainKindGivesItsColours) {
  // Eight colours of the 3 x 2 picture, row by row, and their stored forms.
  const std::vector<Colour> colours = {{0, 0, 255},     {0, 255, 0},    {255, 0, 0},
                                       {255, 255, 255}, {16, 128, 240}, {0, 0, 0}};
  // Position (2, 1) is entry 1 * 3 + 2 = 5, the black one. The same formula serves as the palette
  // index, so the palette kinds and the direct colour kinds must all give the same picture.
  auto at = [&](int x, int y) { return colours[static_cast<size_t>(y * 3 + x)]; };
  auto index = [](int x, int y) { return static_cast<uint32_t>(y * 3 + x); };
  // Each channel is scaled from 0-255 to the range its mask can hold and moved to the mask's
  // place. For 5-6-5, red 240 becomes 240 * 31 / 255 = 29 and is shifted up by 11.
  auto pack = [&](const uint32_t(&m)[3], int x, int y) {
    const Colour c = at(x, y);
    uint32_t v = 0;
    for (int ch = 0; ch < 3; ++ch) {  // masks red, green, blue; colour blue, green, red
      // The shift is the number of zero bits below the mask. The search needs a mask with at least
      // one bit set; the palette and 24-bit kinds have none, but they return their value before
      // pack is called.
      uint32_t mask = m[ch], shift = 0;
      while (!((mask >> shift) & 1)) ++shift;
      const uint32_t max = mask >> shift;
      v |= (static_cast<uint32_t>(c[2 - ch]) * max / 255) << shift;
    }
    return v;
  };
  // The ten entries after the real colours are a grey that occurs nowhere in the picture, so an
  // index read wrongly beyond the first six shows up as a wrong colour.
  std::vector<Colour> palette16(colours);
  palette16.resize(16, {9, 9, 9});
  // Each kind gives its name, bits per pixel, compression code, whether rows run top-down, and the
  // channel masks. Code 3 means that the file carries the masks itself; the last kind puts blue in
  // the highest byte, so a decoder that assumed the usual order would fail on it.
  const BmpKind kinds[] = {
      {"4-bit palette", 4, 0, false, {}},
      {"8-bit palette, top-down", 8, 0, true, {}},
      {"16-bit 5-5-5", 16, 0, false, {0x7C00, 0x03E0, 0x001F}},
      {"16-bit fields 5-6-5", 16, 3, false, {0xF800, 0x07E0, 0x001F}},
      {"24-bit", 24, 0, false, {}},
      {"24-bit top-down", 24, 0, true, {}},
      {"32-bit", 32, 0, false, {0xFF0000, 0xFF00, 0xFF}},
      {"32-bit fields, blue high", 32, 3, false, {0xFF00, 0xFF0000, 0xFF000000}},
  };
  for (const BmpKind& k : kinds) {
    SCOPED_TRACE(k.name);
    const std::string file = MakeBmp(
        k, 3, 2, k.bits <= 8 ? palette16 : std::vector<Colour>{}, [&](int x, int y) -> uint32_t {
          if (k.bits <= 8) return index(x, y);
          // Blue goes in the lowest byte, so that writing the value lowest byte first gives the
          // stored order blue, green, red.
          if (k.bits == 24) {
            const Colour c = at(x, y);
            return static_cast<uint32_t>(c[0] | c[1] << 8 | c[2] << 16);
          }
          return pack(k.masks, x, y);
        });
    Decoded d;
    ASSERT_TRUE(DecodeBmpFile(file, d));
    EXPECT_EQ(d.size, (Size{3, 2}));
    // Only the 16-bit kinds lose precision: blue 16 packs to 16 * 31 / 255 = 1 and reads back as
    // about 8, a difference of 8. The other kinds must match exactly.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_TRUE(Near(PixelAt(d.pixels, x, y), at(x, y), k.bits == 16 ? 8 : 0)) << x << "," << y;
  }
  // One bit per pixel: a checkerboard of the palette's two colours.
  const std::string mono = MakeBmp({"1-bit", 1, 0, false, {}}, 9, 3, {{0, 0, 0}, {255, 255, 255}},
                                   [](int x, int y) { return static_cast<uint32_t>((x + y) % 2); });
  Decoded d;
  // Nine pixels need one bit of a second byte, and each row is then padded to four bytes, so both
  // the step to the next byte and the row's padding are covered.
  ASSERT_TRUE(DecodeBmpFile(mono, d));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(PixelAt(d.pixels, x, y)[0], (x + y) % 2 ? 255 : 0) << x << "," << y;
}

TEST(BmpDecode, RunLengthKindsGiveTheirColours) {
  // Four colours of a 6 x 4 picture; each case's data and the palette indices
  // it gives, top row first ('.' is what the data never sets: index 0).
  const std::vector<Colour> palette = {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
  using namespace std::string_literals;
  // A pair is a count and a value; a count of 0 starts a command: 0 ends the line, 1 ends the
  // picture, 2 jumps right and up by the next two bytes, and 3 or more announces that many literal
  // pixels, padded to a word. Rows are stored bottom first, so the first packed line is the last
  // one in want. The strings contain zero bytes, which the s suffix keeps.
  struct Case {
    const char* name;
    int bits;
    std::string packed;
    const char* want;
  } cases[] = {
      {"8 bits: runs and an end of line per row", 8,
       "\x06\x01\x00\x00"s
       "\x03\x02\x03\x03\x00\x00"s
       "\x06\x03\x00\x00"s
       "\x02\x01\x04\x02\x00\x01"s,
       "112222"
       "333333"
       "222333"
       "111111"},
      {"8 bits: literals, an odd count padded to a word", 8,
       "\x00\x03\x01\x02\x03\x00\x03\x03\x00\x00"s
       "\x00\x04\x03\x02\x01\x01\x02\x02\x00\x00"s
       "\x06\x02\x00\x00"s
       "\x06\x01\x00\x01"s,
       "111111"
       "222222"
       "321122"
       "123333"},
      {"8 bits: a jump, an early end of line and of the picture", 8,
       "\x02\x01\x00\x02\x03\x01\x01\x03\x00\x00"s
       "\x01\x02\x00\x01"s,
       "......"
       "2....."
       ".....3"
       "11...."},
      {"8 bits: runs past the edge are cut at it", 8,
       "\x09\x01\x00\x00"s
       "\x00\x08\x02\x02\x02\x02\x02\x02\x02\x02\x00\x00"s
       "\x06\x03\x00\x00"s
       "\x06\x01\x00\x01"s,
       "111111"
       "333333"
       "222222"
       "111111"},
      {"4 bits: runs alternate their two indices", 4,
       "\x06\x12\x00\x00"s
       "\x06\x33\x00\x00"s
       "\x05\x21\x00\x00"s
       "\x06\x23\x00\x01"s,
       "232323"
       "21212."
       "333333"
       "121212"},
      {"4 bits: literals of odd counts, padded to a word", 4,
       "\x00\x03\x12\x30\x03\x22\x00\x00"s
       "\x00\x05\x32\x13\x20\x00\x01\x10\x00\x00"s
       "\x06\x11\x00\x01"s,
       "......"
       "111111"
       "321321"
       "123222"},
  };
  // In the jump case, two pixels of index 1 start the bottom row, the jump by 3 and 1 leads to
  // column 5 of the row above, and a single 3 is set there. The end of line then moves to the
  // start of the third row from the bottom, which gets one 2. Everything skipped on the way stays
  // index 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pictures are 6 wide, so four-bit rows end after three full bytes and a run of nine has
    // three pixels too many. The excess must be dropped, not carried into the next row.
    const std::string file = fixtures::MakeRleBmp(c.bits, 6, 4, palette, c.packed);
    Decoded d;
    ASSERT_TRUE(DecodeBmpFile(file, d));
    ASSERT_EQ(d.size, (Size{6, 4}));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const char w = c.want[y * 6 + x];
        const Colour colour = palette[w == '.' ? 0 : static_cast<size_t>(w - '0')];
        EXPECT_EQ(PixelAt(d.pixels, x, y), colour) << x << "," << y;
      }
  }
  // Cut short: the rows it never reached are index 0, not garbage.
  const std::string cut = fixtures::MakeRleBmp(8, 6, 4, palette, "\x06\x01"s);
  // The data holds a single run of six and no end of picture. The run fills the bottom row, which
  // is y = 3 in the result, and the decode still counts as a success.
  Decoded d;
  ASSERT_TRUE(DecodeBmpFile(cut, d));
  EXPECT_EQ(PixelAt(d.pixels, 0, 3), palette[1]);
  EXPECT_EQ(PixelAt(d.pixels, 0, 0), palette[0]);
}

TEST(Reduce, AveragesTheSourcePixelsThatFallInEachTargetPixel) {
  // 5 x 3 into 2 x 2: columns 0-2 and 3-4, rows 0-1 and 2.
  picture::Pixels src;
  src.Allocate(5, 3);
  // Only blue is written, with values from 0 to 140 in steps of 10, so every source pixel is
  // different and an average shows exactly which ones went into it.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) src.Row(y)[x * 3] = static_cast<uint8_t>(10 * (y * 5 + x));
  picture::Reducer r;
  ASSERT_TRUE(r.Start({5, 3}, {2, 2}));
  for (int y : {2, 0, 1}) r.AddRow(y, src.Row(y));  // any order
  const picture::Pixels out = r.Finish();
  ASSERT_EQ(out.width, 2);
  ASSERT_EQ(out.height, 2);
  // The averages are 210 / 6 = 35, 240 / 4 = 60, 330 / 3 = 110 and 270 / 2 = 135. The groups
  // differ in size, so dividing by one fixed count would fail; byte 3 of a row is the blue of its
  // second pixel.
  EXPECT_EQ(out.Row(0)[0], (0 + 10 + 20 + 50 + 60 + 70) / 6);
  EXPECT_EQ(out.Row(0)[3], (30 + 40 + 80 + 90) / 4);
  EXPECT_EQ(out.Row(1)[0], (100 + 110 + 120) / 3);
  EXPECT_EQ(out.Row(1)[3], (130 + 140) / 2);
  // One side that grows is enough for a refusal: 4 to 5 columns, although the rows shrink from 4
  // to 2.
  EXPECT_FALSE(picture::Reducer().Start({4, 4}, {5, 2})) << "a reducer never enlarges";
  // Rows in order, either way, holding one target row of sums: the same result.
  for (const std::array<int, 3>& order : {std::array{0, 1, 2}, std::array{2, 1, 0}}) {
    picture::Reducer in_order;
    ASSERT_TRUE(in_order.Start({5, 3}, {2, 2}, true));
    for (int y : order) in_order.AddRow(y, src.Row(y));
    EXPECT_EQ(in_order.Finish().data, out.data) << order[0];
  }
}

TEST(Reduce, BmpAndGifPicturesLargerThanTheCoverArriveReduced) {
  // Reading a band of rows at a time and reducing on the way gives what reducing
  // the whole decoded picture gives.
  const picture::Pixels px = fixtures::MakePixels(301, 97);
  const std::string bmp = picture::EncodeBmp24(px);
  const std::string gif = fixtures::EncodeGif(
      {.w = 301, .h = 97, .left = 50, .top = 10, .fw = 200, .fh = 60, .interlaced = true});
  Decoded whole_gif;
  std::string error;
  ASSERT_TRUE(picture::DecodeGif(reinterpret_cast<const uint8_t*>(gif.data()), gif.size(),
                                 whole_gif, error));
  // The three covers reduce both sides, only the height, and only the width, so a side that keeps
  // its size is tested as well.
  for (const Size cover : {Size{100, 32}, Size{301, 50}, Size{7, 97}}) {
    SCOPED_TRACE(std::to_string(cover.width) + "x" + std::to_string(cover.height));
    for (const picture::Pixels* whole :
         {&px, static_cast<const picture::Pixels*>(&whole_gif.pixels)}) {
      // The expected result comes from the whole picture, fed row by row to a separate reducer.
      // The comparison is byte for byte, so the decoders must group and round just as the reducer
      // does; being close is not enough.
      picture::Reducer r;
      ASSERT_TRUE(r.Start({301, 97}, cover));
      for (int y = 0; y < 97; ++y) r.AddRow(y, whole->Row(y));
      const picture::Pixels want = r.Finish();
      Decoded got;
      // The address tells which source is being tested, and so which decoder has to run.
      if (whole == &px) {
        ASSERT_TRUE(DecodeBmpFile(bmp, got, cover));
      } else {
        ASSERT_TRUE(picture::DecodeGif(reinterpret_cast<const uint8_t*>(gif.data()), gif.size(),
                                       got, error, [cover](Size) { return cover; }));
      }
      EXPECT_EQ(got.size, (Size{301, 97})) << "the picture's own size is kept";
      EXPECT_EQ(got.pixels.data, want.data);
    }
  }
  // A cover the picture fits in leaves it whole.
  Decoded got;
  ASSERT_TRUE(DecodeBmpFile(bmp, got, {400, 400}));
  EXPECT_EQ(got.pixels.data, px.data);
}

TEST(Resize, ShrinksByAveragingAndGrowsBetweenNeighbours) {
  // Growing: a left-black, right-white picture keeps its halves and its edge
  // pixels, with a ramp between them.
  picture::Pixels halves;
  halves.Allocate(2, 1);
  // Only the second pixel is written; the first keeps the zero bytes that a new buffer is expected
  // to hold, which makes it black.
  std::memset(halves.Row(0) + 3, 255, 3);
  const picture::Pixels wide = picture::Resize(halves, {8, 3});
  ASSERT_EQ(wide.width, 8);
  ASSERT_EQ(wide.height, 3);
  for (int y = 0; y < 3; ++y) {
    // The centre of the first target pixel falls at 0.5 * 2 / 8 - 0.5 = -0.375, left of the first
    // source pixel, so it must be held at that pixel and not fade. The last one lies as far beyond
    // the right end.
    EXPECT_EQ(wide.Row(y)[0], 0);
    EXPECT_EQ(wide.Row(y)[7 * 3], 255);
    // The ramp's values are not fixed, only that they never fall from left to right, so the exact
    // weighting between neighbours may change without breaking this.
    for (int x = 1; x < 8; ++x) EXPECT_GE(wide.Row(y)[x * 3], wide.Row(y)[(x - 1) * 3]);
  }
  // Shrinking is the reducer's average; one way up and the other down does both.
  const picture::Pixels px = fixtures::MakePixels(90, 30);
  picture::Reducer r;
  ASSERT_TRUE(r.Start({90, 30}, {30, 10}));
  for (int y = 0; y < 30; ++y) r.AddRow(y, px.Row(y));
  EXPECT_EQ(picture::Resize(px, {30, 10}).data, r.Finish().data);
  // The width shrinks from 90 to 45 while the height grows from 30 to 60, so one call has to take
  // both routes. Only the size is checked for this case.
  const picture::Pixels mixed = picture::Resize(px, {45, 60});
  EXPECT_EQ(mixed.width, 45);
  EXPECT_EQ(mixed.height, 60);
  EXPECT_EQ(picture::Resize(px, {90, 30}).data, px.data) << "the same size is a copy";
}

// Each side keeps the smaller of the picture and the limit, and half of what is left over, rounded
// down, becomes the offset: 9 columns cut to 4 leave 5, so 2 go on the left and 3 on the right.
// The corner part has the same size but starts at 0, 0.
TEST(ShownPart, TheMiddleWhereCentredAndTheCornerWhereTiled) {
  const Size picture{9, 7};
  struct Case {
    Size most;
    picture::Rect middle;
  } cases[] = {
      {{9, 7}, {0, 0, 9, 7}},    // the same size: whole
      {{20, 20}, {0, 0, 9, 7}},  // larger: whole, never padded
      {{5, 7}, {2, 0, 5, 7}},    // narrower: the middle columns
      {{4, 7}, {2, 0, 4, 7}},    // an odd margin: the extra column falls on the right
      {{9, 2}, {0, 2, 9, 2}},    // lower: the middle rows
      {{3, 3}, {3, 2, 3, 3}},    // both
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.most.width << "x" << c.most.height);
    EXPECT_EQ(place::MiddlePart(picture, c.most), c.middle);
    EXPECT_EQ(place::CornerPart(picture, c.most),
              (picture::Rect{0, 0, c.middle.width, c.middle.height}));
  }
}

// Fill takes the larger of the two scale factors and lets the rest hang over, which gives negative
// offsets; fit takes the smaller and leaves bars. For 4000 x 1000 on 1024 x 768, fill scales by
// 0.768 to 3072 x 768 at left -1024, and fit by 0.256 to 1024 x 256 at top 256.
TEST(FillAndFit, ScaleKeepingTheProportions) {
  using place::Scaled;
  const Size screen{1024, 768};
  struct Case {
    const char* what;
    Size picture;
    Scaled fill, fit;
  } cases[] = {
      {"the screen's proportions, larger", {2048, 1536}, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
      {"the screen's proportions, smaller", {512, 384}, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
      {"wider, larger", {4000, 1000}, {-1024, 0, 3072, 768}, {0, 256, 1024, 256}},
      {"taller, larger", {1000, 2000}, {0, -640, 1024, 2048}, {320, 0, 384, 768}},
      {"wider, smaller", {200, 50}, {-1024, 0, 3072, 768}, {0, 256, 1024, 256}},
      {"taller, smaller", {60, 90}, {0, -384, 1024, 1536}, {256, 0, 512, 768}},
      // Odd margins: the extra pixel goes right or down, for the crop and the bars.
      {"fill crops an odd width", {1027, 768}, {-1, 0, 1027, 768}, {0, 1, 1024, 766}},
      {"fit leaves odd bars", {1021, 768}, {0, -1, 1024, 770}, {1, 0, 1021, 768}},
      {"a line", {5000, 1}, {-1919488, 0, 3840000, 768}, {0, 383, 1024, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(place::FillScreen(c.picture, screen), c.fill) << c.what << " (fill)";
    EXPECT_EQ(place::FitScreen(c.picture, screen), c.fit) << c.what << " (fit)";
  }
  // A picture with an empty side has no proportions to keep, so the answer is an empty place
  // instead of a division by zero.
  EXPECT_EQ(place::FillScreen({0, 5}, screen), Scaled{});
}

TEST(FillAndFit, ComposeShowsThePictureWhereItLiesAndTheBackgroundBeside) {
  // Left half red, right half green, 40 x 10: wider than a 20 x 20 screen.
  picture::Pixels px;
  // The two halves meet at column 20, so which colour shows at a screen edge tells which part of
  // the picture lies there.
  ASSERT_TRUE(px.Allocate(40, 10));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = px.Row(y) + x * 3;
      p[0] = 0, p[1] = x < 20 ? 0 : 255, p[2] = x < 20 ? 255 : 0;
    }
  const Size screen{20, 20};
  const uint8_t grey[3] = {128, 128, 128};
  auto at = [](const picture::Pixels& p, int x, int y) {
    const uint8_t* q = p.Row(y) + x * 3;
    return std::array<int, 3>{q[0], q[1], q[2]};
  };
  const std::array<int, 3> red{0, 0, 255}, green{0, 255, 0}, background{128, 128, 128};

  // Fit: 20 x 5 in the middle, grey bars above and below.
  const picture::Pixels fit = place::Compose(px, screen, place::FitScreen({40, 10}, screen), grey);
  ASSERT_EQ(fit.width, 20);
  ASSERT_EQ(fit.height, 20);
  EXPECT_EQ(at(fit, 10, 0), background);
  EXPECT_EQ(at(fit, 10, 19), background);
  EXPECT_EQ(at(fit, 2, 10), red);
  EXPECT_EQ(at(fit, 17, 10), green);

  // Fill: 80 x 20, its middle quarter shown: the red half's right end, the green's left.
  const picture::Pixels fill =
      place::Compose(px, screen, place::FillScreen({40, 10}, screen), grey);
  ASSERT_EQ(fill.width, 20);
  for (int y : {0, 19}) {
    EXPECT_EQ(at(fill, 0, y), red);
    EXPECT_EQ(at(fill, 19, y), green);
  }
}

TEST(FillAndFit, AnEnlargedPictureLiesWhereTheExactGeometryPutsIt) {
  // Each source pixel tells where it lies: blue is twice its column, green
  // twice its row, so a shown pixel says which source point it came from.
  struct Case {
    // No source here is wider than 121 or higher than 127 pixels, so twice the largest position,
    // 252, still fits in a byte. Larger pictures would wrap around and lose the position.
    const char* what;
    Size picture, screen;
  } cases[] = {
      {"filled, cropped at the sides", {120, 90}, {1024, 700}},
      {"filled, cropped above and below", {110, 127}, {1024, 768}},
      {"filled, odd margins", {121, 91}, {1023, 767}},
  };
  const uint8_t black[3] = {0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    picture::Pixels px;
    ASSERT_TRUE(px.Allocate(c.picture.width, c.picture.height));
    for (int y = 0; y < px.height; ++y)
      for (int x = 0; x < px.width; ++x) {
        uint8_t* p = px.Row(y) + x * 3;
        p[0] = static_cast<uint8_t>(2 * x), p[1] = static_cast<uint8_t>(2 * y), p[2] = 0;
      }
    const place::Scaled at = place::FillScreen(c.picture, c.screen);
    const picture::Pixels shown = place::Compose(px, c.screen, at, black);
    ASSERT_EQ(shown.width, c.screen.width);
    // Pixel centres line up; the edges show the edge pixels.
    auto exact = [](int s, int offset, int scaled, int source) {
      const double v = (s - offset + 0.5) * source / scaled - 0.5;
      return std::clamp(v, 0.0, source - 1.0);
    };
    // Every seventh row is enough to follow the vertical mapping and keeps the test quick; each of
    // those rows is checked in full.
    for (int y = 0; y < c.screen.height; y += 7)
      for (int x = 0; x < c.screen.width; ++x) {
        const uint8_t* p = shown.Row(y) + x * 3;
        // Half the blue value is the source column, so the allowed 0.5 is half a source pixel, or
        // one step of the stored byte. That leaves room for rounding, but not for a picture
        // shifted by half a pixel or more.
        ASSERT_NEAR(p[0] / 2.0, exact(x, at.left, at.width, c.picture.width), 0.5) << x << "," << y;
        ASSERT_NEAR(p[1] / 2.0, exact(y, at.top, at.height, c.picture.height), 0.5)
            << x << "," << y;
      }
  }
}

namespace {

// A failed decode is recorded but does not stop the test, and an empty result is returned. Callers
// that go on to read pixels therefore assert the size first. A cover of width 0 asks for the whole
// picture.
Decoded DecodeOrFail(Format format, const std::string& file, Size cover = {},
                     picture::Background background = {}) {
  picture::CoverFor cover_for;
  if (cover.width) cover_for = [cover](Size) { return cover; };
  Decoded out;
  std::string error;
  EXPECT_TRUE(picture::Decode(format, file, cover_for, out, error, true, background)) << error;
  return out;
}

// What a picture of `px` with `alpha` gives over `background`, and what it covers.
std::array<int, 3> Over(std::array<int, 3> colour, int a, const picture::Background& background) {
  // The 127 makes the division round to the nearest value. Colour 200 with alpha 107 over 128
  // gives (21400 + 18944 + 127) / 255 = 158. Alpha 255 returns the colour itself and alpha 0 the
  // background, both exactly.
  std::array<int, 3> out;
  for (int c = 0; c < 3; ++c) out[c] = (colour[c] * a + background.bgr[c] * (255 - a) + 127) / 255;
  return out;
}

// The yardstick for decoders that reduce on the way: the same reducer, fed with a picture that is
// already complete. The target must not be larger than the picture in either direction, or Start
// refuses.
picture::Pixels Reduced(const picture::Pixels& whole, Size target) {
  picture::Reducer r;
  EXPECT_TRUE(r.Start({whole.width, whole.height}, target));
  for (int y = 0; y < whole.height; ++y) r.AddRow(y, whole.Row(y));
  return r.Finish();
}

}  // namespace

// Each switch opens its own format only: with the other three on, a .heic file is still unknown.
// JPEG needs no switch. The extension must match as a whole, so .heics is not taken for .heic,
// while .heif and .hif lead to the same format as .heic.
TEST(PictureFormat, TheExtraFormatsOnlyWhereTurnedOn) {
  struct Case {
    const char* path;
    picture::ExtraFormats extra;
    Format want;
  } cases[] = {
      {"C:\\p\\a.png", {}, Format::kUnknown},
      {"C:\\p\\a.webp", {}, Format::kUnknown},
      {"C:\\p\\a.PNG", {.png = true}, Format::kPng},
      {"C:\\p\\a.png", {.webp = true}, Format::kUnknown},
      {"C:\\p\\a.WebP", {.webp = true}, Format::kWebp},
      {"C:\\p\\a.webp", {.png = true}, Format::kUnknown},
      {"C:\\p\\a.jpg", {.png = true, .webp = true}, Format::kJpeg},
      {"C:\\p.png\\a", {.png = true, .webp = true}, Format::kUnknown},
      {"C:\\p\\a.heic", {.png = true, .webp = true, .avif = true}, Format::kUnknown},
      {"C:\\p\\a.HEIC", {.heic = true}, Format::kHeic},
      {"C:\\p\\a.Heif", {.heic = true}, Format::kHeic},
      {"C:\\p\\a.hif", {.heic = true}, Format::kHeic},
      {"C:\\p\\a.avif", {.heic = true}, Format::kUnknown},
      {"C:\\p\\a.AVIF", {.avif = true}, Format::kAvif},
      {"C:\\p\\a.heics", {.heic = true, .avif = true}, Format::kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(picture::FormatOf(c.path, c.extra), c.want) << c.path;
}

TEST(PngDecode, EveryKindGivesItsPixelsAndItsTransparency) {
  // Odd sizes, so that every pass of an interlaced picture is a partial one.
  const picture::Pixels px = fixtures::MakeGrainyPixels(13, 9);
  using fixtures::PngKind;
  struct Case {
    const char* name;
    PngKind kind;
    bool alpha;
  } cases[] = {
      {"colour", {}, false},
      {"colour, 16 bits", {.sixteen = true}, false},
      {"gray", {.gray = true}, false},
      {"colour and alpha", {}, true},
      {"gray and alpha, 16 bits", {.sixteen = true, .gray = true}, true},
      {"interlaced colour", {.interlaced = true}, false},
      {"interlaced colour and alpha", {.interlaced = true}, true},
  };
  const picture::Background white, teal{{128, 128, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file =
        fixtures::EncodePng(px, c.kind, c.alpha ? fixtures::AlphaAt(VaryingAlpha) : nullptr);
    // The same file is shown over two backgrounds. Solid pictures must look the same over both,
    // while blended pixels must follow the background given, so one that was fixed to white would
    // fail on the second round.
    for (const picture::Background& background : {white, teal}) {
      const Decoded d = DecodeOrFail(Format::kPng, file, {}, background);
      ASSERT_EQ(d.size, (Size{13, 9}));
      ASSERT_EQ(d.pixels.width, 13);
      EXPECT_EQ(d.coverage.data.empty(), !c.alpha) << "coverage only for a see-through picture";
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) {
          std::array<int, 3> colour = PixelAt(px, x, y);
          // The expected grey is the source's green channel, repeated three times.
          if (c.kind.gray) colour = {colour[1], colour[1], colour[1]};
          const int a = c.alpha ? VaryingAlpha(x, y) : 255;
          ASSERT_EQ(PixelAt(d.pixels, x, y), Over(colour, a, background)) << x << "," << y;
          // Coverage is a picture of its own that holds the alpha in all three channels. It keeps
          // the plain alpha, whichever background the colours were blended over.
          if (c.alpha) ASSERT_EQ(PixelAt(d.coverage, x, y), (std::array{a, a, a}));
        }
    }
  }
}

TEST(PngDecode, ALargePictureIsReducedWhileDecodingAsTheWholeWouldBe) {
  // Rows, or an interlaced picture's passes, go straight into the reduction:
  // what comes out is the reduction of the whole picture, pixel for pixel.
  const picture::Pixels px = fixtures::MakeGrainyPixels(61, 47);
  for (bool interlaced : {false, true})
    for (bool alpha : {false, true}) {
      SCOPED_TRACE(std::string(interlaced ? "interlaced" : "plain") + (alpha ? ", alpha" : ""));
      const std::string file = fixtures::EncodePng(
          px, {.interlaced = interlaced}, alpha ? fixtures::AlphaAt(VaryingAlpha) : nullptr);
      const Decoded whole = DecodeOrFail(Format::kPng, file);
      // One cover shrinks both sides, one only the height and one only the width.
      for (const Size cover : {Size{10, 7}, Size{61, 20}, Size{5, 47}}) {
        const Decoded d = DecodeOrFail(Format::kPng, file, cover);
        EXPECT_EQ(d.size, (Size{61, 47})) << "the picture's own size is kept";
        // The expected value is the average of pixels already blended with the background, with
        // coverage averaged separately. Averaging first and blending afterwards would round
        // differently and fail this exact comparison.
        EXPECT_EQ(d.pixels.data, Reduced(whole.pixels, cover).data);
        if (alpha) EXPECT_EQ(d.coverage.data, Reduced(whole.coverage, cover).data);
      }
    }
}

namespace {

// `file` with its header's size changed and its checksum made right again.
std::string PngOfSize(std::string file, uint32_t w, uint32_t h) {
  // PNG stores its numbers highest byte first, so 20000, which is 0x4E20, is written as 00 00 4E
  // 20.
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  // The signature takes 8 bytes and the chunk's length and type 4 each, which puts the width at 16
  // and the height at 20. The 13 bytes of header data end at 29, where the checksum stands.
  put(16, w);
  put(20, h);
  // The checksum covers the chunk's type and data, 17 bytes from offset 12, but not its length. It
  // has to be computed after both sizes are written, or the file would be refused for its checksum
  // before its size mattered.
  put(29,
      static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(file.data() + 12), 4 + 13)));
  return file;
}

}  // namespace

TEST(PngAndWebpDecode, BrokenFilesFailClearlyAndLeaveTheOutputAlone) {
  const picture::Pixels px = fixtures::MakePixels(32, 24);
  const std::string png = fixtures::EncodePng(px);
  const std::string webp = fixtures::EncodeWebp(px, false);
  const std::string lossless = fixtures::EncodeWebp(px, true);
  std::string bad_crc = png;
  // Byte 30 lies within the header's checksum, at 29 to 32, so the header itself stays correct and
  // only the comparison can fail.
  bad_crc[30] ^= 1;
  // The cut at 33 bytes falls right after the header chunk, so that file is well formed up to
  // where it stops. The one of 20000 x 20000 has a correct checksum, so it has to fail for its
  // size or its missing pixels.
  struct Case {
    const char* name;
    Format format;
    std::string file;
  } cases[] = {
      {"empty png", Format::kPng, ""},
      {"not a png", Format::kPng, "\xFF\xD8\xFF\xE0 not a PNG at all"},
      {"signature only", Format::kPng, png.substr(0, 8)},
      {"header's checksum wrong", Format::kPng, bad_crc},
      {"pixels cut short", Format::kPng, png.substr(0, png.size() - 30)},
      {"no pixels", Format::kPng, png.substr(0, 33)},
      {"20000 x 20000", Format::kPng, PngOfSize(png, 20000, 20000)},
      {"empty webp", Format::kWebp, ""},
      {"not a webp", Format::kWebp, png},
      {"riff header only", Format::kWebp, webp.substr(0, 12)},
      {"lossy cut short", Format::kWebp, webp.substr(0, webp.size() / 2)},
      {"lossless cut short", Format::kWebp, lossless.substr(0, lossless.size() / 2)},
  };
  for (const Case& c : cases) {
    Decoded out;
    out.size = {7, 7};
    std::string error;
    EXPECT_FALSE(picture::Decode(c.format, c.file, nullptr, out, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(out.size, (Size{7, 7})) << c.name;
  }
}

TEST(PictureDecode, APictureThatClaimsMoreThanItsDataHoldsIsUnreadableEveryWay) {
  // A 64 x 48 picture whose header says 65500 x 65500 (or as near as the
  // format can say): unreadable, however much of it is asked for, and the
  // decode stops where its data ends. (What it costs is in the benchmarks.)
  const Size screen{1024, 768};
  // The same file is asked for whole, reduced and cropped, because each request may take another
  // way through a decoder. A request that needs only a small part must not turn a file that lacks
  // most of its pixels into a readable one.
  const struct {
    const char* name;
    picture::CoverFor cover;
    picture::CropFor crop;
  } asks[] = {
      {"the whole", nullptr, nullptr},
      {"a preview pane's cover",
       [](Size) {
         return Size{300, 200};
       },
       nullptr},
      {"a filled screen's cover",
       place::CoverFor(place::PlacementOf(2, extras::Stretch::kFill), screen), nullptr},
      {"the middle, centred", nullptr, place::CropFor(place::PlacementOf(0, {}), screen)},
      {"the corner, tiled", nullptr, place::CropFor(place::PlacementOf(1, {}), screen)},
  };
  for (const auto& [kind, format] : fixtures::kLyingKinds) {
    const std::string file = fixtures::LyingAbout(kind, 65500, 65500);
    for (const auto& ask : asks) {
      SCOPED_TRACE(std::string(kind) + ", " + ask.name);
      Decoded out;
      std::string error;
      EXPECT_FALSE(picture::Decode(format, file, ask.cover, out, error, true, {}, ask.crop));
      EXPECT_FALSE(error.empty());
      // Beyond the error, no pixels may be handed out, not even the rows that were decoded before
      // the data ended.
      EXPECT_TRUE(out.pixels.data.empty());
    }
  }
}

TEST(JpegAndPngDecode, MemoryThatRunsOutMidwayIsAFailedPictureAndNoLeak) {
  // The first allocation the decoders make of their own, as a reduction is
  // chosen, fails; the library's memory is given back (the sanitizer's leak
  // check at exit says so).
  const picture::Pixels px = fixtures::MakePixels(64, 48);
  // The exception comes out of the cover callback, in the middle of a decode, when the library
  // already holds memory. The return type has to be written out, as a body that only throws would
  // otherwise make a lambda returning nothing.
  const picture::CoverFor exhausted = [](Size) -> Size { throw std::bad_alloc(); };
  for (const auto& [format, file] : {std::pair{Format::kJpeg, fixtures::EncodeJpeg(px)},
                                     std::pair{Format::kPng, fixtures::EncodePng(px)}}) {
    Decoded out;
    std::string error;
    EXPECT_FALSE(picture::Decode(format, file, exhausted, out, error));
    // The exception must not reach the caller: it has to become an ordinary failure with exactly
    // this text.
    EXPECT_EQ(error, "Out of memory");
  }
}

TEST(WebpDecode, LosslessLossyAndTransparentPicturesGiveTheirPixels) {
  // Smooth in every channel, so that a lossy file keeps each pixel close.
  picture::Pixels px = fixtures::MakePixels(40, 30);
  // Red rises by 3 for each step right or down and reaches at most 3 * (39 + 29) = 204, so it
  // never wraps. A jump from 255 back to 0 would be a hard edge, which lossy compression blurs
  // beyond the tolerance.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) px.Row(y)[x * 3 + 2] = static_cast<uint8_t>(3 * (x + y));
  const picture::Background teal{{128, 128, 0}};
  struct Case {
    const char* name;
    bool lossless, alpha;
    int tolerance;
  } cases[] = {
      {"lossless", true, false, 0},
      {"lossless with alpha", true, true, 0},
      {"lossy", false, false, 16},
      {"lossy with alpha", false, true, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file =
        fixtures::EncodeWebp(px, c.lossless, c.alpha ? fixtures::AlphaAt(VaryingAlpha) : nullptr);
    const Decoded d = DecodeOrFail(Format::kWebp, file, {}, teal);
    ASSERT_EQ(d.size, (Size{40, 30}));
    ASSERT_EQ(d.pixels.width, 40);
    ASSERT_EQ(d.coverage.data.empty(), !c.alpha);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const int a = c.alpha ? VaryingAlpha(x, y) : 255;
        // The decoded colour is compared after blending over teal, so for lossy files the
        // tolerance covers the colour error that is left once alpha has been applied.
        ASSERT_TRUE(Near(PixelAt(d.pixels, x, y), Over(PixelAt(px, x, y), a, teal), c.tolerance))
            << x << "," << y;
        // Alpha must come back exactly even where the colours are lossy.
        if (c.alpha) ASSERT_EQ(PixelAt(d.coverage, x, y), (std::array{a, a, a}));
      }
  }
}

TEST(WebpDecode, ALargePictureIsScaledWhileDecoding) {
  const picture::Pixels px = fixtures::MakePixels(160, 90);
  for (bool lossless : {false, true}) {
    SCOPED_TRACE(lossless ? "lossless" : "lossy");
    const Decoded d = DecodeOrFail(Format::kWebp, fixtures::EncodeWebp(px, lossless), {40, 20});
    EXPECT_EQ(d.size, (Size{160, 90}));
    ASSERT_EQ(d.pixels.width, 40);
    ASSERT_EQ(d.pixels.height, 20);
    // Unlike PNG, the scaled result need not equal the reducer's average. It only has to stay
    // within 24 per channel, so the scaling inside the WebP decode may weigh its pixels in another
    // way.
    const picture::Pixels want = Reduced(px, {40, 20});
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x)
        ASSERT_TRUE(Near(PixelAt(d.pixels, x, y), PixelAt(want, x, y), 24)) << x << "," << y;
  }
}

TEST(CropDecode, EveryFormatGivesThePartAsTheWholePictureHasIt) {
  // Odd sizes and offsets; a part reaching past the picture is clipped to it.
  const picture::Pixels px = fixtures::MakeGrainyPixels(75, 53);
  const std::string bmp = picture::EncodeBmp24(px);
  struct File {
    const char* name;
    Format format;
    std::string file;
    int tolerance;  // JPEG's edges may round differently where a block is cut
  } files[] = {
      {"jpeg", Format::kJpeg, fixtures::EncodeJpeg(px, 90), 2},
      {"progressive jpeg", Format::kJpeg, fixtures::EncodeJpeg(px, 90, true), 2},
      {"gif", Format::kGif,
       fixtures::EncodeGif({.w = 75, .h = 53, .left = 5, .top = 3, .fw = 60, .fh = 40}), 0},
      {"interlaced gif", Format::kGif,
       fixtures::EncodeGif(
           {.w = 75, .h = 53, .left = 5, .top = 3, .fw = 60, .fh = 40, .interlaced = true}),
       0},
      {"png", Format::kPng, fixtures::EncodePng(px, {}, VaryingAlpha), 0},
      {"interlaced png", Format::kPng, fixtures::EncodePng(px, {.interlaced = true}), 0},
      {"lossless webp", Format::kWebp, fixtures::EncodeWebp(px, true, VaryingAlpha), 0},
      {"lossy webp", Format::kWebp, fixtures::EncodeWebp(px, false), 0},
      // Its first column is predicted from the rows above the part.
      {"lossy webp, filtered alpha", Format::kWebp, fixtures::EncodeWebp(px, false, RowAlpha, true),
       0},
      {"bmp", Format::kBmp, bmp, 0},
  };
  // The parts include one that ends exactly at the far corner (43 + 32 = 75, 29 + 24 = 53), one
  // that is cut to 25 x 13 there, the last row alone and the last column alone. Most start at odd
  // positions, so they do not line up with the blocks that JPEG and lossy WebP work in.
  const picture::Rect parts[] = {{0, 0, 32, 24},   {21, 13, 33, 27}, {43, 29, 32, 24},
                                 {50, 40, 99, 99}, {0, 52, 75, 1},   {74, 0, 1, 53}};
  // Gives both routes one signature: BMP is parsed and then read through a callback, and the other
  // formats go through the common Decode. An empty crop callback returns the whole picture, which
  // is how the reference is made.
  auto decode = [](const File& f, const picture::CropFor& crop, Decoded& out) {
    std::string error;
    if (f.format != Format::kBmp)
      return picture::Decode(f.format, f.file, nullptr, out, error, true, {}, crop);
    picture::BmpLayout layout;
    const auto* data = reinterpret_cast<const uint8_t*>(f.file.data());
    auto read = [&](uint64_t at, uint8_t* buf, size_t n) {
      std::memcpy(buf, data + at, n);
      return true;
    };
    return picture::ParseBmp(data, f.file.size(), f.file.size(), layout, error) &&
           picture::DecodeBmp(layout, read, nullptr, out, error, crop);
  };
  for (const File& f : files) {
    SCOPED_TRACE(f.name);
    Decoded whole;
    ASSERT_TRUE(decode(f, nullptr, whole));
    for (const picture::Rect& part : parts) {
      SCOPED_TRACE(std::to_string(part.left) + "," + std::to_string(part.top));
      Decoded d;
      ASSERT_TRUE(decode(
          f, [part](Size) { return part; }, d));
      // CropOf gives the part after clipping, so the expected size and offsets are right for the
      // oversized request too. Comparing with the raw part would look for pixels beyond the
      // picture.
      const picture::Rect kept = picture::CropOf({75, 53}, [part](Size) { return part; });
      EXPECT_EQ(d.size, (Size{75, 53})) << "the picture's own size is kept";
      ASSERT_EQ(d.pixels.width, kept.width);
      ASSERT_EQ(d.pixels.height, kept.height);
      // A part of a see-through picture must have coverage even if the part itself happened to be
      // solid, and a picture without alpha must not gain any by being cropped.
      ASSERT_EQ(d.coverage.data.empty(), whole.coverage.data.empty());
      for (int y = 0; y < kept.height; ++y)
        for (int x = 0; x < kept.width; ++x) {
          // Pixel (0, 0) of the part is (left, top) of the whole: for the part at 21, 13, its
          // pixel (2, 1) is compared with (23, 14).
          ASSERT_TRUE(Near(PixelAt(d.pixels, x, y),
                           PixelAt(whole.pixels, kept.left + x, kept.top + y), f.tolerance))
              << x << "," << y;
          if (!d.coverage.data.empty())
            ASSERT_EQ(PixelAt(d.coverage, x, y),
                      PixelAt(whole.coverage, kept.left + x, kept.top + y));
        }
    }
  }
  // A part wholly outside the picture, or empty, leaves the whole picture.
  for (const picture::Rect& none : {picture::Rect{80, 0, 5, 5}, picture::Rect{3, 3, 0, 9}})
    EXPECT_EQ(picture::CropOf({75, 53}, [none](Size) { return none; }),
              (picture::Rect{0, 0, 75, 53}));
}
