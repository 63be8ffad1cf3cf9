/*
 * Shows a short text in a small layered window that slides up, stands and slides down, all within
 * one blocking call on the caller's thread. ShowTrayHint takes the positions from PlanToast,
 * builds a Toast with a Label as its child, and passes the toast to Slide once for each direction.
 * Each step moves the window, paints it at once, sleeps and then runs waiting messages, so other
 * handlers of the program can run in the middle of a slide.
 */
#include "ui/toast.h"

#include <memory>
#include <string>

#include "platform/application.h"
#include "platform/scoped.h"
#include "core/text.h"
#include "platform/window.h"
#include "core/toast_geometry.h"

namespace {

constexpr COLORREF kSkyBlue = RGB(166, 202, 240);
constexpr BYTE kAlpha = 220;
constexpr wchar_t kLabelClass[] = L"TTrayHintLabel";

// One brush for the toast's class and its label, alive as long as the class: a
// brush per toast would be freed under a toast still sliding when calls nest.
HBRUSH SkyBlueBrush() {
  static HBRUSH brush = CreateSolidBrush(kSkyBlue);
  return brush;
}

// Called only for a face that matches the probe, so the first call settles the answer and 0 ends
// the enumeration.
int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// "Techno" where it is installed; otherwise a face that has Cyrillic letters.
HFONT ToastFont() {
  WindowDC screen(nullptr);
  HDC dc = screen.Get();
  LOGFONTW probe{};
  probe.lfCharSet = DEFAULT_CHARSET;
  wcscpy(probe.lfFaceName, L"Techno");
  bool found = false;
  EnumFontFamiliesExW(dc, &probe, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
  LOGFONTW lf{};
  // A negative height asks for the size of the characters without the internal leading: 14 points
  // at 96 dpi give -19.
  lf.lfHeight = -MulDiv(14, GetDeviceCaps(dc, LOGPIXELSY), 72);
  lf.lfCharSet = found ? DEFAULT_CHARSET : RUSSIAN_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;
  wcscpy(lf.lfFaceName, found ? L"Techno" : L"Arial");
  return CreateFontIndirectW(&lf);
}

// The label: centred, word-wrapped black text on the toast's own colour.
class Label : public Window {
 public:
  Label(HWND parent, std::wstring text) : text_(std::move(text)), font_(ToastFont()) {
    RegisterClass(kLabelClass, 0, nullptr, nullptr);
    RECT r;
    GetClientRect(parent, &r);
    CreateHandle(kLabelClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, r.right, r.bottom, parent);
  }
  ~Label() override { DestroyHandle(); }

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override {
    // WM_PAINT fills the whole client area itself; a separate erase before it would only flicker.
    if (msg == WM_ERASEBKGND) return 1;
    if (msg != WM_PAINT) return Window::WndProc(msg, wp, lp);
    PaintDC paint(Handle());
    HDC dc = paint.Get();
    RECT client;
    GetClientRect(Handle(), &client);
    FillRect(dc, &client, SkyBlueBrush());
    SelectedObject font(dc, font_.Get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT box = client;
    UINT flags = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    // The first pass draws nothing and only measures the wrapped text, since DT_VCENTER works for
    // single lines alone. A text 40 high in a client area of 100 starts at 30.
    DrawTextW(dc, text_.c_str(), -1, &box, flags | DT_CALCRECT);
    int h = box.bottom - box.top;
    RECT at = client;
    at.top = (client.bottom - h) / 2;
    DrawTextW(dc, text_.c_str(), -1, &at, flags);
    return 0;
  }

 private:
  std::wstring text_;
  ScopedFont font_;
};

class Toast : public Window {
 public:
  Toast(const ToastPlan& plan) {
    RegisterClass(kToastClass, 0, SkyBlueBrush(), nullptr);
    CreateHandle(kToastClass, L"", WS_POPUP | WS_CAPTION,
                 WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, plan.left,
                 plan.start_top, ToastPlan::kWidth, ToastPlan::kHeight, nullptr);
    // A layered window stays invisible until its attributes are set; 220 of 255 is about 86%
    // opaque.
    SetLayeredWindowAttributes(Handle(), 0, kAlpha, LWA_ALPHA);
  }
  ~Toast() override { DestroyHandle(); }
  void MoveTop(int top) {
    RECT r;
    GetWindowRect(Handle(), &r);
    SetWindowPos(Handle(), nullptr, r.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Paints what the move left invalid, label included, before Slide sleeps; otherwise it would
    // wait for the next message run.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;  // never takes the focus
    return Window::WndProc(msg, wp, lp);
  }
};

// Screen coordinates grow downwards, so -1 raises the toast and +1 lowers it.
void Slide(Toast& toast, int from, int steps, int direction) {
  Application& app = Application::Get();
  int top = from;
  for (int i = 0; i < steps; ++i) {
    top += direction * ToastPlan::kStep;
    toast.MoveTop(top);
    Sleep(5);
    app.ProcessMessages();
  }
}

}  // namespace

bool ShowTrayHint(HWND /*owner*/, std::string_view text, int ms, const char* taskbar_class) {
  HWND taskbar = FindWindowA(taskbar_class, nullptr);
  if (!taskbar) return false;
  RECT tr;
  GetWindowRect(taskbar, &tr);
  ToastPlan plan = PlanToast(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), tr.top);

  Toast toast(plan);
  std::string shown = " " + std::string(text::TrimCtl(text)) + " ";
  auto label = std::make_unique<Label>(toast.Handle(), Wide(shown));

  HWND active = GetActiveWindow();
  ShowWindow(toast.Handle(), SW_SHOWNOACTIVATE);
  SetActiveWindow(active);

  Slide(toast, plan.start_top, plan.up_steps, -1);
  // A negative time would turn into a huge DWORD, and -1 into INFINITE. No messages run during
  // this hold.
  Sleep(static_cast<DWORD>(ms > 0 ? ms : 0));
  Application::Get().ProcessMessages();
  Slide(toast, plan.stand_top, plan.down_steps, +1);
  // The label goes before its parent, whose destruction would take the child window with it.
  label.reset();
  return true;
}
