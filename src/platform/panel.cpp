/*
 * Implements a container window that draws its own bevel and caption and relays its children's
 * messages upward. Create stores the bevel, caption and font before the window exists, and Paint
 * reads them on each repaint. WndProc hands mouse clicks to the callbacks and leaves what it does
 * not handle to PaintedWindow.
 */
#include "platform/panel.h"

#include "platform/scoped.h"

namespace {

constexpr wchar_t kPanelClass[] = L"TPanel";

HFONT ParentFont(HWND parent) {
  return reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0));
}

}  // namespace

void Panel::Create(HWND parent, Bevel bevel, std::string_view caption, int x, int y, int w, int h) {
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and onDblClick would not run.
  RegisterClass(kPanelClass, CS_DBLCLKS, nullptr, nullptr);
  bevel_ = bevel;
  caption_ = Wide(caption);
  // The handle is borrowed. WM_GETFONT passes it on, so a panel created inside this one takes the
  // same font.
  font_ = ParentFont(parent);
  CreateHandle(kPanelClass, caption_.c_str(),
               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, x, y,
               w, h, parent);
}

void Panel::Move(int x, int y, int w, int h) {
  MoveWindow(Handle(), x, y, w, h, TRUE);
}

RECT Panel::Inner() const {
  RECT r;
  GetClientRect(Handle(), &r);
  // A raised or sunken edge is one pixel thick: a 200 x 100 client area gives 1, 1, 199, 99. The
  // group frame is not deducted.
  if (bevel_ == Bevel::kRaised || bevel_ == Bevel::kSunken) InflateRect(&r, -1, -1);
  return r;
}

void Panel::Paint(HDC dc) {
  RECT r;
  GetClientRect(Handle(), &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  switch (bevel_) {
    case Bevel::kRaised:
      DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
      break;
    case Bevel::kSunken:
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
      break;
    case Bevel::kGroup: {
      SelectedObject selected(dc, font_);
      TEXTMETRICW tm;
      GetTextMetricsW(dc, &tm);
      RECT frame = r;
      // The frame starts half a text line down, so its top edge meets the middle of the caption: 8
      // pixels down for a height of 16.
      frame.top += caption_.empty() ? 0 : tm.tmHeight / 2;
      DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
      if (!caption_.empty()) {
        SIZE sz;
        GetTextExtentPoint32W(dc, caption_.c_str(), static_cast<int>(caption_.size()), &sz);
        // Clears the frame line behind the caption with two pixels to spare on each side: a
        // 50-pixel text drawn at 10 gets a box from 8 to 62.
        RECT box{8, 0, 8 + sz.cx + 4, tm.tmHeight};
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        TextOutW(dc, 10, 0, caption_.c_str(), static_cast<int>(caption_.size()));
      }
      return;
    }
    case Bevel::kNone:
      break;
  }
  if (!caption_.empty()) DrawCentred(dc, r, caption_, font_, GetSysColor(COLOR_BTNTEXT));
}

LRESULT Panel::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_VSCROLL:
    case WM_HSCROLL:
      // The parent's answer has to be returned, since the colour messages answer with a brush.
      return SendMessageW(GetParent(Handle()), msg, wp, lp);
    case WM_SETCURSOR:
      // The top window decides the cursor of every control inside.
      if (SendMessageW(GetParent(Handle()), msg, wp, lp)) return TRUE;
      // The pointer is over a child, which goes on to choose its own cursor.
      if (reinterpret_cast<HWND>(wp) != Handle()) return FALSE;
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    case WM_LBUTTONDOWN:
      if (onMouseDown) onMouseDown();
      return 0;
    case WM_LBUTTONDBLCLK:
      if (onDblClick) onDblClick();
      return 0;
    default:
      return PaintedWindow::WndProc(msg, wp, lp);
  }
}
