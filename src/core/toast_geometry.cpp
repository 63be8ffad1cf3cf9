/*
 * Plans the toast's slide up and back down as whole steps, all derived from the screen size and
 * the taskbar's top.
 */
#include "core/toast_geometry.h"

// Rounds up: a distance of 119 takes 60 steps, overshooting by 1; zero or less takes none.
static int StepsToCover(int distance) {
  return distance > 0 ? (distance + ToastPlan::kStep - 1) / ToastPlan::kStep : 0;
}

ToastPlan PlanToast(int screen_width, int screen_height, int taskbar_top) {
  ToastPlan p{};
  p.left = screen_width - ToastPlan::kWidth;
  p.start_top = screen_height - 20;
  p.target_top = taskbar_top - ToastPlan::kHeight;
  p.up_steps = StepsToCover(p.start_top - p.target_top);
  p.stand_top = p.start_top - p.up_steps * ToastPlan::kStep;
  p.down_steps = StepsToCover(p.start_top - p.stand_top);
  p.end_top = p.stand_top + p.down_steps * ToastPlan::kStep;
  return p;
}
