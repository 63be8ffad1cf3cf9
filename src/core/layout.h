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

// The client area of the expanded view; the compact view cuts its lower part off.
inline constexpr int kClientWidth = 626;
inline constexpr int kClientHeight = 388;
inline constexpr int kListWidth = 249;     // Panel5 before the splitter is dragged
inline constexpr int kMinPane = 20;        // both panes beside the splitter
inline constexpr int kCommandWidth = 105;  // the command panel left of the list

Frame Dock(int client_width, int client_height, int list_width);

// The list pane's width for a splitter dragged to `wanted`, keeping both panes
// at their minimum width.
int ClampListWidth(int wanted, int client_width);

}  // namespace layout
