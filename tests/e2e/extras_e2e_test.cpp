// The additions, on the real program: the wallpaper put back after the system
// changed the desktop, global hotkeys pressed through the X server, and a
// picture whose name the code page cannot hold.
#include "e2e_fixture.h"

#include <set>

namespace {

class ExtrasE2E : public ColoursE2E {
 protected:
  // The settings file: `extras` first, then a list of red and green.
  void WriteRedGreen(const std::string& extras = "") { WriteSettings(extras, {red, green}); }
  static COLORREF Centre() { return testutil::ScreenCentre(); }
  // The desktop's wallpaper changed by someone else to a blue picture, centred;
  // a new file each time, as Wine takes the same path set twice as no change.
  void SetBehindItsBack() {
    const std::string bmp = dir / ("intruder" + std::to_string(++intruders_) + ".bmp");
    testutil::WriteSolidBmp(bmp, 64, 64, 0, 0, 255);
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(bmp.c_str()),
                          SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  }
  int intruders_ = 0;
  // Someone else's picture until the desktop shows it: now and then under load
  // the desktop misses a change, which a new one puts right.
  bool ShowIntruder() {
    for (int i = 0; i < 3; ++i) {
      SetBehindItsBack();
      if (WaitCentre(RGB(0, 0, 255))) return true;
    }
    return false;
  }
  static bool WaitCentre(COLORREF colour) {
    return WaitFor([&] { return Centre() == colour; });
  }
  static bool Press(const std::string& keys) {
    // The virtual desktop's X window takes the keys wherever the pointer rests.
    return testutil::Xdotool("mousemove 5 5 key --clearmodifiers " + keys);
  }
};

struct Trigger {
  const char* name;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};
const Trigger kTriggers[] = {
    {"display change", WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768)},
    {"resume from sleep", WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0},
};

void Broadcast(const Trigger& t) {
  DWORD_PTR result;
  SendMessageTimeoutW(HWND_BROADCAST, t.msg, t.wp, t.lp, SMTO_ABORTIFHUNG, 5000, &result);
}

}  // namespace

TEST_F(ExtrasE2E, ItsWallpaperComesBackAfterTheSystemChangedTheDesktop) {
  for (const Trigger& t : kTriggers) {
    SCOPED_TRACE(t.name);
    WriteRedGreen();
    Program p(exe, "/AUTORUN");  // in the tray: nothing of the window over the desktop
    HWND w = WaitWindow(p);
    ASSERT_TRUE(w);
    Click(Control(w, "SpeedButton2"));  // Next: the program applies green
    ASSERT_TRUE(WaitCentre(RGB(0, 255, 0)));
    ASSERT_TRUE(ShowIntruder());
    Broadcast(t);
    EXPECT_TRUE(WaitCentre(RGB(0, 255, 0))) << std::hex << Centre();
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(10000), 0);
  }
}

TEST_F(ExtrasE2E, TheDesktopIsLeftAloneBeforeItAppliedAnythingAndWithReapplyOff) {
  const struct {
    const char* name;
    const char* extras;
    bool apply_first;
  } cases[] = {
      {"nothing applied in this run", "", false},
      {"Reapply=0", "[Extras]\r\nReapply=0\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRedGreen(c.extras);
    Program p(exe, "/AUTORUN");
    HWND w = WaitWindow(p);
    ASSERT_TRUE(w);
    if (c.apply_first) {
      Click(Control(w, "SpeedButton2"));
      ASSERT_TRUE(WaitCentre(RGB(0, 255, 0)));
    }
    ASSERT_TRUE(ShowIntruder());
    for (const Trigger& t : kTriggers) Broadcast(t);
    // Watched well past the moment a re-apply would come.
    EXPECT_TRUE(testutil::HoldsFor([&] { return Centre() == RGB(0, 0, 255); }, 3000))
        << std::hex << Centre();
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(10000), 0);
    // The program reads the section and never writes it: it is still there as written.
    EXPECT_NE(testutil::ReadBytes(ini).find(c.extras), std::string::npos);
  }
}

TEST_F(ExtrasE2E, HotkeysStepTheListAndStartAndStopAutoChange) {
  // Another program holds one of the three combinations: the other two still work.
  ASSERT_TRUE(RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_UP));
  WriteSettings(
      "[Extras]\r\nNextKey=Ctrl+Alt+Shift+Up\r\nPrevKey=Ctrl+Alt+Left\r\n"
      "[OPTIONS]\r\nInterval=600\r\n",
      {red, green, blue});
  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);
  HWND list = Control(w, "ListBox1");
  ASSERT_EQ(Current(list), 0);

  ASSERT_TRUE(Press("ctrl+alt+Left"));  // Previous, as configured: wraps to the end
  EXPECT_TRUE(WaitFor([&] { return Current(list) == 2; })) << Current(list);
  ASSERT_TRUE(Press("ctrl+alt+shift+Up"));  // held by this test: it comes here
  EXPECT_TRUE(WaitFor([] {
    MSG m;
    return PeekMessageW(&m, reinterpret_cast<HWND>(-1), WM_HOTKEY, WM_HOTKEY, PM_REMOVE) &&
           m.wParam == 1;
  }));
  EXPECT_EQ(Current(list), 2);

  ASSERT_TRUE(Press("ctrl+alt+shift+Down"));  // start: the window goes to the tray
  EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(w); }));
  // The start's toast come and gone, the stop's own toast tells that the stop
  // was taken.
  auto toast = [] { return FindWindowW(L"TTrayHint", nullptr) != nullptr; };
  ASSERT_TRUE(WaitFor(toast));
  ASSERT_TRUE(WaitFor([&] { return !toast(); }));
  ASSERT_TRUE(Press("ctrl+alt+shift+Down"));  // and stop
  EXPECT_TRUE(WaitFor(toast));
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
  UnregisterHotKey(nullptr, 1);
  const std::string saved = testutil::ReadBytes(ini);
  EXPECT_NE(saved.find("Work=0\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("LastWallp=2\r\n"), std::string::npos) << saved;
}

TEST_F(ExtrasE2E, TheDefaultHotkeysAndTheirSwitch) {
  const struct {
    const char* extras;
    int after_next;
  } cases[] = {
      {"", 1},
      {"[Extras]\r\nHotkeys=0\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extras);
    WriteRedGreen(c.extras);
    Program p(exe, "");
    HWND w = WaitVisible(p);
    ASSERT_TRUE(w);
    HWND list = Control(w, "ListBox1");
    // On, the program holds the combination and it steps the list; off, the
    // combination is free for any program to take.
    const bool free = RegisterHotKey(nullptr, 2, MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_RIGHT);
    if (free) UnregisterHotKey(nullptr, 2);
    EXPECT_EQ(free, c.after_next == 0);
    ASSERT_TRUE(Press("ctrl+alt+shift+Right"));
    if (c.after_next) EXPECT_TRUE(WaitFor([&] { return Current(list) == c.after_next; }, 30));
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(10000), 0);
  }
}

TEST_F(ExtrasE2E, APictureNamedOutsideTheCodePageIsListedShownAppliedAndKept) {
  const std::wstring wide = WidePath(dir.path()) + L"\\\u58C1\u7EB8 \u5C71.bmp";  // Chinese
  ASSERT_TRUE(MoveFileW(WidePath(red).c_str(), wide.c_str()));
  testutil::WriteBytes(ini, "[FileList]\r\n0=" + green + "\r\n");
  std::string entry;
  {
    Program p(exe, "");
    HWND w = ShowExpanded(p);  // with the preview pane
    ASSERT_TRUE(w);
    HWND list = Control(w, "ListBox1");
    // Posted to one queue, the two clicks are taken in this order.
    PostMessageW(Control(w, "CheckBox3"), BM_CLICK, 0, 0);  // clear the list when adding
    PostMessageW(Control(w, "Button1"), BM_CLICK, 0, 0);    // "Добавить"
    HWND dialog = WaitDialog(p.Pid());
    ASSERT_TRUE(dialog);
    Choose(dialog, wide);
    ASSERT_TRUE(WaitFor([&] {
      auto e = ListEntries(list);
      return e.size() == 1 && e[0] != green;
    }));
    entry = ListEntries(list)[0];
    // Listed under a name the code page holds, which is the same file.
    const DWORD a = GetFileAttributesA(entry.c_str());
    EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)) << entry;
    wchar_t full[MAX_PATH];
    ASSERT_TRUE(GetLongPathNameW(WidePath(entry).c_str(), full, MAX_PATH));
    EXPECT_EQ(std::wstring(full), wide);
    // Previewed: the pane shows it.
    const POINT pane = CentreOf(Control(w, "Image1"));
    EXPECT_TRUE(WaitFor([&] { return testutil::ScreenPixel(pane.x, pane.y) == RGB(255, 0, 0); }));
    testutil::SaveScreenshot(testutil::ArtifactPath("short-name-preview.bmp"));
    // Applied: refresh the current wallpaper, then out of the way to the tray.
    Click(Control(w, "SpeedButton5"));
    Click(Control(w, "SpeedButton8"));
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(w); }));
    EXPECT_TRUE(WaitCentre(RGB(255, 0, 0))) << std::hex << Centre();
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(10000), 0);
  }
  Program again(exe, "");
  HWND w = WaitVisible(again);
  ASSERT_TRUE(w);
  EXPECT_EQ(ListEntries(Control(w, "ListBox1")), std::vector<std::string>{entry});
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(again.WaitExit(10000), 0);
}

TEST_F(ExtrasE2E, ShuffleTakesEachEntryOnceARoundAndPreviousWalksBack) {
  std::vector<std::string> five;
  std::string list = "[Extras]\r\nShuffle=1\r\nHotkeys=0\r\n[FileList]\r\n";
  for (int i = 0; i < 5; ++i) {
    five.push_back(Pic("p" + std::to_string(i) + ".bmp"));
    list += std::to_string(i) + "=" + five.back() + "\r\n";
  }
  testutil::WriteBytes(ini, list);
  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);
  HWND box = Control(w, "ListBox1");
  std::vector<int> shown{Current(box)};
  auto step = [&](const char* button) {
    const int before = Current(box);
    Click(Control(w, button));
    EXPECT_TRUE(WaitFor([&] { return Current(box) != before; }, 50));
    return Current(box);
  };
  for (int round = 0; round < 3; ++round) {
    std::set<int> seen;
    for (int i = 0; i < 5; ++i) {
      shown.push_back(step("SpeedButton2"));
      seen.insert(shown.back());
      if (i == 0) EXPECT_NE(shown.back(), shown[shown.size() - 2]) << "a round's first";
    }
    EXPECT_EQ(seen.size(), 5u) << "round " << round;
  }
  // The list's order and file are its own: shuffling moved nothing.
  EXPECT_EQ(ListEntries(box), five);
  for (int back = 1; back <= 3; ++back)
    EXPECT_EQ(step("SpeedButton1"), shown[shown.size() - 1 - back]) << back;
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
}

TEST_F(ExtrasE2E, TicksChangeNothingWhileAFullScreenWindowIsInFront) {
  WriteSettings(
      "[OPTIONS]\r\nInterval=1\r\nWork=1\r\nSort=0\r\n[Extras]\r\nHotkeys=0\r\n"
      "Pause=fullscreen\r\n",
      {red, green, blue});
  Program p(exe, "/AUTORUN");
  HWND w = WaitWindow(p);
  ASSERT_TRUE(w);
  HWND list = Control(w, "ListBox1");
  // Auto-change runs: a tick a second.
  const int first = Current(list);
  ASSERT_TRUE(WaitFor([&] { return Current(list) != first; }, 30));
  // A full-screen window of the test's own in front.
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"VeldFullScreen";
  RegisterClassW(&wc);
  HWND full = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0,
                              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                              nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(full);
  SetForegroundWindow(full);
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == full; }, 30));
  // Once a tick that may have been under way is done, two ticks and more go by
  // without a change.
  int held = Current(list);
  EXPECT_TRUE(WaitFor(
      [&] {
        held = Current(list);
        return testutil::HoldsFor([&] { return Current(list) == held; }, 2500);
      },
      3))
      << "no change while it is in front";
  DestroyWindow(full);
  EXPECT_TRUE(WaitFor([&] { return Current(list) != held; }, 25))
      << "the first tick after it closed changes";
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
}

TEST_F(ExtrasE2E, EachMonitorOnASingleMonitorShowsWhatOneShows) {
  for (const char* monitors : {"one", "each"}) {
    SCOPED_TRACE(monitors);
    WriteRedGreen(std::string("[OPTIONS]\r\nPosition=0\r\nSort=0\r\n[Extras]\r\nHotkeys=0\r\n") +
                  "Monitors=" + monitors + "\r\n");
    Program p(exe, "/AUTORUN");
    HWND w = WaitWindow(p);
    ASSERT_TRUE(w);
    ASSERT_TRUE(ShowIntruder());
    for (COLORREF want : {RGB(0, 255, 0), RGB(255, 0, 0)}) {
      Click(Control(w, "SpeedButton2"));  // Next, the window in the tray
      EXPECT_TRUE(WaitCentre(want)) << std::hex << Centre();
    }
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(10000), 0);
  }
}
