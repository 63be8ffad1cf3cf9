// The tray icon and the window's behaviour, driven by real input through the X
// server.
#include "e2e_fixture.h"

namespace {

class Tray : public E2E {
 protected:
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT wa = WorkArea();
  RECT strip{};  // the taskbar
  std::vector<uint32_t> empty_strip;

  void SetUp() override {
    E2E::SetUp();
    strip = {screen.left, wa.bottom, screen.right, screen.bottom};
    empty_strip = testutil::ScreenPixels(strip);
  }
  // Where the taskbar differs from how it looked before the program started.
  RECT IconArea() {
    return testutil::ChangedArea(strip, empty_strip, testutil::ScreenPixels(strip));
  }
  RECT WaitIcon(bool present) {
    RECT r{};
    WaitFor([&] { return IsRectEmpty(&(r = IconArea())) != present; }, 50);
    return r;
  }
  static bool IconKnownToTheShell(HWND w) {
    NOTIFYICONDATAA nid{};
    nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
    nid.hWnd = w;
    nid.uID = 100;
    return Shell_NotifyIconA(NIM_MODIFY, &nid) != FALSE;
  }
  static HWND WaitTopLevel(const wchar_t* cls, const wchar_t* title) {
    HWND h = nullptr;
    return WaitFor([&] { return (h = FindWindowW(cls, title)) && IsWindowVisible(h); }, 50)
               ? h
               : nullptr;
  }
  static RECT Outer(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r;
  }
};

using Drag = Tray;

}  // namespace

TEST_F(Tray, TheIconShowsInTheTaskbarAndComesBackWhenTheShellIsRecreated) {
  Program p(exe, "/AUTORUN");
  HWND w = WaitWindow(p);
  ASSERT_TRUE(w);
  RECT icon = WaitIcon(true);
  ASSERT_FALSE(IsRectEmpty(&icon)) << "an icon appears in the notification area";
  EXPECT_GT(icon.left, (screen.left + screen.right) / 2) << "at the taskbar's right end";
  EXPECT_TRUE(IconKnownToTheShell(w));
  testutil::SaveScreenshot(testutil::ArtifactPath("tray-icon.bmp"));

  // What a restarted shell looks like to the program: its icon gone, then the
  // message every program gets when the taskbar is created again.
  NOTIFYICONDATAA nid{};
  nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
  nid.hWnd = w;
  nid.uID = 100;
  ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &nid));
  RECT gone = WaitIcon(false);
  EXPECT_TRUE(IsRectEmpty(&gone));
  EXPECT_FALSE(IconKnownToTheShell(w));
  PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  RECT back = WaitIcon(true);
  EXPECT_FALSE(IsRectEmpty(&back)) << "the icon is added again";
  EXPECT_TRUE(IconKnownToTheShell(w));

  PostMessageW(w, WM_CLOSE, 0, 0);  // a close takes the icon away
  EXPECT_EQ(p.WaitExit(10000), 0);
  RECT after = WaitIcon(false);
  EXPECT_TRUE(IsRectEmpty(&after));
}

TEST_F(Tray, ARightClickOnTheIconOpensTheMenuAndExitAsksFirst) {
  Program p(exe, "/AUTORUN");
  ASSERT_TRUE(WaitWindow(p));
  RECT icon = WaitIcon(true);
  ASSERT_FALSE(IsRectEmpty(&icon));
  int x = (icon.left + icon.right) / 2, y = (icon.top + icon.bottom) / 2;
  ASSERT_TRUE(
      testutil::Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 3"));
  HWND menu = WaitTopLevel(L"#32768", nullptr);
  ASSERT_TRUE(menu) << "the tray menu opens";
  testutil::SaveScreenshot(testutil::ArtifactPath("tray-menu.bmp"));
  RECT m = Outer(menu);
  // At the pointer, moved only as far as the screen's edges ask.
  EXPECT_TRUE(x >= m.left && x <= m.right) << m.left << ".." << m.right << " vs " << x;
  EXPECT_TRUE(m.left == x || m.right == screen.right);
  EXPECT_LE(m.bottom, y + 1) << "opens upward from the taskbar";
  // "Выход" is the last item.
  ASSERT_TRUE(testutil::Xdotool("mousemove " + std::to_string(m.left + 30) + " " +
                                std::to_string(m.bottom - 8) + " click 1"));
  HWND box = WaitTopLevel(L"#32770", L"Подтверждение");
  ASSERT_TRUE(box) << "the exit confirmation";
  EXPECT_TRUE(p.Running());
  SendMessageW(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
}

TEST_F(Drag, TheTitleBarMovesTheWindowSnapsAndStopsAtTheWorkArea) {
  testutil::WriteBytes(ini, "[FileList]\r\n0=" + Pic("a.bmp") + "\r\n");
  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);
  // Drags the title bar by (dx, dy) with the real mouse.
  auto drag = [&](int dx, int dy) {
    RECT r = Outer(w);
    int x = r.left + 500, y = r.top + 8;  // on the title bar, clear of its buttons
    std::string from = std::to_string(x) + " " + std::to_string(y);
    std::string mid = std::to_string(x + dx / 2) + " " + std::to_string(y + dy / 2);
    std::string to = std::to_string(x + dx) + " " + std::to_string(y + dy);
    return testutil::Xdotool("mousemove " + from + " sleep 0.2 mousedown 1 sleep 0.3 mousemove " +
                             mid + " sleep 0.3 mousemove " + to + " sleep 0.3 mouseup 1 sleep 0.5");
  };
  RECT start = Outer(w);
  ASSERT_TRUE(drag(-200, -300));
  RECT r = Outer(w);
  EXPECT_EQ(r.left, start.left - 200) << "moved with the pointer";
  EXPECT_EQ(r.top, start.top - 300);

  ASSERT_TRUE(drag(wa.left + 8 - r.left, 0));  // to 8 from the left edge
  EXPECT_EQ(Outer(w).left, wa.left) << "snapped";
  ASSERT_TRUE(drag(11, 0));  // to 11 from it
  EXPECT_EQ(Outer(w).left, wa.left + 11) << "stays";
  ASSERT_TRUE(drag(-400, 0));  // past the edge
  EXPECT_EQ(Outer(w).left, wa.left) << "stops at the edge";
  ASSERT_TRUE(drag(0, 400));  // down over the taskbar
  EXPECT_EQ(Outer(w).bottom, wa.bottom) << "stops above the taskbar";
  testutil::SaveScreenshot(testutil::ArtifactPath("dragged-to-the-corner.bmp"));
}
