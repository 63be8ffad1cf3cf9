// Showing the main window at the corner of the work area and hiding it to the tray.
#include "ui/form1.h"

static RECT WorkArea() {
  RECT r{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

void TForm1::ShowMainWindow() {
  RECT wa = WorkArea();
  RECT wr;
  GetWindowRect(Handle(), &wr);
  int width = wr.right - wr.left;
  SetWindowPos(Handle(), nullptr, wa.right - width, wa.bottom - kCompactHeight, kFormWidth,
               wr.bottom - wr.top, SWP_NOZORDER | SWP_NOACTIVATE);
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
