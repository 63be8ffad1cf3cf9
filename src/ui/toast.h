// The sliding toast that announces the start and stop of auto-change.
#pragma once
#include <string_view>

#include "platform/win.h"

inline constexpr char kTaskbarClass[] = "Shell_TrayWnd";
inline constexpr wchar_t kToastClass[] = L"TTrayHint";

// Slides a translucent note up from the bottom of the screen to just above the
// taskbar, holds it for `ms` milliseconds, slides it back and destroys it. Runs
// waiting messages between steps, so a nested call plays to its end inside a
// step of the outer one. False at once when there is no taskbar (`taskbar_class`).
bool ShowTrayHint(HWND owner, std::string_view text, int ms,
                  const char* taskbar_class = kTaskbarClass);
