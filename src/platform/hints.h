#pragma once
#include <string>
#include <string_view>

#include "platform/win.h"

// The tooltips that show the hints of controls.
class Hints {
 public:
  ~Hints();
  void Create(HWND owner);
  // The tooltip sees the control's mouse messages through the application's
  // message loop, not through a subclass of the control: under Wine such a
  // subclass costs a server round trip on every message (a list of thousands of
  // entries filled in seconds instead of milliseconds) and passes ANSI text
  // through a fixed buffer.
  void Add(HWND control, std::string_view text);
  void Set(HWND control, std::string_view text);
  std::string Get(HWND control) const;

 private:
  // The tool record of a control; the tooltip keeps its own copy of the text.
  TTTOOLINFOW Tool(HWND control, UINT flags, wchar_t* text) const;
  HWND tip_ = nullptr;
  HWND owner_ = nullptr;
};
