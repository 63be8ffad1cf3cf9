/*
 * Runs position::Apply over a table of window corners, sizes and work areas and compares only the
 * corner it returns. The left and right edges each have a row at ten pixels and one at eleven, so
 * a snapping distance that is off by one fails there.
 */
#include "core/position_rule.h"

#include <gtest/gtest.h>

using position::Place;

TEST(PositionRule, SnapsWithinTenPixelsAndKeepsInsideTheWorkArea) {
  const position::Rect desk{0, 0, 1024, 748};      // taskbar at the bottom
  const position::Rect top_bar{0, 30, 1024, 768};  // taskbar at the top
  struct Case {
    const char* name;
    position::Rect work;
    // The corner asked for, then the window's size. A window too big for the area is held by its
    // right and bottom edges: 1024 - 1100 gives x = -76, and 748 - 800 gives y = -52.
    int x, y, cx, cy;
    Place want;
  } cases[] = {
      {"10 from the left snaps", desk, 10, 300, 628, 89, {0, 300}},
      {"11 from the left stays", desk, 11, 300, 628, 89, {11, 300}},
      {"10 from the right snaps", desk, 1024 - 628 - 10, 300, 628, 89, {396, 300}},
      {"11 from the right stays", desk, 1024 - 628 - 11, 300, 628, 89, {385, 300}},
      {"10 from the top snaps", desk, 200, 10, 628, 89, {200, 0}},
      {"10 from the bottom snaps", desk, 200, 748 - 89 - 10, 628, 89, {200, 659}},
      {"off the left edge", desk, -300, 300, 628, 89, {0, 300}},
      {"over the taskbar", desk, 200, 700, 628, 89, {200, 659}},
      {"expanded in the corner grows upward", desk, 396, 659, 628, 390, {396, 358}},
      {"wider than the work area ends on the right", desk, 0, 300, 1100, 89, {-76, 300}},
      {"taller than the work area ends on the bottom", desk, 200, 0, 628, 800, {200, -52}},
      {"taskbar on top: not above its lower edge", top_bar, 200, 5, 628, 89, {200, 30}},
      {"taskbar on top: 10 below it snaps up", top_bar, 200, 40, 628, 89, {200, 30}},
      {"taskbar on top: 11 below it stays", top_bar, 200, 41, 628, 89, {200, 41}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(position::Apply(c.x, c.y, c.cx, c.cy, c.work), c.want) << c.name;
}
