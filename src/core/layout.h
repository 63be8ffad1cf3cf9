// Where the main window's panels go: docking in the window's order (top panel,
// options panel, command panel, list pane, splitter, preview pane). Portable.
#pragma once

namespace layout {

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

struct Frame {
  Box panel2, panel1, panel3, panel5, splitter1, panel4;
};

// The window's outer sizes: the compact view is the expanded one with its lower
// part cut off. A one-pixel margin stands where a frame would be.
inline constexpr int kFormWidth = 628;
inline constexpr int kCompactHeight = 89;
inline constexpr int kExpandedHeight = 390;
inline constexpr int kMargin = 1;
// The client area of the expanded view.
inline constexpr int kClientWidth = kFormWidth - 2 * kMargin;
inline constexpr int kClientHeight = kExpandedHeight - 2 * kMargin;
inline constexpr int kListWidth = 249;     // Panel5 before the splitter is dragged
inline constexpr int kMinPane = 20;        // both panes beside the splitter
inline constexpr int kCommandWidth = 105;  // the command panel left of the list

Frame Dock(int client_width, int client_height, int list_width);

// The list pane's width for a splitter dragged to `wanted`, keeping both panes
// at their minimum width.
int ClampListWidth(int wanted, int client_width);

}  // namespace layout
