// How the borderless window behaves: dragging by the title bar, the position
// rule for every move and resize, minimize as hide, and the tray icon's mouse.
#include "platform/application.h"
#include "ui/form1.h"
#include "core/position_rule.h"

namespace {

void DragWindow(HWND h) {
  if (!(GetKeyState(VK_LBUTTON) & 0x8000)) return;
  ReleaseCapture();
  SendMessageW(h, WM_SYSCOMMAND, 0xF012, 0);  // move, as if by the caption
}

}  // namespace

void TForm1::Panel6MouseDown() {
  DragWindow(Handle());
}

void TForm1::Label3MouseDown() {
  DragWindow(Handle());
}

LRESULT TForm1::WMSysCommand(WPARAM wp, LPARAM lp) {
  if ((wp & 0xFFF0) == SC_MINIMIZE) {
    HideToTray();
    return 0;
  }
  return Default(WM_SYSCOMMAND, wp, lp);
}

// The taskbar appeared, moved or changed size, or the screen did: the window,
// shown or hidden, goes through the position rule again where it stands, so it
// is never left over the taskbar.
void TForm1::WorkAreaChanged() {
  RECT r;
  GetWindowRect(Handle(), &r);
  SetWindowPos(Handle(), nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TForm1::WMWindowPosChanging(WPARAM wp, LPARAM lp) {
  auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
  // Only showing, hiding or restacking keeps the place as it is; a resize is
  // held to the rule at the window's present place.
  if ((pos->flags & SWP_NOMOVE) && (pos->flags & SWP_NOSIZE))
    return Default(WM_WINDOWPOSCHANGING, wp, lp);
  RECT now;
  GetWindowRect(Handle(), &now);
  if (pos->flags & SWP_NOMOVE) pos->x = now.left, pos->y = now.top;
  if (pos->flags & SWP_NOSIZE) pos->cx = now.right - now.left, pos->cy = now.bottom - now.top;
  const RECT wa = WorkArea();
  position::Place p =
      position::Apply(pos->x, pos->y, pos->cx, pos->cy, {wa.left, wa.top, wa.right, wa.bottom});
  if (p.x != pos->x || p.y != pos->y) pos->flags &= ~static_cast<UINT>(SWP_NOMOVE);
  pos->x = p.x;
  pos->y = p.y;
  return Default(WM_WINDOWPOSCHANGING, wp, lp);
}
