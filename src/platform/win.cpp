/*
 * Converts text between code pages and UTF-16 and wraps a few system queries. The code page
 * conversions call the system twice, first to measure and then to fill a string of exactly that
 * length.
 */
#include "platform/win.h"

#include "core/utf16.h"

static std::wstring ToWide(std::string_view s, UINT cp) {
  // The system call treats a zero length as an error, so empty text returns early.
  if (s.empty()) return {};
  int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::wstring Wide(std::string_view cp1251) {
  return ToWide(cp1251, 1251);
}
std::wstring WidePath(std::string_view ansi) {
  return ToWide(ansi, CP_ACP);
}

std::wstring WideFromUtf8(std::string_view utf8) {
  const std::u16string u = utf16::FromUtf8(utf8);
  // wchar_t is 16 bits on Windows, so units copy one to one and surrogate pairs survive.
  return std::wstring(u.begin(), u.end());
}

std::string FromWide(std::wstring_view w, UINT cp) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

HFONT NewFont(const wchar_t* face, int height, bool bold) {
  LOGFONTW lf{};
  lf.lfHeight = -height;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  // Cuts a longer face name to 31 characters and a terminator.
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

bool (*high_contrast_hook)() = nullptr;

bool HighContrast() {
  if (high_contrast_hook) return high_contrast_hook();
  HIGHCONTRASTW hc{sizeof hc};
  // A failed query counts as off.
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) &&
         (hc.dwFlags & HCF_HIGHCONTRASTON);
}

RECT WorkArea() {
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}
