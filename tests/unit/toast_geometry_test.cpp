/*
 * Checks the toast's travel plan, from its start below the target up to its standing place and
 * back down, for several screen sizes and taskbar positions.
 */
#include <gtest/gtest.h>

#include "core/toast_geometry.h"

TEST(ToastPlan, StartTargetOvershootAndSteps) {
  struct Case {
    const char* name;
    int w, h, taskbar_top;
    // Each step moves two pixels, rounded up to whole steps: from 1060 to 941 is 119 pixels, so 60
    // steps end at 940. A target below the start gives no steps.
    int left, start, target, up, stand, down, end;
  } cases[] = {
      {"bottom taskbar 40 high, 1080 screen", 1920, 1080, 1040, 1675, 1060, 940, 60, 940, 60, 1060},
      {"odd distance ends 1 pixel beyond", 1920, 1080, 1041, 1675, 1060, 941, 60, 940, 60, 1060},
      {"Wine virtual desktop, 20 pixel taskbar", 1024, 768, 748, 779, 748, 648, 50, 648, 50, 748},
      {"taskbar at the top: rises out of sight", 1024, 768, 0, 779, 748, -100, 424, -100, 424, 748},
      {"taskbar below the start: no travel", 1024, 768, 900, 779, 748, 800, 0, 748, 0, 748},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToastPlan p = PlanToast(c.w, c.h, c.taskbar_top);
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.start_top, c.start);
    EXPECT_EQ(p.target_top, c.target);
    EXPECT_EQ(p.up_steps, c.up);
    EXPECT_EQ(p.stand_top, c.stand);
    EXPECT_EQ(p.down_steps, c.down);
    EXPECT_EQ(p.end_top, c.end);
  }
}
