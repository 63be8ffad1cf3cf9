// The options window on the real program: opened by the command line and the
// tray menu, once; its controls, posted to as a user's clicks, change the
// running program at once and write only the keys they changed.
#include "e2e_fixture.h"
#include "picture_fixtures.h"

namespace {

constexpr wchar_t kOptionsCaption[] = L"Дополнительные настройки";
constexpr int kStretchList = 1001, kShuffle = 1005, kApply = 1019;  // the window's controls

class OptionsE2E : public E2E {
 protected:
  // 400 x 100: a blue band of 120 columns, then red. Stretched, the screen's
  // left eighth is blue; filled, the sides are cut and it is red.
  std::string banded = dir / "banded.bmp";
  void SetUp() override {
    E2E::SetUp();
    testutil::WriteBytes(
        banded, fixtures::MakeBmp({"8-bit", 8, 0, false, {}}, 400, 100, {{255, 0, 0}, {0, 0, 255}},
                                  [](int x, int) { return x < 120 ? 0u : 1u; }));
  }
  long Command(const std::wstring& args) {
    Program second(WidePath(exe), args);
    return second.WaitExit(180000);
  }
  // The program's options windows now shown.
  static std::vector<HWND> OptionsWindows(DWORD pid) {
    std::vector<HWND> found;
    for (HWND h = nullptr; (h = FindWindowExW(nullptr, h, L"#32770", kOptionsCaption));) {
      DWORD owner = 0;
      GetWindowThreadProcessId(h, &owner);
      if (owner == pid && IsWindowVisible(h)) found.push_back(h);
    }
    return found;
  }
  static HWND WaitOptions(DWORD pid) {
    std::vector<HWND> found;
    return WaitFor([&] { return !(found = OptionsWindows(pid)).empty(); }) ? found[0] : nullptr;
  }
  static bool Blue(COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 60; }
  static bool Red(COLORREF c) { return GetRValue(c) > 200 && GetBValue(c) < 60; }
  // Left of the window in the screen's middle, and clear of the taskbar.
  static COLORREF LeftEighth() {
    return testutil::ScreenPixel(GetSystemMetrics(SM_CXSCREEN) / 10, 100);
  }
};

}  // namespace

TEST_F(OptionsE2E, TheCommandOpensOneWindowWhoseChangesTakeEffectAndAreWrittenAtOnce) {
  const std::string before =
      "; мои настройки\r\n[Extras]\r\nHotkeys=0\r\n\r\n[Моё]\r\nключ=значение\r\n"
      "[OPTIONS]\r\nPosition=2\r\nInterval=600\r\n";
  WriteSettings(before, {banded});
  Program p(exe, "/options");  // none running: it starts and opens the window
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);
  HWND options = WaitOptions(p.Pid());
  ASSERT_TRUE(options);
  EXPECT_EQ(Command(L"/options"), 0);
  EXPECT_EQ(OptionsWindows(p.Pid()).size(), 1u) << "asked again, the one window comes forward";
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  testutil::SaveScreenshot(testutil::ArtifactPath("options-window.bmp"));

  ASSERT_EQ(Command(L"/refresh"), 0);  // stretched across the screen
  ASSERT_TRUE(WaitFor([] { return Blue(LeftEighth()); })) << std::hex << LeftEighth();
  const std::string settings = testutil::ReadBytes(ini);

  // "Заполнить" and "Применить", as the user's choice and click reach them.
  SendMessageW(GetDlgItem(options, kStretchList), CB_SETCURSEL, 1, 0);
  PostMessageW(GetDlgItem(options, kApply), BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitFor([] { return Red(LeftEighth()); }))
      << "filled at once: " << std::hex << LeftEighth();
  std::string want = settings;
  want.insert(want.find("Hotkeys=0\r\n") + 11, "Stretch=fill\r\n");
  EXPECT_TRUE(WaitFor([&] { return testutil::ReadBytes(ini) == want; }))
      << testutil::ReadBytes(ini);

  // Changed and cancelled: nothing written, nothing taken.
  PostMessageW(GetDlgItem(options, kShuffle), BM_CLICK, 0, 0);
  PostMessageW(GetDlgItem(options, IDCANCEL), BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return OptionsWindows(p.Pid()).empty(); }));
  EXPECT_EQ(testutil::ReadBytes(ini), want);

  // A hand edit of the section while the program runs outlives its close.
  std::string edited = testutil::ReadBytes(ini);
  edited.insert(edited.find("Stretch=fill\r\n") + 14, "Shuffle=1\r\n; моя правка\r\n");
  testutil::WriteBytes(ini, edited);
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
  const std::string closed = testutil::ReadBytes(ini);
  EXPECT_EQ(closed.substr(0, closed.find("[OPTIONS]")), edited.substr(0, edited.find("[OPTIONS]")));
}

TEST_F(OptionsE2E, FromTheTrayMenuNewHotkeysWorkAtOnceAndTheOldAreLetGo) {
  WriteSettings("[OPTIONS]\r\nInterval=600\r\nSort=0\r\n", {banded, Pic("b.bmp"), Pic("c.bmp")});
  Program p(exe, "/AUTORUN");
  HWND w = WaitWindow(p);
  ASSERT_TRUE(w);
  HWND list = Control(w, "ListBox1");
  // The tray icon's right button, as the shell reports it; then the menu's
  // keys, posted as the tests post input: its first item, the start item,
  // then this one.
  PostMessageW(w, WM_USER, 100, WM_RBUTTONDOWN);
  HWND menu = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (menu = FindWindowW(L"#32768", nullptr)) != nullptr; }));
  for (WPARAM key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}) {
    PostMessageW(menu, WM_KEYDOWN, key, 1);
    PostMessageW(menu, WM_KEYUP, key, 0xC0000001);
  }
  HWND options = WaitOptions(p.Pid());
  ASSERT_TRUE(options) << "the tray item opens the window";

  // A held combination for Previous, a free one for Next (not Ctrl+Alt+F1 to
  // F12, which the X server takes for itself).
  ASSERT_TRUE(RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT, 'J'));
  SendMessageW(GetDlgItem(options, 1015), HKM_SETHOTKEY,
               MAKEWORD('N', HOTKEYF_CONTROL | HOTKEYF_ALT), 0);
  SendMessageW(GetDlgItem(options, 1016), HKM_SETHOTKEY,
               MAKEWORD('J', HOTKEYF_CONTROL | HOTKEYF_ALT), 0);
  PostMessageW(GetDlgItem(options, kApply), BM_CLICK, 0, 0);
  HWND message = GetDlgItem(options, 1018);
  EXPECT_TRUE(WaitFor([&] {
    return WindowText(message).find(L"Ctrl+Alt+J") != std::wstring::npos;
  })) << FromWide(WindowText(message));
  UnregisterHotKey(nullptr, 1);

  ASSERT_EQ(Current(list), 0);
  ASSERT_TRUE(testutil::Xdotool("mousemove 5 5 key --clearmodifiers ctrl+alt+n"));
  EXPECT_TRUE(WaitFor([&] { return Current(list) == 1; })) << "the new Next, at once";
  // The old Next is any program's again.
  EXPECT_TRUE(RegisterHotKey(nullptr, 2, MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_RIGHT));
  UnregisterHotKey(nullptr, 2);
  const std::string saved = testutil::ReadBytes(ini);
  EXPECT_EQ(saved.substr(saved.find("[Extras]")),
            "[Extras]\r\nNextKey=Ctrl+Alt+N\r\nPrevKey=Ctrl+Alt+J\r\n");
  PostMessageW(options, WM_COMMAND, IDCANCEL, 0);
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
}
