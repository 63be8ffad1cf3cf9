#include "system/busy.h"

#include <iterator>

#include "platform/win.h"

namespace busy {

namespace {

bool ShellSaysBusy() {
  QUERY_USER_NOTIFICATION_STATE state;
  if (FAILED(SHQueryUserNotificationState(&state))) return false;  // as where it is missing
  return state == QUNS_BUSY || state == QUNS_RUNNING_D3D_FULL_SCREEN ||
         state == QUNS_PRESENTATION_MODE;
}

// The desktop and the taskbars cover their monitor without being a program.
bool IsShell(HWND window) {
  if (window == GetDesktopWindow() || window == GetShellWindow()) return true;
  wchar_t name[64] = L"";
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  for (const wchar_t* shell : {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"})
    if (wcscmp(name, shell) == 0) return true;
  return false;
}

bool FullScreenInFront() {
  HWND front = GetForegroundWindow();
  if (!front || !IsWindowVisible(front) || IsIconic(front) || IsShell(front)) return false;
  // A window with a caption or a sizing frame is ordinary work, maximized:
  // with a taskbar that hides itself, a maximized window covers its monitor.
  const LONG_PTR style = GetWindowLongPtrW(front, GWL_STYLE);
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME)) return false;
  RECT r;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetWindowRect(front, &r) ||
      !GetMonitorInfoW(MonitorFromWindow(front, MONITOR_DEFAULTTONEAREST), &monitor))
    return false;
  const RECT& m = monitor.rcMonitor;
  return r.left <= m.left && r.top <= m.top && r.right >= m.right && r.bottom >= m.bottom;
}

}  // namespace

Signals Read() {
  Signals now;
  now.full_screen = ShellSaysBusy() || FullScreenInFront();
  SYSTEM_POWER_STATUS power{};
  now.on_battery = GetSystemPowerStatus(&power) && power.ACLineStatus == 0;
  return now;
}

bool Pauses(const extras::Options& options, const Signals& now) {
  return (options.pause.full_screen && now.full_screen) ||
         (options.pause.battery && now.on_battery);
}

}  // namespace busy
