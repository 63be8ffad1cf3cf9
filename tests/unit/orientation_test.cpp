// Photos turned as their EXIF Orientation tag says, in the JPEG decoder.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "core/orientation.h"
#include "core/picture/decode.h"
#include "picture_fixtures.h"

namespace {

using picture::Decoded;
using picture::Size;
constexpr uint32_t kRed = 0x0000FF;

// The colours near the four corners: top left, top right, bottom left, bottom right.
std::array<uint32_t, 4> Corners(const picture::Pixels& px) {
  const int r = px.width - 4, b = px.height - 4;
  return {fixtures::PixelColour(px, 3, 3), fixtures::PixelColour(px, r, 3),
          fixtures::PixelColour(px, 3, b), fixtures::PixelColour(px, r, b)};
}

bool Decode(const std::string& file, Decoded& out, bool upright,
            const picture::CoverFor& cover = nullptr, const picture::CropFor& crop = nullptr) {
  std::string error;
  const bool ok = picture::DecodeJpeg(reinterpret_cast<const uint8_t*>(file.data()), file.size(),
                                      cover, out, error, crop, upright);
  EXPECT_TRUE(ok) << error;
  return ok;
}

}  // namespace

TEST(Orientation, EachOfTheEightTurnsShowsThePhotoAsAViewerDoes) {
  const std::string jpeg = fixtures::EncodeJpeg(fixtures::MakeQuarters(64, 32), 95);
  for (int orientation = 1; orientation <= 8; ++orientation)
    for (bool motorola : {false, true}) {
      SCOPED_TRACE("orientation " + std::to_string(orientation) + (motorola ? " MM" : " II"));
      const std::string file = fixtures::WithOrientation(jpeg, orientation, motorola);
      // Width and height swap from 5 on.
      const Size shown = orientation >= 5 ? Size{32, 64} : Size{64, 32};
      EXPECT_EQ(
          picture::JpegOrientation(reinterpret_cast<const uint8_t*>(file.data()), file.size()),
          orientation);
      Decoded d;
      ASSERT_TRUE(Decode(file, d, true));
      EXPECT_EQ(d.size, shown);
      ASSERT_EQ(d.pixels.width, shown.width);
      ASSERT_EQ(d.pixels.height, shown.height);
      const std::array<uint32_t, 4> got = Corners(d.pixels),
                                    want = fixtures::TurnedCorners(orientation);
      for (int k = 0; k < 4; ++k) EXPECT_TRUE(fixtures::Alike(got[k], want[k])) << "corner " << k;
      // Off: the picture as it is stored.
      Decoded stored;
      ASSERT_TRUE(Decode(file, stored, false));
      EXPECT_EQ(stored.size, (Size{64, 32}));
      EXPECT_TRUE(fixtures::Alike(fixtures::PixelColour(stored.pixels, 3, 3), kRed));
    }
}

TEST(Orientation, ThePartAndTheCoverAreThoseOfTheTurnedPhoto) {
  const picture::Pixels px = fixtures::MakeGrainyPixels(75, 53);
  const std::string jpeg = fixtures::EncodeJpeg(px, 95);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const std::string file = fixtures::WithOrientation(jpeg, orientation);
    Decoded whole;
    ASSERT_TRUE(Decode(file, whole, true));
    // A part asked of the turned photo is that part of it.
    const picture::Rect part{7, 11, 20, 30};
    Decoded d;
    ASSERT_TRUE(Decode(file, d, true, nullptr, [part](Size) { return part; }));
    EXPECT_EQ(d.size, whole.size);
    ASSERT_EQ(d.pixels.width, part.width);
    ASSERT_EQ(d.pixels.height, part.height);
    for (int y = 0; y < part.height; ++y)
      for (int x = 0; x < part.width; ++x) {
        ASSERT_TRUE(
            fixtures::Alike(fixtures::PixelColour(d.pixels, x, y),
                            fixtures::PixelColour(whole.pixels, part.left + x, part.top + y), 2))
            << x << "," << y;
      }
    // A cover asked of the turned photo's size: reduced no further than it.
    Size asked_of;
    Decoded reduced;
    ASSERT_TRUE(Decode(file, reduced, true, [&](Size full) {
      asked_of = full;
      return Size{full.width / 4, full.height / 4};
    }));
    EXPECT_EQ(asked_of, whole.size);
    // A quarter of the scale covers a quarter of the size both ways.
    EXPECT_EQ(reduced.pixels.width, (whole.size.width + 3) / 4);
    EXPECT_EQ(reduced.pixels.height, (whole.size.height + 3) / 4);
  }
}

TEST(Orientation, AMissingBrokenOrStrangeTagIsNoTurn) {
  const std::string jpeg = fixtures::EncodeJpeg(fixtures::MakeQuarters(64, 32), 95);
  const std::string good = fixtures::WithOrientation(jpeg, 6);
  // The TIFF part of the good block, to be damaged.
  const std::string tiff = good.substr(2 + 4 + 6, 8 + 2 + 2 * 12 + 4);
  std::string long_count = tiff;
  // 65,535 entries, two present, neither the tag: the search ends at the block's end.
  long_count[8] = '\xFF', long_count[9] = '\xFF';
  long_count[8 + 2 + 12] = '\x13';
  std::string as_long = tiff;
  as_long[8 + 2 + 12 + 2] = 4;  // the tag as a LONG
  std::string far_directory = tiff;
  far_directory[4] = '\x70';  // the directory past the block's end
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"no EXIF block", jpeg},
      {"value 0", fixtures::WithOrientation(jpeg, 0)},
      {"value 9", fixtures::WithOrientation(jpeg, 9)},
      {"value 65535", fixtures::WithOrientation(jpeg, 0xFFFF)},
      {"byte order unknown", fixtures::WithExif(jpeg, "XX" + tiff.substr(2))},
      {"not 42", fixtures::WithExif(jpeg, "II\x2B" + tiff.substr(3))},
      {"header cut short", fixtures::WithExif(jpeg, tiff.substr(0, 6))},
      {"directory cut short", fixtures::WithExif(jpeg, tiff.substr(0, 8 + 2 + 12 + 5))},
      {"more entries than the block", fixtures::WithExif(jpeg, long_count)},
      {"the tag of another type", fixtures::WithExif(jpeg, as_long)},
      {"directory beyond the block", fixtures::WithExif(jpeg, far_directory)},
      {"empty block", fixtures::WithExif(jpeg, "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        picture::JpegOrientation(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size()),
        1);
    Decoded d;
    ASSERT_TRUE(Decode(c.file, d, true));
    EXPECT_EQ(d.size, (Size{64, 32}));
    EXPECT_TRUE(fixtures::Alike(fixtures::PixelColour(d.pixels, 3, 3), kRed));
  }
  // A block whose length runs past the file, and a file cut inside the block.
  std::string past = good;
  past[4] = '\x7F';
  for (const std::string& file : {past, good.substr(0, 20), std::string("\xFF\xD8", 2)})
    EXPECT_EQ(picture::JpegOrientation(reinterpret_cast<const uint8_t*>(file.data()), file.size()),
              1);
}
