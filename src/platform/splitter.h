#pragma once
#include <functional>

#include "platform/painted.h"

// A beveled bar between two panes; dragging reports the wanted left edge of
// the bar in its parent's coordinates.
class Splitter : public PaintedWindow {
 public:
  std::function<void(int left)> onDrag;
  void Create(HWND parent, int x, int y, int w, int h);

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;

 private:
  int grab_ = 0;  // where in the bar the pointer took it
};
