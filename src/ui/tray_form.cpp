// The notification-area icon.
#include "platform/application.h"
#include "ui/form1.h"

namespace {
// The record in its first form, which every shell version accepts: 88 bytes in
// the 32-bit program; the 64-bit one holds the same fields at pointer width.
static_assert(NOTIFYICONDATAA_V1_SIZE == (sizeof(void*) == 4 ? 88 : 104));
// That form's tip field, the last of the record, holds 64 bytes.
constexpr size_t kTipV1 = NOTIFYICONDATAA_V1_SIZE - offsetof(NOTIFYICONDATAA, szTip);
static_assert(kTipV1 == 64);

NOTIFYICONDATAA TrayRecord(HWND owner) {
  NOTIFYICONDATAA nid{};
  nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
  nid.hWnd = owner;
  nid.uID = 100;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = WM_USER;
  nid.hIcon = LoadIconW(Application::Get().Instance(), L"MAINICON");
  lstrcpynA(nid.szTip, kFormCaption, kTipV1);  // the shell reads no further
  return nid;
}
}  // namespace

void TForm1::AddTrayIcon() {
  Application& app = Application::Get();
  app.ShowMainForm = false;
  HWND h = app.Handle();
  SetWindowLongPtrW(h, GWL_EXSTYLE, GetWindowLongPtrW(h, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
  NOTIFYICONDATAA nid = TrayRecord(Handle());
  Shell_NotifyIconA(NIM_ADD, &nid);
}

// A restarted shell has an empty notification area: without the icon a program
// hidden in the tray could no longer be reached.
void TForm1::WMTaskbarCreated() {
  NOTIFYICONDATAA nid = TrayRecord(Handle());
  Shell_NotifyIconA(NIM_ADD, &nid);
}

void TForm1::WMTrayIcon(LPARAM mouse) {
  switch (mouse) {
    case WM_RBUTTONDOWN: {
      POINT pt;
      GetCursorPos(&pt);
      SetForegroundWindow(Handle());
      PopupMenu1.Popup(Handle(), pt.x, pt.y);
      // Lets the menu close properly when the user clicks elsewhere.
      PostMessageW(Handle(), WM_NULL, 0, 0);
      break;
    }
    case WM_LBUTTONDBLCLK:
      PMShowClick();
      break;
    default:
      break;
  }
}

void TForm1::PMShowClick() {
  if (InTray)
    ShowMainWindow();
  else
    HideToTray();
}

void TForm1::N1Click() {
  SpeedButton3Click();
}

void TForm1::RemoveTrayIcon() {
  NOTIFYICONDATAA nid = TrayRecord(Handle());
  Shell_NotifyIconA(NIM_DELETE, &nid);
}
