// The two views of the main window, showing it at the corner of the work area
// and hiding it to the tray, and the list and preview panes around the
// splitter.
#include "ui/form1.h"

namespace {

RECT Outer(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r;
}

void SetBounds(HWND h, int x, int y, int w, int height) {
  SetWindowPos(h, nullptr, x, y, w, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void TForm1::ShowMainWindow() {
  RECT wa = WorkArea();
  RECT wr = Outer(Handle());
  // Left by the present width, the compact view's top, the full width; the
  // height stays (the position rule lifts an expanded window off the bottom).
  SetBounds(Handle(), wa.right - (wr.right - wr.left), wa.bottom - kCompactHeight, kFormWidth,
            wr.bottom - wr.top);
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  InTray = false;
  UpdatePreview();
}

void TForm1::HideToTray() {
  SetWindowPos(Handle(), nullptr, 0, 0, kFormWidth, kCompactHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(Handle(), SW_HIDE);
  InTray = true;
}

void TForm1::SpeedButton4Click() {
  RECT wa = WorkArea();
  RECT wr = Outer(Handle());
  if (wr.bottom - wr.top < kExpandedHeight) {
    SetBounds(Handle(), wr.left, wr.top, kFormWidth, kExpandedHeight);
    Label3.SetCaption(kTitleText);
    return;
  }
  SetBounds(Handle(), wr.left, wr.top, kFormWidth, kCompactHeight);
  wr = Outer(Handle());
  if (wr.left == wa.right - (wr.right - wr.left) && wr.top == wa.bottom - kExpandedHeight)
    SetBounds(Handle(), wr.left, wa.bottom - kCompactHeight, kFormWidth, kCompactHeight);
  UpdatePreview();
}

void TForm1::ShowViewPanels() {
  RECT wr = Outer(Handle());
  const bool expanded = wr.bottom - wr.top > kCompactHeight;
  // The lower panes exist only in the expanded view: hidden, the keyboard can
  // neither reach them nor keep the focus in them unseen.
  HWND focus = GetFocus();
  for (HWND pane :
       {Panel3.Handle(), Panel5.Handle(), Splitter1.Handle(), Panel4.Handle(), Panel1.Handle()}) {
    if (!expanded && focus && (focus == pane || IsChild(pane, focus))) {
      SetFocus(SpeedButton4.Handle());
      focus = nullptr;
    }
    ShowWindow(pane, expanded ? SW_SHOWNA : SW_HIDE);
  }
}

// The list and preview panes around the splitter; the rest never moves.
void TForm1::LayoutPanes() {
  const layout::Frame f = layout::Dock(layout::kClientWidth, layout::kClientHeight, list_width_);
  Panel5.Move(f.panel5.left, f.panel5.top, f.panel5.width, f.panel5.height);
  RECT in = Panel5.Inner();
  MoveWindow(ListBox1.Handle(), in.left, in.top, in.right - in.left, in.bottom - in.top, TRUE);
  MoveWindow(Splitter1.Handle(), f.splitter1.left, f.splitter1.top, f.splitter1.width,
             f.splitter1.height, TRUE);
  Panel4.Move(f.panel4.left, f.panel4.top, f.panel4.width, f.panel4.height);
  in = Panel4.Inner();
  Image1.Move(in.left, in.top, in.right - in.left, in.bottom - in.top);
}

void TForm1::SetListWidth(int width) {
  width = layout::ClampListWidth(width, layout::kClientWidth);
  if (width == list_width_) return;
  list_width_ = width;
  LayoutPanes();
}
