// The monitors as the system has them now, in their real pixels. A program
// that does not declare itself aware of the display's scaling (this one, so
// that the system scales its window) is otherwise told sizes scaled down by
// it, and a bitmap made at those sizes is blurred when the system stretches it
// back.
#pragma once
#include <vector>

#include "core/monitors.h"
#include "platform/win.h"

// The system's calls the measuring goes through: the system's own, or a
// display a test stands in with.
struct DisplayCalls {
  // SetThreadDpiAwarenessContext, where the system has it (Windows 10 1607).
  HANDLE(WINAPI* set_thread_context)(HANDLE);
  BOOL(WINAPI* enum_monitors)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
  BOOL(WINAPI* monitor_info)(HMONITOR, LPMONITORINFO);
  BOOL(WINAPI* display_settings)(LPCWSTR, DWORD, DEVMODEW*);
  int(WINAPI* metrics)(int);
};
// Tests: the display measured from now on; null for the system's.
void UseDisplay(const DisplayCalls* calls);

// Every monitor's rectangle in virtual-screen coordinates (the primary's corner
// at 0, 0), in the system's order.
std::vector<monitors::Monitor> ReadMonitors();

// The primary monitor's size.
picture::Size PrimaryPixels();
