// HEIF and AVIF pictures against what Debian's own decoders make of the same
// files (heif-convert, and avifdec where it shows the file as it is), so a
// picture shows turned, mirrored, cropped, joined from tiles and reduced to
// 8 bits as the file says. Built natively and for Windows: the second runs
// the cross-built libraries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/picture/decode.h"
#include "core/picture/reduce.h"
#include "core/dynamic.h"
#include "core/placement.h"

using picture::Decoded;
using picture::Format;
using picture::Size;

namespace {

// Every extra format used here is on, so that FormatOf can tell the format by the name for the
// pictures and for their .png references alike.
const picture::ExtraFormats kAll{.png = true, .webp = true, .heic = true, .avif = true};

// A missing file gives an empty string and no failure here; DecodeFile reports it. Binary mode
// matters on Windows, where text mode would change line ends and stop at a byte 0x1A.
std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VELD_HEIF_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Failures are reported with EXPECT, because ASSERT returns without a value and can't stand in a
// function that gives back a Decoded. The test goes on after one, with whatever was decoded.
Decoded DecodeFile(const std::string& name, const picture::CoverFor& cover = nullptr,
                   const picture::CropFor& crop = nullptr, bool coverage = false) {
  const std::string file = Fixture(name);
  EXPECT_FALSE(file.empty()) << name << " was not made";
  Decoded d;
  std::string error;
  EXPECT_TRUE(
      picture::Decode(picture::FormatOf(name, kAll), file, cover, d, error, coverage, {}, crop))
      << name << ": " << error;
  return d;
}

// The largest difference of any channel of any pixel, or 999 where the sizes differ.
int Difference(const picture::Pixels& a, const picture::Pixels& b, int dx = 0, int dy = 0) {
  // a is laid on b with its corner at dx, dy and has to fit inside, but it may be smaller. Where
  // the sizes must be equal, compare them separately.
  if (a.width + dx > b.width || a.height + dy > b.height) return 999;
  int worst = 0;
  // A pixel is three bytes, so x runs over bytes and dx counts threefold.
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width * 3; ++x)
      worst = std::max(worst, std::abs(a.Row(y)[x] - b.Row(y + dy)[x + dx * 3]));
  return worst;
}

}  // namespace

TEST(HeifDecode, EveryKindShowsAsDebiansDecodersShowIt) {
  // The sizes are those shown, after cropping and turning: the crop of 60 by 40 turned by a
  // quarter is 40 by 60.
  struct Case {
    const char* file;
    Size size;
    bool avifdec;  // avifdec 0.11 writes a picture unturned: only where none is asked
  } cases[] = {
      {"heic8.heic", {96, 64}, false},       {"heic10.heic", {96, 64}, false},
      {"heic_alpha.heic", {96, 64}, false},  {"heic_mono.heic", {96, 64}, false},
      {"heic_rot90.heic", {64, 96}, false},  {"heic_rot270.HEIF", {64, 96}, false},
      {"heic_mirror.heic", {96, 64}, false}, {"heic_mirror_rot90.hif", {64, 96}, false},
      {"heic_crop.heic", {60, 40}, false},   {"heic_crop_rot90.heic", {40, 60}, false},
      {"heic_grid.heic", {150, 100}, false}, {"avif8.avif", {96, 64}, true},
      {"avif10.avif", {96, 64}, true},       {"avif12.avif", {96, 64}, true},
      {"avif422.avif", {96, 64}, true},      {"avif444.avif", {96, 64}, true},
      {"avif_alpha.avif", {96, 64}, true},   {"avif_grid.avif", {150, 100}, true},
      {"avif_rot90.avif", {64, 96}, false},  {"avif_mirror.avif", {96, 64}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Decoded got = DecodeFile(c.file);
    EXPECT_EQ(got.size, c.size);
    // The ending goes and the rest stays, so heic_rot270.HEIF is held against heic_rot270.png.
    const std::string base = std::string(c.file).substr(0, std::string(c.file).rfind('.'));
    for (const std::string& reference : {base + ".png", base + ".avifdec.png"}) {
      if (reference.find("avifdec") != std::string::npos && !c.avifdec) continue;
      SCOPED_TRACE(reference);
      // The reference comes through DecodeFile as well, as a PNG, so both sides have the same
      // pixel layout.
      const Decoded want = DecodeFile(reference);
      EXPECT_EQ(got.pixels.width, want.pixels.width);
      EXPECT_EQ(got.pixels.height, want.pixels.height);
      // Two levels of 255 leave room for decoders that round differently.
      EXPECT_LE(Difference(got.pixels, want.pixels), 2);
    }
  }
}

TEST(HeifDecode, TransparencyIsLaidOverTheBackgroundAndGivenWhenAsked) {
  for (const char* name : {"heic_alpha.heic", "avif_alpha.avif"}) {
    SCOPED_TRACE(name);
    const Decoded got = DecodeFile(name, nullptr, nullptr, true);
    const Decoded want = DecodeFile(
        std::string(name).substr(0, std::string(name).rfind('.')) + ".png", nullptr, nullptr, true);
    // An empty coverage has no rows to compare, so Difference could give 0 and hide the loss. That
    // is why the test stops here.
    ASSERT_FALSE(got.coverage.data.empty());
    EXPECT_LE(Difference(got.pixels, want.pixels), 2);
    EXPECT_LE(Difference(got.coverage, want.coverage), 2);
  }
  EXPECT_TRUE(DecodeFile("heic8.heic", nullptr, nullptr, true).coverage.data.empty())
      << "an opaque picture covers everything";
}

TEST(HeifDecode, ALargerPictureIsReducedAndAPartIsTakenAsTheOtherFormatsDo) {
  for (const char* name : {"heic_grid.heic", "avif_grid.avif", "heic_crop_rot90.heic"}) {
    SCOPED_TRACE(name);
    const Decoded whole = DecodeFile(name);
    // For the grid of 150 by 100 this is 50 by 33. The callback below is given the picture's size
    // and returns this one regardless.
    const Size cover{whole.size.width / 3, whole.size.height / 3};
    const Decoded reduced = DecodeFile(name, [cover](Size) { return cover; });
    EXPECT_EQ(reduced.size, whole.size) << "the size stays the picture's own";
    ASSERT_EQ((Size{reduced.pixels.width, reduced.pixels.height}),
              picture::ReducedSize(whole.size, [cover](Size) { return cover; }));
    // Decoding to a smaller size has to match decoding the whole and resizing it afterwards.
    EXPECT_LE(Difference(reduced.pixels, picture::Resize(whole.pixels, cover)), 2);

    const picture::Rect part = place::MiddlePart(whole.size, {whole.size.width / 2, 10});
    const Decoded cut = DecodeFile(name, nullptr, [part](Size) { return part; });
    ASSERT_EQ(cut.pixels.width, part.width);
    ASSERT_EQ(cut.pixels.height, part.height);
    // A part is cut out and not scaled, so its pixels must equal those at the same place in the
    // whole picture, with no tolerance.
    EXPECT_EQ(Difference(cut.pixels, whole.pixels, part.left, part.top), 0);
  }
}

TEST(HeifDecode, WhatIsNoStillPictureFailsClearlyAndLeavesTheOutputAlone) {
  const std::string good = Fixture("heic8.heic"), grid = Fixture("heic_grid.heic");
  struct Case {
    const char* name;
    Format format;
    std::string file;
  } cases[] = {
      {"empty", Format::kHeic, ""},
      {"not a HEIF", Format::kHeic, "\x89PNG\r\n\x1a\n not a HEIF at all"},
      {"a JPEG named .heic", Format::kHeic, "\xFF\xD8\xFF\xE0\0\x10JFIF\0"},
      {"no primary picture", Format::kHeic, Fixture("no_primary.heic")},
      {"an image sequence", Format::kHeic, Fixture("sequence.heic")},
      {"boxes only", Format::kHeic, good.substr(0, good.size() - 300)},
      {"coded data cut short", Format::kHeic, good.substr(0, good.size() - 40)},
      {"a tile missing", Format::kHeic, grid.substr(0, grid.size() - 100)},
      {"AVIF cut short", Format::kAvif, Fixture("avif8.avif").substr(0, 200)},
  };
  for (const Case& c : cases) {
    Decoded out;
    // 7 by 7 is a mark that no row would produce. A failed Decode has to leave it standing, so a
    // caller can go on with the picture it had.
    out.size = {7, 7};
    std::string error;
    EXPECT_FALSE(picture::Decode(c.format, c.file, nullptr, out, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(out.size, (Size{7, 7})) << c.name;
  }
}

TEST(HeifDecode, ADynamicDesktopGivesItsScheduleAndThePictureItNames) {
  // Red, green, blue and yellow, the first the primary one.
  const uint8_t colours[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}};
  const struct {
    const char* file;
    dynamic::Kind kind;
  } cases[] = {{"dynamic_h24.heic", dynamic::Kind::kTimeOfDay},
               {"dynamic_solar.heic", dynamic::Kind::kSolar},
               {"dynamic_apr.heic", dynamic::Kind::kAppearance},
               {"dynamic_bad.heic", dynamic::Kind::kNone},
               {"heic8.heic", dynamic::Kind::kNone}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = Fixture(c.file);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    // The XMP is taken from the file's bytes without decoding a picture, and a file with no usable
    // schedule ends as kNone.
    EXPECT_EQ(dynamic::FromXmp(picture::HeifXmp(bytes, file.size())).kind, c.kind);
    // This file has no four coloured pictures to choose from. dynamic_bad.heic does go on: picking
    // by index has to work even where the schedule is refused.
    if (std::string(c.file) == "heic8.heic") continue;
    // The pictures are 0 to 3. -1, 4 and 99 lie outside and must give the primary one, not an
    // error.
    for (int index : {-1, 0, 1, 2, 3, 4, 99}) {
      SCOPED_TRACE(index);
      Decoded d;
      std::string error;
      ASSERT_TRUE(
          picture::Decode(Format::kHeic, file, nullptr, d, error, false, {}, nullptr, false, index))
          << error;
      const int shown = index >= 0 && index < 4 ? index : 0;  // else the primary one
      const uint8_t* px = d.pixels.Row(32) + 32 * 3;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(px[k], colours[shown][k], 4);
    }
  }
}
