// The one place that pulls in the Windows headers, with the settings every
// Win32 source of the program shares.
#pragma once
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <string_view>

// User-visible texts are held in code page 1251 and shown through the wide API,
// so they read correctly whatever the system's ANSI code page is.
std::wstring Wide(std::string_view cp1251);
std::string FromWide(std::wstring_view w, UINT codepage = 1251);
// Paths are held in the system's ANSI code page.
std::wstring WidePath(std::string_view ansi);
// Text of a Unicode settings file, held as UTF-8.
std::wstring WideFromUtf8(std::string_view utf8);

// Whether the system's high-contrast setting is on: what the program draws
// itself then takes the system's colours only.
bool HighContrast();
// Stands in for the system's setting while tests run (Wine keeps none).
extern bool (*high_contrast_hook)();

// The primary screen less the taskbar and other docked bars, read afresh.
RECT WorkArea();

// A new font for the caller to own (a ScopedFont): face in UTF-16, height in
// pixels (character height, as a negative LOGFONT height).
HFONT NewFont(const wchar_t* face, int height, bool bold);
