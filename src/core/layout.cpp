/*
 * Splits the client area by letting each panel cut its strip from the space still free, so the
 * order of the calls in Dock decides the layout.
 */
#include "core/layout.h"

#include <algorithm>

namespace layout {

namespace {
constexpr int kTopHeight = 89, kOptionsHeight = 61, kSplitterWidth = 3;

// The space the docked controls have left so far.
struct Space {
  int left, top, right, bottom;
  Box Top(int h) {
    Box b{left, top, right - left, h};
    top += h;
    return b;
  }
  Box Bottom(int h) {
    bottom -= h;
    return {left, bottom, right - left, h};
  }
  Box Left(int w) {
    Box b{left, top, w, std::max(0, bottom - top)};
    left += w;
    return b;
  }
  Box Fill() const { return {left, top, std::max(0, right - left), std::max(0, bottom - top)}; }
};
}  // namespace

Frame Dock(int client_width, int client_height, int list_width) {
  Space s{0, 0, client_width, client_height};
  Frame f;
  f.panel2 = s.Top(kTopHeight);
  f.panel1 = s.Bottom(kOptionsHeight);
  f.panel3 = s.Left(kCommandWidth);
  f.panel5 = s.Left(ClampListWidth(list_width, client_width));
  f.splitter1 = s.Left(kSplitterWidth);
  // At 626 x 388 with a list width of 249, this leaves {357, 89, 269, 238}.
  f.panel4 = s.Fill();
  return f;
}

int ClampListWidth(int wanted, int client_width) {
  int most = client_width - kCommandWidth - kSplitterWidth - kMinPane;
  // The outer max wins: in a window too narrow for both panes, the list keeps kMinPane.
  return std::max(kMinPane, std::min(wanted, most));
}

}  // namespace layout
