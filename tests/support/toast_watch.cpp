/*
 * Polls about every 2 ms on ToastWatch's own thread for a visible toast window and records its
 * highest position, until Stop() is called or the window has come and gone.
 */
#include "toast_watch.h"

#include "process_util.h"

namespace testutil {

void ToastWatch::Run() {
  bool shot_taken = false;
  DWORD stand_since = 0;
  bool gone_after_seen = false;
  while (!stop_ && !gone_after_seen) {
    // Visible only once it is fully set up (layered attributes included).
    HWND t = FindWindowW(L"TTrayHint", nullptr);
    if (t && !IsWindowVisible(t)) t = nullptr;
    if (!t) {
      gone_after_seen = seen_;
      Sleep(2);
      continue;
    }
    RECT r;
    GetWindowRect(t, &r);
    if (!seen_) {
      exstyle_ = GetWindowLongPtrW(t, GWL_EXSTYLE);
      COLORREF key;
      DWORD flags;
      GetLayeredWindowAttributes(t, &key, &alpha_, &flags);
    }
    seen_ = true;
    // A smaller top is higher on the screen, and highest_ starts at 100000 so the first sighting
    // wins. Each new height restarts the standing time.
    if (r.top < highest_.top) {
      highest_ = r;
      stand_since = GetTickCount();
    } else if (r.top == highest_.top) {
      DWORD stood = GetTickCount() - stand_since;
      if (stood > stood_ms_) stood_ms_ = stood;
      if (!shot_taken && stood > 300 && !shot_.empty()) {
        SaveScreenshot(shot_);
        shot_taken = true;
      }
    }
    Sleep(2);
  }
}

}  // namespace testutil
