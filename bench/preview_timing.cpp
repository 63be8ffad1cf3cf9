// The same comparison under Wine, where Google Benchmark is not at hand: the
// time of a reduced and of a whole decode of a 6000 x 4000 JPEG, PNG and WebP,
// and how far each raised the process's peak memory. Given the folder of the
// HEIF test pictures, also a phone's HEIC and a 4K AVIF made ready for a
// 1024 x 768 screen filled, beside libheif's own decode of the whole picture.
#include <windows.h>

#include <cstdio>
#include <string>

#include "picture_fixtures.h"
#include "process_util.h"
#include "core/picture/decode.h"
#include "core/placement.h"
#include "core/preview_rules.h"
#include "test_util.h"

#include "libheif_whole.h"

namespace {

int Heif(const std::string& folder) {
  for (const char* name : {"phone.heic", "uhd.avif"}) {
    const std::string file = testutil::ReadBytes(folder + "\\" + name);
    if (file.empty()) {
      std::fprintf(stderr, "%s was not made\n", name);
      return 1;
    }
    const int runs = 5;
    double time[2];
    for (int way = 0; way < 2; ++way) {
      const double start = testutil::Seconds();
      for (int i = 0; i < runs; ++i) {
        picture::Decoded out;
        std::string error;
        const bool ok = way == 1
                            ? LibheifWhole(file)
                            : picture::Decode(picture::Format::kHeic, file,
                                              place::CoverFor(place::Placement::kFill, {1024, 768}),
                                              out, error);
        if (!ok) {
          std::fprintf(stderr, "%s: not decoded %s\n", name, error.c_str());
          return 1;
        }
      }
      time[way] = (testutil::Seconds() - start) / runs;
    }
    std::printf("%-10s filled: %.0f ms, libheif whole: %.0f ms, ratio %.2f\n", name, time[0] * 1e3,
                time[1] * 1e3, time[0] / time[1]);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const picture::Pixels photo = fixtures::MakeGrainyPixels(6000, 4000);
  const struct {
    const char* name;
    picture::Format format;
    std::string file;
  } files[] = {
      {"JPEG", picture::Format::kJpeg, fixtures::EncodeJpeg(photo, 90)},
      {"PNG ", picture::Format::kPng, fixtures::EncodePng(photo)},
      {"WebP", picture::Format::kWebp, fixtures::EncodeWebp(photo, false)},
  };
  picture::CoverFor pane = [](picture::Size full) {
    preview::Placement p = preview::Fit(full, {267, 236});
    return picture::Size{p.width, p.height};
  };
  const int runs = 5;
  for (const auto& f : files) {
    double time[2];
    size_t peak[2];
    for (int way = 0; way < 2; ++way) {
      testutil::PeakWatch watch;
      double start = testutil::Seconds();
      for (int i = 0; i < runs; ++i) {
        picture::Decoded out;
        std::string error;
        if (!picture::Decode(f.format, f.file, way == 0 ? pane : nullptr, out, error, true)) {
          std::fprintf(stderr, "decode failed: %s\n", error.c_str());
          return 1;
        }
      }
      time[way] = (testutil::Seconds() - start) / runs;
      peak[way] = watch.Rise();
    }
    std::printf("6000x4000 %s preview   reduced: %.1f ms, +%.1f MiB peak\n", f.name, time[0] * 1e3,
                peak[0] / 1048576.0);
    std::printf("                         whole:   %.1f ms, +%.1f MiB peak\n", time[1] * 1e3,
                peak[1] / 1048576.0);
    std::printf("ratios (reduced / whole): time %.2f, peak memory %.3f\n", time[0] / time[1],
                static_cast<double>(peak[0]) / static_cast<double>(peak[1]));
  }
  return argc > 1 ? Heif(argv[1]) : 0;
}
