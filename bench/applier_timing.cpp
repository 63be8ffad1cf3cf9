// A change of wallpaper where the program converts the picture itself (no
// Active Desktop component, as under Wine), for 24-megapixel JPEG, PNG and WebP
// files in each placement: the time until the desktop shows the picture, and
// how far the change raised the process's memory; beside it, in the same run,
// the bare decode of what the screen shows and the system's own set of a ready
// bitmap of the screen's size. Runs inside Wine's virtual desktop.
#include <windows.h>

#include <cstdio>
#include <string>

#include "core/extras.h"
#include "core/monitors.h"
#include "core/picture/decode.h"
#include "core/placement.h"
#include "picture_fixtures.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "process_util.h"
#include "system/applier.h"
#include "test_util.h"

namespace {

const COLORREF kMark = testutil::SystemSet::kReady;

}  // namespace

int main() {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const picture::Size full{6000, 4000}, screen{sw, sh};
  // A photograph's grain, marked where the screen's centre falls in every
  // placement: the picture's middle, and the point the tiles put there.
  picture::Pixels photo = fixtures::MakeGrainyPixels(full.width, full.height);
  for (const auto [cx, cy] :
       {std::pair{full.width / 2, full.height / 2}, std::pair{sw / 2, sh / 2}})
    for (int y = cy - 48; y < cy + 48; ++y)
      for (int x = cx - 48; x < cx + 48; ++x) {
        uint8_t* p = photo.Row(y) + x * 3;
        p[0] = 255, p[1] = 0, p[2] = 255;
      }
  const testutil::TempDir temp;
  const std::string dir = temp.path();
  const std::string bitmap = dir + "\\converted.bmp";
  const struct {
    const char* name;
    picture::Format format;
    std::string path, file;
  } files[] = {
      {"JPEG", picture::Format::kJpeg, dir + "\\photo.jpg", fixtures::EncodeJpeg(photo, 90)},
      {"PNG", picture::Format::kPng, dir + "\\photo.png", fixtures::EncodePng(photo)},
      {"WebP", picture::Format::kWebp, dir + "\\photo.webp", fixtures::EncodeWebp(photo, false)},
  };
  photo = {};
  using extras::Stretch;
  const struct {
    const char* name;
    int style;
    Stretch stretch;
  } placements[] = {{"centred", 0, Stretch::kStretch},
                    {"tiled", 1, Stretch::kStretch},
                    {"stretched", 2, Stretch::kStretch},
                    {"fill", 2, Stretch::kFill},
                    {"fit", 2, Stretch::kFit}};
  const testutil::SystemSet system(dir);
  const double system_set = system.Time();
  std::printf("screen %dx%d; the system's set of a ready bitmap: %.0f ms\n", sw, sh,
              system_set * 1e3);
  std::printf("%-5s %-10s %12s %12s %8s %14s\n", "", "", "change ms", "decode ms", "ratio",
              "peak MiB");
  for (const auto& f : files) {
    testutil::WriteBytes(f.path, f.file);
    for (const auto& p : placements) {
      extras::Options options;
      options.stretch = p.stretch;
      options.formats = {.png = true, .webp = true};
      // The bare decode of what shows, as the change asks for it.
      const place::Placement placement = place::PlacementOf(p.style, p.stretch);
      const picture::CoverFor cover = place::CoverFor(placement, screen);
      const picture::CropFor crop = place::CropFor(placement, screen);
      double start = testutil::Seconds();
      picture::Decoded decoded;
      std::string error;
      picture::Decode(f.format, f.file, cover, decoded, error, false, {}, crop);
      const double decode = testutil::Seconds() - start;
      decoded = {};
      system.ToGrey();
      testutil::PeakWatch watch;
      start = testutil::Seconds();
      const bool applied = ApplyWallpaper(f.path, p.style, bitmap, options);
      const double change = testutil::SecondsUntilCentreShows(kMark, start);
      const size_t peak = watch.Rise();
      std::printf("%-5s %-10s %12.0f %12.0f %8.2f %14.1f%s\n", f.name, p.name, change * 1e3,
                  decode * 1e3, change / (decode + system_set), peak / 1048576.0,
                  applied ? "" : "  (not applied)");
    }
    DeleteFileA(f.path.c_str());
  }
  std::printf("ratio: the change against the bare decode plus the system's set\n");

  // A 64 x 48 picture whose header claims 65500 x 65500: what a change costs
  // until the applier gives up on it (no picture to show), and the preview's
  // load of it into a pane of 300 x 200.
  std::printf("\na 64 x 48 picture claiming 65500 x 65500: until refused, ms / peak MiB\n");
  std::printf("%-17s", "");
  for (const auto& p : placements) std::printf(" %14s", p.name);
  std::printf(" %14s\n", "preview");
  const char* extension[] = {".jpg", ".jpg", ".gif", ".png", ".webp", ".bmp"};
  int k = 0;
  for (const auto& [kind, format] : fixtures::kLyingKinds) {
    const std::string path = dir + "\\lying" + extension[k++];
    testutil::WriteBytes(path, fixtures::LyingAbout(kind, 65500, 65500));
    std::printf("%-17s", kind);
    for (const auto& p : placements) {
      extras::Options options;
      options.stretch = p.stretch;
      options.formats = {.png = true, .webp = true};
      testutil::PeakWatch watch;
      const double start = testutil::Seconds();
      const bool applied = ApplyWallpaper(path, p.style, bitmap, options);
      const double took = testutil::Seconds() - start;
      std::printf(" %7.0f / %4.1f%s", took * 1e3, watch.Rise() / 1048576.0, applied ? "!" : "");
    }
    {
      Picture preview;
      preview.formats = {.png = true, .webp = true};
      testutil::PeakWatch watch;
      const double start = testutil::Seconds();
      try {
        preview.LoadFromFile(path, [](picture::Size) { return picture::Size{300, 200}; });
      } catch (...) {
      }
      const double took = testutil::Seconds() - start;
      std::printf(" %7.0f / %4.1f", took * 1e3, watch.Rise() / 1048576.0);
    }
    std::printf("\n");
    DeleteFileA(path.c_str());
  }
  std::printf("(! where it was applied)\n");
  return 0;
}
