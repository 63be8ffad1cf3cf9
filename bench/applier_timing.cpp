// A change of wallpaper where the program converts the picture itself (no
// Active Desktop component, as under Wine), for 24-megapixel JPEG, PNG and WebP
// files (and, given the HEIF pictures' folder, a phone's HEIC photo and a
// 4K AVIF) in each placement: the time until the desktop shows the picture,
// and how far the change raised the process's memory; beside it, in the same
// run, the bare decode of what the screen shows and the system's own set of a
// ready bitmap of the screen's size. Then a dynamic desktop's change at its
// scheduled moment, made ahead and not. Runs inside Wine's virtual desktop.
// Usage: applier_timing [<the HEIF pictures' folder>]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/extras.h"
#include "core/monitors.h"
#include "core/picture/decode.h"
#include "core/placement.h"
#include "picture_fixtures.h"
#include "platform/dayclock.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "process_util.h"
#include "system/ahead.h"
#include "system/applier.h"
#include "test_util.h"

namespace {

const COLORREF kMark = testutil::SystemSet::kReady;

}  // namespace

int main(int argc, char** argv) {
  const std::string heif = argc > 1 ? argv[1] : "";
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
  struct File {
    const char* name;
    picture::Format format;
    std::string path, file;
    bool tiles_marked = true;  // the phone's pictures are marked in the middle alone
  };
  std::vector<File> files = {
      {"JPEG", picture::Format::kJpeg, dir + "\\photo.jpg", fixtures::EncodeJpeg(photo, 90)},
      {"PNG", picture::Format::kPng, dir + "\\photo.png", fixtures::EncodePng(photo)},
      {"WebP", picture::Format::kWebp, dir + "\\photo.webp", fixtures::EncodeWebp(photo, false)},
  };
  photo = {};
  if (!heif.empty()) {
    files.push_back({"HEIC", picture::Format::kHeic, dir + "\\phone.heic",
                     testutil::ReadBytes(heif + "\\phone.heic"), false});
    files.push_back({"AVIF", picture::Format::kAvif, dir + "\\uhd.avif",
                     testutil::ReadBytes(heif + "\\uhd.avif"), false});
  }
  const picture::ExtraFormats every{.png = true, .webp = true, .heic = true, .avif = true};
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
      if (p.style == 1 && !f.tiles_marked) continue;
      extras::Options options;
      options.stretch = p.stretch;
      options.formats = every;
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

  if (!heif.empty()) {
    // A dynamic desktop of 3840 x 2160 pictures (cyan before noon, magenta
    // from noon), filled: the change at noon where the bitmap was made ahead
    // as the program makes it (the lookup of the ready one included), and
    // where it is converted then.
    const std::string path = dir + "\\dynamic.heic";
    CopyFileA((heif + "\\dynamic_uhd.heic").c_str(), path.c_str(), FALSE);
    constexpr int64_t kNoon = 1718971200;  // 2024-06-21 12:00 UTC
    int64_t clock = kNoon - 60;
    dayclock::clock_hook = [&clock] { return std::pair<int64_t, int>{clock, 0}; };
    extras::Options options;
    options.stretch = Stretch::kFill;
    options.formats = every;
    const COLORREF morning = RGB(0, 255, 255);
    WallpaperAhead ahead(bitmap);
    const WallpaperAhead::Shows shows = WallpaperAhead::One(path, 2);
    // Each the median of five, against the median of nine of the system's sets.
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    std::vector<double> sets;
    for (int i = 0; i < 9; ++i) sets.push_back(system.Time());
    const double set = median(sets);
    std::printf("\na dynamic desktop's change at its moment, filled (system's set %.0f ms):\n",
                set * 1e3);
    std::printf("%-36s %12s %8s\n", "", "change ms", "ratio");
    for (const bool made_ahead : {true, false}) {
      std::vector<double> changes;
      for (int i = 0; i < 5; ++i) {
        clock = kNoon - 60;
        ApplyWallpaper(path, 2, bitmap, options);
        testutil::SecondsUntilCentreShows(morning, testutil::Seconds());
        if (made_ahead) {
          WallpaperAhead::Shows at_noon = shows;
          at_noon.at = kNoon;
          ahead.Prepare(at_noon, options);
          Sleep(200);  // under way: Ready then waits for it to end
        }
        clock = kNoon;
        if (made_ahead && ahead.Ready(shows, options).empty()) std::printf("(not made ahead) ");
        const double start = testutil::Seconds();
        const std::string ready = made_ahead ? ahead.Ready(shows, options) : "";
        ApplyWallpaper(path, 2, bitmap, options, ready);
        changes.push_back(testutil::SecondsUntilCentreShows(kMark, start));
      }
      const double change = median(changes);
      std::printf("%-36s %12.0f %8.2f\n", made_ahead ? "made ahead" : "converted at the moment",
                  change * 1e3, change / set);
    }
    dayclock::clock_hook = nullptr;
    std::printf("ratio: against the system's set of a ready bitmap\n");
  }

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
      options.formats = every;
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
