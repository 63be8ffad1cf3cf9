// The real program changing between 24-megapixel JPEGs that it converts itself
// (no Active Desktop component, as under Wine), centred and filled: from Next,
// Previous or a tick of the auto-change to the desktop's pixels changing,
// beside the system's own set of a ready bitmap of the screen's size measured
// the same way in the same run; then the program's processor time over 20
// seconds of waiting. Runs inside Wine's virtual desktop.
// Usage: next_timing <veldmuro.exe>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "picture_fixtures.h"
#include "platform/scoped.h"
#include "process_util.h"
#include "test_util.h"

namespace {

// Posted, as the system delivers a click, so that the desktop is watched
// while the program still works on what follows the change.
void SpeedClick(HWND button) {
  PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

double CpuMs(HANDLE process) {
  FILETIME created, ended, kernel, user;
  GetProcessTimes(process, &created, &ended, &kernel, &user);
  auto ms = [](FILETIME t) {
    return static_cast<double>((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) / 1e4;
  };
  return ms(kernel) + ms(user);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: next_timing <veldmuro.exe>\n");
    return 2;
  }
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const testutil::TempDir temp;
  const std::string dir = temp.path();
  // Four photographs' grain, each marked in its middle with a colour of its own.
  const COLORREF marks[] = {RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 0), RGB(255, 128, 0)};
  std::vector<std::string> photos;
  for (int i = 0; i < 4; ++i) {
    picture::Pixels photo = fixtures::MakeGrainyPixels(6000, 4000);
    for (int y = 2000 - 300; y < 2000 + 300; ++y)
      for (int x = 3000 - 300; x < 3000 + 300; ++x) {
        uint8_t* p = photo.Row(y) + x * 3;
        p[0] = GetBValue(marks[i]), p[1] = GetGValue(marks[i]), p[2] = GetRValue(marks[i]);
      }
    photos.push_back(dir + "\\photo" + std::to_string(i) + ".jpg");
    testutil::WriteBytes(photos.back(), fixtures::EncodeJpeg(photo, 90));
  }

  // The system's own set of a ready bitmap, as typical a time as each step's
  // one of its own: the median of nine (the best beside it).
  const testutil::SystemSet system(dir);
  std::vector<double> sets;
  for (int i = 0; i < 9; ++i) sets.push_back(1e3 * system.Time());
  std::sort(sets.begin(), sets.end());
  const double system_set = sets[sets.size() / 2];
  std::printf("screen %dx%d; the system's set of a ready bitmap: %.0f ms (best %.0f ms)\n", sw, sh,
              system_set, sets.front());
  std::printf("%-9s %-36s %10s %8s\n", "", "", "ms", "ratio");

  const std::string prog = dir + "\\veldmuro.exe";
  CopyFileA(argv[1], prog.c_str(), FALSE);
  for (const auto& [name, options] :
       {std::pair{"centred", "Position=0\r\n"}, std::pair{"fill", "Position=2\r\n"}}) {
    std::string ini = std::string("[OPTIONS]\r\nInterval=3600\r\nSort=0\r\nLastWallp=0\r\n") +
                      options +
                      "[Extras]\r\nStretch=fill\r\nHotkeys=0\r\nReapply=0\r\n[FileList]\r\n";
    for (size_t i = 0; i < photos.size(); ++i) ini += std::to_string(i) + "=" + photos[i] + "\r\n";
    testutil::WriteBytes(dir + "\\veldmuro.ini", ini);
    testutil::Program p(prog, "");
    HWND w = nullptr;
    if (!testutil::WaitFor([&] { return (w = p.Window()) && IsWindowVisible(w); }, 200)) return 1;
    const ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, p.Pid()));
    HWND next = testutil::Control(w, "SpeedButton2"), prev = testutil::Control(w, "SpeedButton1");
    auto tick = [w] { PostMessageW(w, WM_TIMER, 1, 0); };  // Timer1, as it fires
    // Each step's entry, and whether the one before had time to make it ready.
    const struct {
      const char* what;
      bool next, timer;
      int shows;
      bool settle;
    } steps[] = {{"Next, the first (nothing made ready)", true, false, 1, true},
                 {"Next", true, false, 2, true},
                 {"auto-change tick", false, true, 3, true},
                 {"auto-change tick", false, true, 0, true},
                 {"Next", true, false, 1, false},
                 {"Previous right after Next", false, false, 0, true}};
    for (const auto& s : steps) {
      const double start = testutil::Seconds();
      if (s.timer)
        tick();
      else
        SpeedClick(s.next ? next : prev);
      const double ms = 1e3 * testutil::SecondsUntilCentreShows(marks[s.shows], start);
      std::printf("%-9s %-36s %10.0f %8.1f\n", name, s.what, ms, ms / system_set);
      if (s.settle) Sleep(3000);  // the next picture made ready meanwhile
    }
    // Fifty Nexts in a row at each pace (the time from one change shown to
    // the next click): the median and the worst, and where the worst came.
    int shown = 0;  // the last step, Previous, showed the first photo
    for (const DWORD pace : {1500u, 400u}) {
      std::vector<double> fifty;
      for (int i = 0; i < 50; ++i) {
        shown = (shown + 1) % 4;
        const double start = testutil::Seconds();
        SpeedClick(next);
        fifty.push_back(1e3 * testutil::SecondsUntilCentreShows(marks[shown], start));
        Sleep(pace);
      }
      const auto worst = std::max_element(fifty.begin(), fifty.end());
      std::vector<double> sorted = fifty;
      std::sort(sorted.begin(), sorted.end());
      const std::string what = "fifty Nexts " + std::to_string(pace) + " ms apart: ";
      std::printf("%-9s %-36s %10.0f %8.1f\n", name, (what + "median").c_str(), sorted[25],
                  sorted[25] / system_set);
      std::printf("%-9s %-36s %10.0f %8.1f  (the %dth)\n", name, (what + "worst").c_str(), *worst,
                  *worst / system_set, static_cast<int>(worst - fifty.begin()) + 1);
      Sleep(3000);
    }
    const double before = CpuMs(process.Get());
    Sleep(20000);
    std::printf("%-9s %-36s %10.1f\n", name, "processor time in 20 s idle",
                CpuMs(process.Get()) - before);
    PostMessageW(w, WM_CLOSE, 0, 0);
    p.WaitExit(60000);
  }
  std::printf("ratio: against the median of the system's sets of a ready bitmap\n");
  return 0;
}
