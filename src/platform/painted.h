// What the program's own controls share: a window that draws itself without
// flicker, and centred text.
#pragma once
#include <string>

#include "platform/window.h"

// A child window that draws itself: painting goes through a memory bitmap, and
// the background is never erased separately, so nothing flickers.
class PaintedWindow : public Window {
 protected:
  virtual void Paint(HDC dc) = 0;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

// Draws `text` centred in `r` in `font` (the GUI font where null), over what is there.
void DrawCentred(HDC dc, const RECT& r, const std::wstring& text, HFONT font, COLORREF colour);
