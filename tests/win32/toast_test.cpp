// The toast in the virtual desktop, above its real taskbar.
#include <gtest/gtest.h>

#include "process_util.h"
#include "toast_watch.h"
#include "ui/toast.h"

TEST(Toast, RisesAboveTheTaskbarStandsAndGoes) {
  HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
  ASSERT_NE(taskbar, nullptr) << "runs in a virtual desktop with a taskbar";
  RECT tr;
  GetWindowRect(taskbar, &tr);
  int sw = GetSystemMetrics(SM_CXSCREEN);

  HWND before = GetForegroundWindow();
  testutil::ToastWatch watch(testutil::ArtifactPath("toast-standing.bmp"));
  DWORD t0 = GetTickCount();
  EXPECT_TRUE(ShowTrayHint(nullptr, "\t Автосмена обоев запущена \r\n", 800));
  DWORD took = GetTickCount() - t0;
  watch.Stop();

  ASSERT_TRUE(watch.seen());
  RECT r = watch.highest();
  EXPECT_EQ(r.left, sw - 245);
  EXPECT_EQ(r.right, sw);
  EXPECT_EQ(r.bottom - r.top, 100);
  EXPECT_EQ(r.top, tr.top - 100);  // its bottom edge on the taskbar's top edge
  // Looser than the 800 ms asked for; the whole call, slides included, still has to last at least
  // the full 800.
  EXPECT_GE(watch.stood_ms(), 600u);
  EXPECT_GE(took, 800u);
  EXPECT_TRUE(watch.exstyle() & WS_EX_LAYERED);
  EXPECT_TRUE(watch.exstyle() & WS_EX_TOPMOST);
  EXPECT_TRUE(watch.exstyle() & WS_EX_TOOLWINDOW);
  EXPECT_EQ(watch.alpha(), 220);
  EXPECT_EQ(FindWindowW(kToastClass, nullptr), nullptr);  // destroyed
  EXPECT_EQ(GetForegroundWindow(), before);               // never took the focus
}

TEST(Toast, WithoutATaskbarNothingIsShown) {
  DWORD t0 = GetTickCount();
  EXPECT_FALSE(ShowTrayHint(nullptr, "x", 2000, "NoSuchTaskbarClass"));
  // Far below the 2000 ms asked for, so the call must have returned without waiting out a toast.
  EXPECT_LT(GetTickCount() - t0, 500u);
  EXPECT_EQ(FindWindowW(kToastClass, nullptr), nullptr);
}

namespace {
int nested_toasts = 0;
void CALLBACK StartNestedToast(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer repeats until killed. Killed first, it can't fire again while the inner toast handles
  // messages and start a third one.
  KillTimer(nullptr, id);
  ++nested_toasts;
  bool inner = ShowTrayHint(nullptr, "Автосмена обоев остановлена", 100);
  EXPECT_TRUE(inner);
}
}  // namespace

TEST(Toast, ANestedCallPlaysInsideTheOuterOne) {
  // The outer toast's slide runs waiting messages, so the tick shows a second toast.
  nested_toasts = 0;
  // With no window, the callback runs only when this thread dispatches messages, and here that
  // happens inside the outer ShowTrayHint.
  SetTimer(nullptr, 0, 30, StartNestedToast);
  EXPECT_TRUE(ShowTrayHint(nullptr, "Автосмена обоев запущена", 100));
  EXPECT_EQ(nested_toasts, 1);
  // Both toasts share one window class, so a leftover of either would be found.
  EXPECT_EQ(FindWindowW(kToastClass, nullptr), nullptr);
}
