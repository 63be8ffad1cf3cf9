// A dialog laid out in code, in dialog units, for the system's dialog
// manager: it gives the dialog its keyboard (Tab, mnemonics, Enter, Escape,
// Space) and scales it with its font.
#pragma once
#include <string_view>
#include <vector>

#include "platform/win.h"

class DialogTemplate {
 public:
  // `font` at `points`; the dialog's own style besides DS_SETFONT.
  DialogTemplate(std::string_view caption, int width, int height, DWORD style, const wchar_t* font,
                 WORD points);
  // A control of the window class `cls` (a name the system knows, such as
  // L"BUTTON"), its 1251 `text` and its id, WS_CHILD | WS_VISIBLE added.
  void Add(const wchar_t* cls, std::string_view text, int id, DWORD style, int x, int y, int width,
           int height);
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Text(std::wstring_view text);
  void Align();  // items start on a DWORD
  std::vector<WORD> words_;
};
