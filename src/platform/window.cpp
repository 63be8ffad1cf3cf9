/*
 * Ties a Window object to its HWND through the window's user data. CreateHandle passes the object
 * to Windows, Thunk stores it at WM_NCCREATE and hands later messages to the virtual WndProc, and
 * DestroyHandle or WM_NCDESTROY breaks the link.
 */
#include "platform/window.h"

#include "platform/application.h"

Window::~Window() {
  DestroyHandle();
}

void Window::DestroyHandle() {
  if (hwnd_ && IsWindow(hwnd_)) {
    // Cut before destruction, so its messages go to DefWindowProcW: when ~Window calls this, the
    // derived part is already gone.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  hwnd_ = nullptr;
}

void Window::RegisterClass(const wchar_t* name, UINT style, HBRUSH background, HICON icon) {
  WNDCLASSEXW wc{};
  // The first registration of a name wins; later calls leave its style, brush and icon unchanged.
  if (GetClassInfoExW(Application::Get().Instance(), name, &wc)) return;
  wc = {};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = Thunk;
  wc.hInstance = Application::Get().Instance();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  wc.hIcon = icon;
  RegisterClassExW(&wc);
}

bool Window::CreateHandle(const wchar_t* cls, const wchar_t* caption, DWORD style, DWORD exstyle,
                          int x, int y, int w, int h, HWND parent) {
  CreateWindowExW(exstyle, cls, caption, style, x, y, w, h, parent, nullptr,
                  Application::Get().Instance(), this);
  // Thunk has set hwnd_ during the call above.
  return hwnd_ != nullptr;
}

LRESULT Window::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && lp) {
    auto it = commands_.find(reinterpret_cast<HWND>(lp));
    if (it != commands_.end()) {
      auto fn = it->second;  // the handler may re-register or destroy controls
      fn(HIWORD(wp));
      return 0;
    }
  }
  if (msg == WM_NOTIFY && lp) {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    auto it = commands_.find(hdr->hwndFrom);
    if (it != commands_.end()) {
      auto fn = it->second;
      fn(static_cast<WORD>(hdr->code));
      return 0;
    }
  }
  return Default(msg, wp, lp);
}

LRESULT CALLBACK Window::Thunk(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* self;
  if (msg == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = h;
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<Window*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  }
  // Messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet.
  if (!self) return DefWindowProcW(h, msg, wp, lp);
  LRESULT result = 0;
  bool handled = false;
  Guarded([&] {
    result = self->WndProc(msg, wp, lp);
    handled = true;
  });
  // Done after WndProc, because Default still needs hwnd_ for this last message.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
  }
  // A handler that threw answers 0, which at WM_NCCREATE makes the creation fail.
  return handled ? result : 0;
}
