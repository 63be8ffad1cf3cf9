// Paths of any length and names outside the code page, through the real
// program: pictures listed, shown, applied and kept; list files saved and
// loaded through the real dialogs.
#include "e2e_fixture.h"

#include "platform/files.h"

namespace {

class AnyPathE2E : public E2E {
 protected:
  static COLORREF PaneCentre(HWND w) {
    const POINT c = CentreOf(Control(w, "Image1"));
    return testutil::ScreenPixel(c.x, c.y);
  }
};

}  // namespace

TEST_F(AnyPathE2E, PicturesPastMaxPathAreListedShownAppliedAndKept) {
  const std::string blue = dir / "blue.bmp";
  const std::string green = testutil::LongPath(dir.path(), 1000, "green.bmp");
  const std::string red = testutil::LongPath(dir.path(), 300, "red.bmp");
  testutil::WriteSolidBmp(blue, 64, 64, 0, 0, 255);
  testutil::WriteSolidBmp(green, 64, 64, 0, 255, 0);
  testutil::WriteSolidBmp(red, 64, 64, 255, 0, 0);
  // The long entry not first, where a failed existence test would prune it.
  testutil::WriteBytes(ini, "[FileList]\r\n0=" + blue + "\r\n1=" + green + "\r\n");
  const std::vector<std::string> all = {blue, green, red};
  {
    Program p(exe, "");
    HWND w = ShowExpanded(p);
    ASSERT_TRUE(w);
    HWND list = Control(w, "ListBox1");
    ASSERT_EQ(ListEntries(list), (std::vector<std::string>{blue, green}));

    // Dropped, and kept by the pruning pass that follows the drop.
    ASSERT_TRUE(testutil::DropFiles(w, {WidePath(red)}));
    ASSERT_TRUE(WaitFor([&] { return ListEntries(list).size() == 3; }));
    EXPECT_EQ(ListEntries(list), all);

    // Shown in the preview.
    Click(Control(w, "SpeedButton2"));
    ASSERT_TRUE(WaitFor([&] { return Current(list) == 1; }));
    EXPECT_TRUE(WaitFor([&] { return PaneCentre(w) == RGB(0, 255, 0); }))
        << std::hex << PaneCentre(w);
    Click(Control(w, "SpeedButton2"));
    ASSERT_TRUE(WaitFor([&] { return Current(list) == 2; }));
    EXPECT_TRUE(WaitFor([&] { return PaneCentre(w) == RGB(255, 0, 0); }))
        << std::hex << PaneCentre(w);
    testutil::SaveScreenshot(testutil::ArtifactPath("long-path-preview.bmp"));

    // Applied: out of the way to the tray, then refresh and previous.
    Click(Control(w, "SpeedButton8"));
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(w); }));
    Click(Control(w, "SpeedButton5"));
    EXPECT_TRUE(WaitFor([&] { return testutil::ScreenCentre() == RGB(255, 0, 0); }))
        << std::hex << testutil::ScreenCentre();
    Click(Control(w, "SpeedButton1"));
    EXPECT_TRUE(WaitFor([&] { return testutil::ScreenCentre() == RGB(0, 255, 0); }))
        << std::hex << testutil::ScreenCentre();
    testutil::SaveScreenshot(testutil::ArtifactPath("long-path-applied.bmp"));

    PostMessageW(w, WM_CLOSE, 0, 0);
    ASSERT_EQ(p.WaitExit(10000), 0);
  }
  EXPECT_NE(testutil::ReadBytes(ini).find("[FileList]\r\n0=" + blue + "\r\n1=" + green +
                                          "\r\n2=" + red + "\r\n"),
            std::string::npos);
  Program again(exe, "");
  HWND w = WaitVisible(again);
  ASSERT_TRUE(w);
  EXPECT_EQ(ListEntries(Control(w, "ListBox1")), all);
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(again.WaitExit(10000), 0);
}

TEST_F(AnyPathE2E, AListFileNamedOutsideTheCodePageIsSavedAndLoaded) {
  const std::string a = Pic("a.bmp"), b = Pic("b.bmp");
  testutil::WriteBytes(ini, "[FileList]\r\n0=" + a + "\r\n1=" + b + "\r\n");
  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);
  HWND list = Control(w, "ListBox1");
  const std::wstring file =
      WidePath(dir.path()) + L"\\\u0441\u043F\u0438\u0441\u043E\u043A_\u58C1\u7EB8.txt";

  PostMessageW(Control(w, "Button3"), BM_CLICK, 0, 0);  // "Сохранить"
  HWND save = WaitDialog(p.Pid());
  ASSERT_TRUE(save);
  Choose(save, file);
  ASSERT_TRUE(WaitFor([&] { return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES; }));
  EXPECT_TRUE(WaitFor([&] { return files::ReadAll(file) == a + "\r\n" + b + "\r\n"; }));
  EXPECT_FALSE(FindWindowW(L"#32770", L"Veldmuro")) << "no error box";

  // Loaded back with "clear the list when adding": exactly the file's entries.
  files::ReplaceWith(file, b + "\r\n");
  // Posted to one queue, the two clicks are taken in this order.
  PostMessageW(Control(w, "CheckBox3"), BM_CLICK, 0, 0);
  PostMessageW(Control(w, "Button2"), BM_CLICK, 0, 0);  // "Загрузить"
  HWND open = WaitDialog(p.Pid());
  ASSERT_TRUE(open);
  Choose(open, file);
  EXPECT_TRUE(WaitFor([&] { return ListEntries(list) == std::vector<std::string>{b}; }));
  EXPECT_FALSE(FindWindowW(L"#32770", L"Veldmuro")) << "no error box";
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
}
