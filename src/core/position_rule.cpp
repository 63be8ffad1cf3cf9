/*
 * Snaps a proposed position to the work area's edges, then clamps it; the two axes never affect
 * each other.
 */
#include "core/position_rule.h"

namespace position {

Place Apply(int x, int y, int cx, int cy, const Rect& w) {
  if (x <= w.left + kSnap) x = w.left;
  // With right 1000 and cx 200, x = 795 becomes 800.
  if (x + cx >= w.right - kSnap) x = w.right - cx;
  if (y <= w.top + kSnap) y = w.top;
  if (y + cy >= w.bottom - kSnap) y = w.bottom - cy;
  if (x < w.left) x = w.left;
  if (x + cx > w.right) x = w.right - cx;
  if (y < w.top) y = w.top;
  if (y + cy > w.bottom) y = w.bottom - cy;
  return {x, y};
}

}  // namespace position
