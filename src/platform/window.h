// A window object bound to its HWND: `this` is stored at WM_NCCREATE and every
// message goes to the object's WndProc, inside a catch-all so that no failure
// escapes into Windows.
#pragma once
#include <functional>
#include <unordered_map>

#include "platform/win.h"

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return hwnd_; }
  void DestroyHandle();

  // Commands (WM_COMMAND) and notifications (WM_NOTIFY) of child controls,
  // routed by the control's handle; panels forward theirs to the top window.
  using CommandFn = std::function<void(WORD code)>;
  void OnCommand(HWND control, CommandFn fn) { commands_[control] = std::move(fn); }

 protected:
  static void RegisterClass(const wchar_t* name, UINT style, HBRUSH background, HICON icon);
  bool CreateHandle(const wchar_t* cls, const wchar_t* caption, DWORD style, DWORD exstyle, int x,
                    int y, int w, int h, HWND parent);
  virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Default(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd_, msg, wp, lp); }

 private:
  static LRESULT CALLBACK Thunk(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;
  std::unordered_map<HWND, CommandFn> commands_;
};
