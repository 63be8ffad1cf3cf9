#pragma once
#include <functional>
#include <string_view>

#include "platform/controls.h"

// A static text that reports mouse-down and double-click, sized to its text.
class Label : public Control {
 public:
  std::function<void()> onMouseDown;
  std::function<void()> onDblClick;
  void Create(Window& owner, HWND parent, std::string_view caption, int x, int y, DWORD align = 0,
              HFONT font = nullptr);
  // Sets the caption and resizes to it, never wider than the limit.
  void SetCaption(std::string_view text);
  void SetMaxWidth(int width);

 private:
  int max_width_ = 0;  // 0: no limit
  static LRESULT CALLBACK Hook(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
  void FitText();
};
