// What the program's own controls share: a window that draws itself without
// flicker, and centred text.
#pragma once
#include <string>

#include "platform/accessible.h"
#include "platform/window.h"

// A child window that draws itself: painting goes through a memory bitmap, and
// the background is never erased separately, so nothing flickers.
class PaintedWindow : public Window {
 public:
  // What assistive technology hears of it; without, what the system makes of
  // a window of an unknown class (no name, no role).
  void SetAccessible(AccessibleFacts facts) { accessible_ = std::move(facts); }

 protected:
  virtual void Paint(HDC dc) = 0;
  // The default action an accessibility client asked for (a click).
  virtual void DefaultAction() {}
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  static constexpr UINT kDefaultAction = WM_APP + 0x40;
  AccessibleFacts accessible_;
};

// Draws `text` centred in `r` in `font` (the GUI font where null), over what is there.
void DrawCentred(HDC dc, const RECT& r, const std::wstring& text, HFONT font, COLORREF colour);
