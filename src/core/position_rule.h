// Where the main window may go: edges within 10 pixels of the work area snap to
// it, and the window stays inside it. Portable.
#pragma once

namespace position {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
struct Place {
  int x = 0, y = 0;
  bool operator==(const Place&) const = default;
};

inline constexpr int kSnap = 10;

// The place for a window of cx x cy proposed at (x, y); the size never changes.
// The rules run in a fixed order and a later one wins, so a window larger than
// the work area ends on its right and bottom edges.
Place Apply(int x, int y, int cx, int cy, const Rect& work);

}  // namespace position
