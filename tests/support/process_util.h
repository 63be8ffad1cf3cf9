// Driving the real program from outside: start it, find its window, wait for it.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/win.h"

namespace testutil {

// Polls `done` every 100 ms, `tries` times at most; whether it came true.
template <class F>
bool WaitFor(F done, int tries = 100) {
  for (int i = 0; i < tries; ++i) {
    if (done()) return true;
    Sleep(100);
  }
  return false;
}

// For what must not happen: polls `holds` every 50 ms for `ms`, and is false
// the moment it fails.
template <class F>
bool HoldsFor(F holds, DWORD ms) {
  for (const DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(50))
    if (!holds()) return false;
  return holds();
}

// What `read` gives once it has stayed the same for `still_ms` (read every
// 50 ms), or what it gives at the deadline: a picture or a cursor the screen
// has finished drawing.
template <class F>
auto Settled(F read, DWORD still_ms = 300, DWORD deadline_ms = 10000) {
  auto last = read();
  DWORD since = GetTickCount();
  for (const DWORD start = since; GetTickCount() - start < deadline_ms;) {
    Sleep(50);
    auto now = read();
    if (now != last) {
      last = std::move(now);
      since = GetTickCount();
    } else if (GetTickCount() - since >= still_ms) {
      break;
    }
  }
  return last;
}

// The performance counter, in seconds.
double Seconds();

// How far a process's private bytes rose above where they were while it was
// watched: Wine keeps no peak figure, so they are sampled every millisecond.
class PeakWatch {
 public:
  explicit PeakWatch(DWORD pid = GetCurrentProcessId());
  ~PeakWatch();
  PeakWatch(const PeakWatch&) = delete;
  PeakWatch& operator=(const PeakWatch&) = delete;
  // Whether the process's figures can be read at all.
  bool Works() const { return base_ > 0; }
  // Stops watching.
  size_t Rise();

 private:
  size_t Bytes() const;
  HANDLE process_;
  size_t base_;
  std::atomic<size_t> peak_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A Unix path from the environment as Wine's drive Z: sees it; "" when unset.
std::string EnvPath(const char* name);

// The top-level window of the class that process `pid` made, or null.
HWND WindowOf(DWORD pid, const wchar_t* cls = L"TForm1");

class Program {
 public:
  // Starts `exe` with `args`; waits until its message loop idles.
  Program(const std::string& exe, const std::string& args);
  // The same for a program named beyond the code page, in the current folder
  // `cwd` (the test's own when empty).
  Program(const std::wstring& exe, const std::wstring& args, const std::wstring& cwd = L"");
  ~Program();  // kills it when still running
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Running() const;
  // The exit code, or -1 when it did not end within `ms`.
  long WaitExit(DWORD ms);
  // Its top-level window of the class, or null.
  HWND Window(const wchar_t* cls = L"TForm1") const;
  DWORD Pid() const { return pi_.dwProcessId; }

 private:
  PROCESS_INFORMATION pi_{};
};

// The control of the program's top window `top` by its name (the program gives
// every control a fixed id), or null.
HWND Control(HWND top, const char* name);
// The program's file dialog once it shows, or null after ten seconds.
HWND WaitDialog(DWORD pid);

// Where a test leaves a screenshot named `name` (the folder VELD_ARTIFACTS,
// created when missing); "" when the run keeps none.
std::string ArtifactPath(const std::string& name);

// A w x h 24-bit bitmap file of one colour.
void WriteSolidBmp(const std::string& path, int w, int h, BYTE r, BYTE g, BYTE b);

// Saves the whole screen as a 24-bit BMP.
bool SaveScreenshot(const std::string& path);
// ... or only `area` of it, in screen coordinates.
bool SaveScreenshot(const std::string& path, const RECT& area);
// The colour of one screen pixel.
COLORREF ScreenPixel(int x, int y);
// The colour at the primary screen's centre, where a centred wallpaper shows.
COLORREF ScreenCentre();
// Seconds from `start` (as Seconds() gives it) until the screen's centre shows
// `colour`, each channel within 40, polled every millisecond; -1 past 20 s.
double SecondsUntilCentreShows(COLORREF colour, double start);

// The yardstick of a wallpaper change: the system's own set of a ready bitmap
// of the screen's size, after a grey one so that every set is a change. Both
// bitmaps are written into `dir`.
class SystemSet {
 public:
  static constexpr COLORREF kReady = RGB(255, 0, 255);
  explicit SystemSet(const std::string& dir);
  // The desktop grey, once it shows.
  void ToGrey() const;
  // Seconds from the ready bitmap's set (after grey) until the screen shows it.
  double Time() const;

 private:
  std::string grey_, ready_;
};

// The screen's pixels inside `r` (0x00RRGGBB, rows top-down).
std::vector<uint32_t> ScreenPixels(const RECT& r);
// The smallest rectangle holding every pixel that differs between two captures
// of `r`, in screen coordinates; empty when none does.
RECT ChangedArea(const RECT& r, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

// Runs a Unix shell command line and waits for it; whether it exited with 0.
bool Unix(const std::string& command);
// Where Wine keeps an existing file or folder on the host, quoted for the shell.
std::string UnixQuoted(const std::string& dos_path);
// Runs xdotool with `args` (real input through the X server) and waits for it.
bool Xdotool(const std::string& args);

// Drops `paths` on `target`, a window of another process, as the shell would:
// the drop's block is written into that process, which reads it as its drop
// handle. False when the block could not be placed there.
bool DropFiles(HWND target, const std::vector<std::wstring>& paths);

// The control that has the keyboard focus in the thread of `top`, or null.
HWND FocusOf(HWND top);

}  // namespace testutil
