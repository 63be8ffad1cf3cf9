/*
 * Draws a raised bar and turns a mouse drag on it into positions for onDrag. The bar does not move
 * itself: a press stores the grab offset and takes the capture, moves report while it is held, and
 * release ends the drag.
 */
#include "platform/splitter.h"

#include <windowsx.h>

#include "platform/application.h"
#include "platform/scoped.h"

namespace {
constexpr wchar_t kSplitterClass[] = L"TSplitter";
}  // namespace

void Splitter::Create(HWND parent, int x, int y, int w, int h) {
  RegisterClass(kSplitterClass, 0, nullptr, nullptr);
  CreateHandle(kSplitterClass, L"", WS_CHILD | WS_VISIBLE, 0, x, y, w, h, parent);
}

void Splitter::Paint(HDC dc) {
  RECT r;
  GetClientRect(Handle(), &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
}

LRESULT Splitter::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      grab_ = GET_X_LPARAM(lp);
      SetCapture(Handle());
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == Handle() && onDrag) {
        // With the bar at 200 and grabbed at 3, a pointer at client x 13 maps to 213 and reports
        // 210.
        POINT pt{GET_X_LPARAM(lp), 0};
        MapWindowPoints(Handle(), GetParent(Handle()), &pt, 1);
        onDrag(pt.x - grab_);
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == Handle()) ReleaseCapture();
      return 0;
    default:
      return PaintedWindow::WndProc(msg, wp, lp);
  }
}
