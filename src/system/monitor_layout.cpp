#include "system/monitor_layout.h"

#include <atomic>

#include "platform/libraries.h"

namespace {

const DisplayCalls& SystemDisplay() {
  static const DisplayCalls calls{libraries::SystemFunction<HANDLE(WINAPI*)(HANDLE)>(
                                      L"user32.dll", "SetThreadDpiAwarenessContext"),
                                  EnumDisplayMonitors, GetMonitorInfoW, EnumDisplaySettingsW,
                                  GetSystemMetrics};
  return calls;
}

std::atomic<const DisplayCalls*> g_display{nullptr};

const DisplayCalls& Display() {
  const DisplayCalls* calls = g_display.load();
  return calls ? *calls : SystemDisplay();
}

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 (Windows 10 1703) and the first
// version, which measures monitors alike.
const HANDLE kPerMonitorV2 = reinterpret_cast<HANDLE>(-4);
const HANDLE kPerMonitor = reinterpret_cast<HANDLE>(-3);

// While it lives, the calling thread is told each monitor's real pixels,
// where the system lets a thread choose; the process and its window stay as
// they are.
class RealPixels {
 public:
  explicit RealPixels(const DisplayCalls& calls) : set_(calls.set_thread_context) {
    if (set_) old_ = set_(kPerMonitorV2);
    if (set_ && !old_) old_ = set_(kPerMonitor);
  }
  ~RealPixels() {
    if (old_) set_(old_);
  }
  RealPixels(const RealPixels&) = delete;
  RealPixels& operator=(const RealPixels&) = delete;
  bool Active() const { return old_ != nullptr; }

 private:
  HANDLE(WINAPI* set_)(HANDLE);
  HANDLE old_ = nullptr;
};

struct Found {
  const DisplayCalls& calls;
  bool real;  // the rectangles come in real pixels
  std::vector<monitors::Monitor> monitors;
};

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
  Found& found = *reinterpret_cast<Found*>(data);
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (!found.calls.monitor_info(handle, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  monitors::Monitor m{{r.left, r.top, r.right - r.left, r.bottom - r.top},
                      (info.dwFlags & MONITORINFOF_PRIMARY) != 0};
  // Where a thread cannot choose (before Windows 10), the display's mode
  // holds its real pixels and place.
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  if (!found.real && found.calls.display_settings(info.szDevice, ENUM_CURRENT_SETTINGS, &mode) &&
      (mode.dmFields & DM_POSITION) && mode.dmPelsWidth > 0 && mode.dmPelsHeight > 0)
    m.rect = {mode.dmPosition.x, mode.dmPosition.y, static_cast<int>(mode.dmPelsWidth),
              static_cast<int>(mode.dmPelsHeight)};
  found.monitors.push_back(m);
  return TRUE;
}

}  // namespace

void UseDisplay(const DisplayCalls* calls) {
  g_display = calls;
}

std::vector<monitors::Monitor> ReadMonitors() {
  const DisplayCalls& calls = Display();
  const RealPixels real(calls);
  Found found{calls, real.Active(), {}};
  calls.enum_monitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
  return found.monitors;
}

picture::Size PrimaryPixels() {
  for (const monitors::Monitor& m : ReadMonitors())
    if (m.primary) return {m.rect.width, m.rect.height};
  const DisplayCalls& calls = Display();
  return {calls.metrics(SM_CXSCREEN), calls.metrics(SM_CYSCREEN)};
}
