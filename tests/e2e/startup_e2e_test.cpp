// The real program, started in the virtual desktop and driven from outside.
#include "e2e_fixture.h"
#include "toast_watch.h"

// The tests start the real program with different command lines and settings files, then check its
// window, its tray hint, the desktop and what it leaves behind in the file and the registry. Most
// of the flow is shared: prepare the file, start the program, find its window, post WM_CLOSE and
// wait for exit before reading what was saved. The end-of-session test departs from this, since
// there the file must be complete as soon as the query message is answered. Starts that stay
// hidden are reached through Window(), not by waiting for visibility.
TEST_F(E2E, CloseRewritesThePreparedSettingsFile) {
  std::string a = Pic("a.jpg"), b = Pic("b.bmp");
  testutil::WriteBytes(ini,
                       "; written by hand\r\n"
                       "[options]\r\n"
                       "LastWallp=1\r\n"
                       "Interval=$1F\r\n"
                       "Position=2\r\n"
                       "Sort=0\r\n"
                       "Theme=dark\r\n"
                       "\r\n"
                       "[FileList]\r\n"
                       "0=" +
                           a +
                           "\r\n"
                           "1=" +
                           dir.path() +
                           "\\missing.jpg\r\n"
                           "2=" +
                           b +
                           "\r\n"
                           "\r\n"
                           "[Mine]\r\n"
                           "x = 1\r\n");
  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_NE(w, nullptr);
  RECT r;
  GetWindowRect(w, &r);
  const RECT wa = WorkArea();
  // The window sits in the bottom right corner of the work area, so it touches the taskbar's edge
  // without covering it when the taskbar is at the bottom.
  EXPECT_EQ(r.right, wa.right);
  EXPECT_EQ(r.bottom, wa.bottom);
  EXPECT_EQ(r.right - r.left, 628);
  EXPECT_EQ(r.bottom - r.top, 89);
  if (std::string shot = testutil::ArtifactPath("startup-compact.bmp"); !shot.empty())
    testutil::SaveScreenshot(shot);

  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
  // Hexadecimal $1F comes back as decimal 31, and the absent keys are added at the end of their
  // section, while the comment, the header's lower case and the unknown Theme key survive. The
  // missing picture is dropped, so b moves from key 2 to key 1, and the list section is written
  // last, after [Mine].
  EXPECT_EQ(testutil::ReadBytes(ini),
            "; written by hand\r\n"
            "[options]\r\n"
            "LastWallp=1\r\n"
            "Interval=31\r\n"
            "Position=2\r\n"
            "Sort=0\r\n"
            "Theme=dark\r\n"
            "Adding=0\r\n"
            "RunWithWin=0\r\n"
            "Work=0\r\n"
            "\r\n"
            "[Mine]\r\n"
            "x = 1\r\n"
            "[FileList]\r\n"
            "0=" +
                a +
                "\r\n"
                "1=" +
                b + "\r\n");
  EXPECT_EQ(testutil::RegValue(HKEY_LOCAL_MACHINE, kRunKey, "Veldmuro"), "<none>");
}

TEST_F(E2E, FirstRunCreatesTheFileInTheGivenOrder) {
  Program p(exe, "/autorun");
  HWND w = p.Window();
  ASSERT_NE(w, nullptr);
  // The switch works in lower case too, and it keeps the window hidden.
  EXPECT_FALSE(IsWindowVisible(w));
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
  // With an empty list there is no [FileList] section, and LastWallp is -1 because there is no
  // current entry.
  EXPECT_EQ(testutil::ReadBytes(ini),
            "[OPTIONS]\r\nInterval=60\r\nPosition=0\r\nAdding=0\r\nRunWithWin=0\r\nSort=0\r\n"
            "Work=0\r\nLastWallp=-1\r\n");
}

TEST_F(E2E, SecondInstanceEndsAtOnceAndTouchesNothing) {
  Program first(exe, "/AUTORUN");
  // The first instance must have its window before the second starts, or the two could race.
  ASSERT_NE(first.Window(), nullptr);
  Program second(exe, "");
  EXPECT_EQ(second.WaitExit(10000), 0);
  EXPECT_EQ(second.Window(), nullptr);
  // The first instance has not saved yet, so a file here could only have come from the second.
  EXPECT_FALSE(testutil::Exists(ini));
  PostMessageW(first.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(first.WaitExit(10000), 0);
  EXPECT_TRUE(testutil::Exists(ini));
}

TEST_F(E2E, EndOfSessionWritesSettingsAndAutostart) {
  std::string a = Pic("a.jpg");
  testutil::WriteBytes(ini, "[OPTIONS]\r\nRunWithWin=1\r\n[FileList]\r\n0=" + a + "\r\n");
  Program p(exe, "/AUTORUN");
  HWND w = p.Window();
  ASSERT_NE(w, nullptr);
  DWORD_PTR result = 0;
  // The call waits for the reply, and 1 means the session may end. The saved state is checked
  // straight afterwards, while no exit has been waited for.
  ASSERT_TRUE(SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, 0, SMTO_BLOCK, 10000, &result));
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(testutil::RegValue(HKEY_LOCAL_MACHINE, kRunKey, "Veldmuro"),
            "\"" + exe + "\" /AUTORUN");
  // Keys already in the file keep their places, and the missing ones follow them before the list.
  EXPECT_EQ(testutil::ReadBytes(ini),
            "[OPTIONS]\r\nRunWithWin=1\r\nInterval=60\r\nPosition=0\r\nAdding=0\r\nSort=0\r\n"
            "Work=0\r\nLastWallp=0\r\n[FileList]\r\n0=" +
                a + "\r\n");
  // TRUE says that the session really is ending, which is what makes the program exit.
  SendMessageTimeoutW(w, WM_ENDSESSION, TRUE, 0, SMTO_BLOCK, 10000, &result);
  EXPECT_EQ(p.WaitExit(10000), 0);
}

TEST_F(E2E, ResumedAutoChangeAnnouncesItselfAboveTheTaskbar) {
  std::string a = Pic("a.bmp"), b = Pic("b.bmp");
  testutil::WriteBytes(
      ini, "[OPTIONS]\r\nInterval=30\r\nWork=1\r\n[FileList]\r\n0=" + a + "\r\n1=" + b + "\r\n");
  // Created before the program, so that a hint shown early in the start is not missed.
  testutil::ToastWatch watch(testutil::ArtifactPath("toast-on-resume.bmp"));
  Program p(exe, "");
  // Allows about 5 seconds (100 times 50 ms) for the hint to appear, and the next loop as long for
  // it to go. Only then is the watch stopped, so that the measured standing time covers the hint's
  // whole life.
  for (int i = 0; i < 100 && !watch.seen(); ++i) Sleep(50);
  for (int i = 0; i < 100 && FindWindowW(L"TTrayHint", nullptr); ++i) Sleep(50);
  watch.Stop();
  ASSERT_TRUE(watch.seen());
  RECT tr;
  GetWindowRect(FindWindowA("Shell_TrayWnd", nullptr), &tr);
  RECT r = watch.highest();
  // At its highest the hint's top edge is 100 pixels above the taskbar's: with the taskbar at 740,
  // that is 640.
  EXPECT_EQ(r.top, tr.top - 100);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_GE(watch.stood_ms(), 1500u);
  HWND w = p.Window();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(IsWindowVisible(w));  // hidden to the tray while auto-change runs
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
  // Closing while auto-change runs must save it as still on, so that the next start resumes it.
  EXPECT_NE(testutil::ReadBytes(ini).find("Work=1\r\n"), std::string::npos);
}

TEST_F(E2E, ResumedAutoChangeCyclesTheWallpaperEverySecond) {
  // Solid colours let a single pixel at the screen's centre tell which picture is showing.
  std::string red = dir / "red.bmp", green = dir / "green.bmp";
  testutil::WriteSolidBmp(red, 16, 16, 255, 0, 0);
  testutil::WriteSolidBmp(green, 16, 16, 0, 255, 0);
  testutil::WriteBytes(ini, "[OPTIONS]\r\nInterval=1\r\nWork=1\r\n[FileList]\r\n0=" + red +
                                "\r\n1=" + green + "\r\n");
  auto wallpaper = [] {
    return testutil::RegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper");
  };
  auto centre = [] {
    return testutil::ScreenPixel(GetSystemMetrics(SM_CXSCREEN) / 2,
                                 GetSystemMetrics(SM_CYSCREEN) / 2);
  };
  Program p(exe, "");
  auto wait_for = [&](const std::string& path, COLORREF colour) {
    // Each change gets about 4 seconds (80 times 50 ms) against an interval of 1. The registry
    // value and the pixel must match in the same poll, so a path stored without the desktop being
    // repainted does not pass.
    for (int i = 0; i < 80; ++i) {
      if (wallpaper() == path && centre() == colour) return true;
      Sleep(50);
    }
    return false;
  };
  // Green is entry 1, so the first change steps forward from red; the return to red then shows
  // that the list wraps round at its end.
  EXPECT_TRUE(wait_for(green, RGB(0, 255, 0))) << wallpaper();
  EXPECT_TRUE(wait_for(red, RGB(255, 0, 0))) << wallpaper();
  EXPECT_TRUE(wait_for(green, RGB(0, 255, 0))) << wallpaper();
  PostMessageW(p.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
  EXPECT_NE(testutil::ReadBytes(ini).find("Work=1\r\n"), std::string::npos);
}
