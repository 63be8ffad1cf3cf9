// Where the sliding toast starts, stops and ends. Portable arithmetic.
#pragma once

struct ToastPlan {
  static constexpr int kWidth = 245;
  static constexpr int kHeight = 100;
  static constexpr int kStep = 2;

  int left;        // right edge on the screen's right edge
  int start_top;   // screen height - 20
  int target_top;  // the taskbar's top edge - the toast's height
  int up_steps;    // moves of kStep while the top is below the target
  int stand_top;   // the target, or 1 pixel above it for an odd distance
  int down_steps;  // moves of kStep until the top is at start_top or below
  int end_top;
};

ToastPlan PlanToast(int screen_width, int screen_height, int taskbar_top);
