/*
 * Draws and runs a push button by hand: mouse messages keep one flag for the pointer being inside
 * and one for the button being held, and painting turns the two into a frame. Mouse, Space and
 * BM_CLICK all end in the same callback, which may be unset. Create comes before the setters,
 * since they address the window by its handle.
 */
#include "platform/speed_button.h"

#include <windowsx.h>

#include "platform/application.h"
#include "platform/libraries.h"
#include "platform/scoped.h"

namespace {
constexpr wchar_t kSpeedButtonClass[] = L"TSpeedButton";
}  // namespace

void SpeedButton::Create(HWND parent, int x, int y, int w, int h) {
  RegisterClass(kSpeedButtonClass, 0, nullptr, nullptr);
  // A tab stop, so the keyboard reaches it; a click with the mouse leaves the
  // focus where it was, as a flat tool button does.
  CreateHandle(kSpeedButtonClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, x, y, w, h, parent);
}

void SpeedButton::SetGlyph(const ImageList* list, int index) {
  images_ = list;
  glyph_ = index;
  InvalidateRect(Handle(), nullptr, FALSE);
}

void SpeedButton::SetCaption(std::string_view text, HFONT font, COLORREF colour) {
  caption_ = Wide(text);
  font_ = font;
  colour_ = colour;
  SetWindowTextW(Handle(), caption_.c_str());
  InvalidateRect(Handle(), nullptr, FALSE);
}

void SpeedButton::Paint(HDC dc) {
  RECT r;
  GetClientRect(Handle(), &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // Held with the pointer dragged off, the button draws raised, since letting go there does not
  // click.
  bool pressed = down_ && hot_;
  if (hot_ || down_) DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  // A 16-pixel glyph in a 24-pixel button sits at 4, and at 5 while pressed.
  int shift = pressed ? 1 : 0;
  if (images_ && glyph_ >= 0) {
    const int size = images_->Size();
    comctl::ImageList_Draw(images_->Handle(), glyph_, dc, (r.right - size) / 2 + shift,
                           (r.bottom - size) / 2 + shift, ILD_TRANSPARENT);
  } else if (!caption_.empty()) {
    RECT box = r;
    OffsetRect(&box, shift, shift);
    DrawCentred(dc, box, caption_, font_, HighContrast() ? GetSysColor(COLOR_BTNTEXT) : colour_);
  }
  if (GetFocus() == Handle()) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    DrawFocusRect(dc, &f);
  }
}

LRESULT SpeedButton::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEMOVE: {
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT r;
      GetClientRect(Handle(), &r);
      bool inside = PtInRect(&r, pt) != FALSE;
      if (inside != hot_) {
        hot_ = inside;
        InvalidateRect(Handle(), nullptr, FALSE);
      }
      // Tracking ends once WM_MOUSELEAVE is delivered, so moves inside ask for it again; otherwise
      // hot_ would stay set after the pointer left.
      if (inside) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, Handle(), 0};
        TrackMouseEvent(&tme);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      hot_ = false;
      InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      down_ = hot_ = true;
      // With the capture, moves and the release arrive from outside the window too, so hot_ stays
      // right during a drag.
      SetCapture(Handle());
      InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP: {
      // Read before ReleaseCapture, which sends WM_CAPTURECHANGED at once and so clears down_.
      bool click = down_ && hot_;
      down_ = false;
      if (GetCapture() == Handle()) ReleaseCapture();
      InvalidateRect(Handle(), nullptr, FALSE);
      if (click && onClick) onClick();
      return 0;
    }
    // Losing the capture cancels the press: a later release finds down_ false and runs nothing.
    case WM_CAPTURECHANGED:
      down_ = false;
      InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    // The keyboard: a push button to the dialog keys (Enter comes as BM_CLICK
    // from the window); Space presses it on release, as a standard button.
    case WM_GETDLGCODE:
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // A Space still held when the focus moves is forgotten, so its release does not click.
      space_ = false;
      InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE) space_ = true;
      return 0;
    case WM_KEYUP:
      if (wp == VK_SPACE && space_) {
        space_ = false;
        if (onClick) onClick();
      }
      return 0;
    case BM_CLICK:
      if (onClick) onClick();
      return 0;
    default:
      return PaintedWindow::WndProc(msg, wp, lp);
  }
}
