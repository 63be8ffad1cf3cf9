// A picture of its own on every monitor, with the monitors behind the form's
// seam: the bitmap of the virtual screen that the desktop tiles.
#include "form_fixture.h"
#include "process_util.h"

namespace {

using Monitors = FormTest;

COLORREF BitmapPixel(const std::string& file, int x, int y) {
  picture::BmpLayout layout;
  std::string error;
  const auto* data = reinterpret_cast<const uint8_t*>(file.data());
  if (!picture::ParseBmp(data, file.size(), file.size(), layout, error)) return CLR_INVALID;
  auto read = [&](uint64_t at, uint8_t* buf, size_t n) {
    if (at > file.size() || n > file.size() - at) return false;
    std::memcpy(buf, data + at, n);
    return true;
  };
  picture::Decoded d;
  if (!picture::DecodeBmp(layout, read, nullptr, d, error)) return CLR_INVALID;
  const uint8_t* p = d.pixels.Row(y) + x * 3;
  return RGB(p[2], p[1], p[0]);
}

}  // namespace

TEST_F(Monitors, EachShowsTheEntriesAfterThePrimarysLeavingOutPages) {
  // The primary, one left of it and one above it.
  monitors_now = {{{0, 0, 64, 48}, true}, {{-32, 0, 32, 24}}, {{0, -20, 40, 20}}};
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), yellow = RGB(255, 255, 0);
  const std::string r = dir / "r.bmp", g = dir / "g.bmp", y = dir / "y.bmp", page = Pic("page.htm");
  testutil::WriteSolidBmp(r, 8, 8, 255, 0, 0);
  testutil::WriteSolidBmp(g, 8, 8, 0, 255, 0);
  testutil::WriteSolidBmp(y, 8, 8, 255, 255, 0);
  WriteIni("[OPTIONS]\r\nPosition=2\r\nSort=0\r\n[Extras]\r\nHotkeys=0\r\nMonitors=each\r\n" +
           FileList({r, g, page, y}));
  Start("/AUTORUN");
  form->SysWallpaperDir = dir.path();
  form->SpeedButton2Click();  // Next: the green picture is current
  ASSERT_EQ(form->ListBox1.ItemIndex(), 1);
  const std::string bitmap = testutil::ReadBytes(form->SystemWallpaperPath());
  // The virtual screen is 96 x 68, tiled from the primary's corner: a point
  // (x, y) of the screen is the bitmap's (x mod 96, y mod 68).
  struct Point {
    int x, y;
    COLORREF want;
  } points[] = {
      {0, 0, green},    {63, 47, green},  {32, 24, green},  // the primary: the current entry
      {-32, 0, yellow}, {-1, 23, yellow},                   // left: the next, past the page
      {0, -20, red},    {39, -1, red},                      // above: the one after, round again
  };
  for (const Point& p : points)
    EXPECT_EQ(BitmapPixel(bitmap, (p.x + 96) % 96, (p.y + 68) % 68), p.want) << p.x << "," << p.y;
  EXPECT_EQ(testutil::RegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "TileWallpaper"), "1")
      << "the system tiles the bitmap";
}

TEST_F(Monitors, OneMonitorOrTheAdditionOffIsTheSingleWallpaper) {
  const std::string r = dir / "r.bmp", g = dir / "g.bmp";
  testutil::WriteSolidBmp(r, 8, 8, 255, 0, 0);
  testutil::WriteSolidBmp(g, 8, 8, 0, 255, 0);
  for (const bool each : {true, false}) {
    SCOPED_TRACE(each);
    monitors_now = each ? std::vector<monitors::Monitor>{{{0, 0, 64, 48}, true}}
                        : std::vector<monitors::Monitor>{{{0, 0, 64, 48}, true}, {{64, 0, 64, 48}}};
    WriteIni(std::string("[OPTIONS]\r\nPosition=1\r\n[Extras]\r\nHotkeys=0\r\nMonitors=") +
             (each ? "each" : "one") + "\r\n" + FileList({r, g}));
    mutex = testutil::UniqueName("VM_TEST");
    Start("/AUTORUN");
    form->SysWallpaperDir = dir.path();
    DeleteFileA(form->SystemWallpaperPath().c_str());
    form->SpeedButton2Click();
    char current[MAX_PATH] = "";
    SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0);
    EXPECT_EQ(std::string(current), g) << "the picture itself, as without the addition";
    form.reset();
    Application::Get().CancelTerminate();
  }
}
