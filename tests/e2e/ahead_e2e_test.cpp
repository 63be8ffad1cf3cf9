// The next picture made ready ahead: a change hands the system a bitmap
// converted beforehand, the one before is kept for Previous, a picture changed
// on disk since is converted afresh, and at the end the desktop keeps its
// picture under the usual name while the bitmaps made ahead go.
#include "e2e_fixture.h"

namespace {

class AheadE2E : public ColoursE2E {
 protected:
  static std::string Wallpaper() {
    return testutil::RegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper");
  }
  static bool Ahead(const std::string& file) { return file.find("-ahead") != std::string::npos; }
  static FILETIME Now() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return now;
  }
  // Whether a bitmap was made ahead in `folder` since `since`.
  static bool MadeSince(const std::string& folder, FILETIME since) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*-ahead?.bmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool made = false;
    do made = made || CompareFileTime(&found.ftLastWriteTime, &since) >= 0;
    while (FindNextFileA(search, &found));
    FindClose(search);
    return made;
  }
  // A point of the desktop well clear of the window and the taskbar.
  static COLORREF Desktop() {
    return testutil::ScreenPixel(GetSystemMetrics(SM_CXSCREEN) / 2,
                                 GetSystemMetrics(SM_CYSCREEN) * 2 / 3);
  }
};

}  // namespace

TEST_F(AheadE2E, ChangesHandOverBitmapsMadeReadyAndTheDesktopKeepsItsPictureAtTheEnd) {
  // Stretched: every picture goes converted.
  WriteSettings("[OPTIONS]\r\nPosition=2\r\nSort=0\r\nLastWallp=0\r\n[Extras]\r\nHotkeys=0\r\n",
                {red, green, blue});
  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);
  HWND next = Control(w, "SpeedButton2"), prev = Control(w, "SpeedButton1");

  // The first change converts as it always did, into the usual bitmap.
  FILETIME since = Now();
  Click(next);
  ASSERT_TRUE(WaitFor([&] { return Desktop() == RGB(0, 255, 0); })) << std::hex << Desktop();
  const std::string usual = Wallpaper();
  EXPECT_FALSE(Ahead(usual)) << usual;
  const std::string folder = usual.substr(0, usual.find_last_of('\\'));

  // The next one is handed over ready, once made.
  ASSERT_TRUE(WaitFor([&] { return MadeSince(folder, since); }));
  Click(next);
  EXPECT_TRUE(WaitFor([&] { return Desktop() == RGB(0, 0, 255); })) << std::hex << Desktop();
  EXPECT_TRUE(Ahead(Wallpaper())) << Wallpaper();

  // Previous right after: the one before, kept.
  since = Now();
  Click(prev);
  EXPECT_TRUE(WaitFor([&] { return Desktop() == RGB(0, 255, 0); })) << std::hex << Desktop();
  EXPECT_EQ(Wallpaper(), usual);

  // A picture rewritten since it was made ready is converted afresh.
  testutil::WriteSolidBmp(blue, 64, 64, 255, 255, 0);
  Click(next);
  EXPECT_TRUE(WaitFor([&] { return Desktop() == RGB(255, 255, 0); })) << std::hex << Desktop();
  EXPECT_EQ(Wallpaper(), usual);

  // Closed after a ready bitmap went up: the desktop shows the same picture
  // from the usual bitmap, and nothing made ahead stays behind.
  ASSERT_TRUE(WaitFor([&] { return MadeSince(folder, since); }));
  Click(next);
  ASSERT_TRUE(WaitFor([&] { return Desktop() == RGB(255, 0, 0); })) << std::hex << Desktop();
  ASSERT_TRUE(Ahead(Wallpaper())) << Wallpaper();
  PostMessageW(w, WM_CLOSE, 0, 0);
  ASSERT_EQ(p.WaitExit(10000), 0);
  EXPECT_EQ(Wallpaper(), usual);
  EXPECT_TRUE(WaitFor([&] { return Desktop() == RGB(255, 0, 0); })) << std::hex << Desktop();
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*-ahead*").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << found.cFileName;
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}
