/*
 * Draws a window's client area in memory and copies it to the screen in one step, and answers
 * accessibility requests from the facts the window holds. WM_PAINT reaches the derived class's
 * Paint through the memory bitmap, WM_PRINTCLIENT directly with the caller's DC.
 */
#include "platform/painted.h"

#include "platform/scoped.h"

namespace {

// Paints through a memory bitmap so that a repaint never flickers.
template <class F>
void BufferedPaint(HWND h, F&& paint) {
  PaintDC dc(h);
  RECT rc;
  GetClientRect(h, &rc);
  MemoryDC mem = CompatibleDC(dc.Get());
  ScopedBitmap bmp(CreateCompatibleBitmap(dc.Get(), rc.right, rc.bottom));
  // Declared after the bitmap and the DC, so it is destroyed before them.
  SelectedObject selected(mem.Get(), bmp.Get());
  paint(mem.Get());
  BitBlt(dc.Get(), 0, 0, rc.right, rc.bottom, mem.Get(), 0, 0, SRCCOPY);
}

}  // namespace

void DrawCentred(HDC dc, const RECT& r, const std::wstring& text, HFONT font, COLORREF colour) {
  SelectedObject selected(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  RECT box = r;
  // DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX draws an ampersand as itself.
  DrawTextW(dc, text.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

LRESULT PaintedWindow::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      BufferedPaint(Handle(), [this](HDC dc) { Paint(dc); });
      return 0;
    case WM_ERASEBKGND:
      // Nonzero means erased, so Paint has to fill the whole client area itself.
      return 1;
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wp));
      return 0;
    case WM_GETOBJECT:
      if (accessible_.role || !accessible_.name.empty())
        if (LRESULT answer = AnswerGetObject(
                Handle(), wp, lp, [this] { return &accessible_; }, kDefaultAction))
          return answer;
      return Window::WndProc(msg, wp, lp);
    case kDefaultAction:
      DefaultAction();
      return 0;
    default:
      return Window::WndProc(msg, wp, lp);
  }
}
