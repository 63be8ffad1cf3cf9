// A picture of its own on every monitor, with the monitors behind the form's
// seam: the bitmap of the virtual screen that the desktop tiles. And monitors
// at different display scaling, behind the display's seam (Wine tells a
// program unaware of scaling the same sizes at any scaling): measured and
// drawn for in their real pixels.
#include "fake_server.h"
#include "form_fixture.h"
#include "picture_fixtures.h"
#include "process_util.h"
#include "system/applier.h"
#include "system/monitor_layout.h"

namespace {

using Monitors = FormTest;

// Whether a bitmap was made ahead in `folder`, the form's timers running
// meanwhile.
bool MadeAhead(const std::string& folder) {
  Application::Get().ProcessMessages();
  WIN32_FIND_DATAA found;
  const ScopedFind search(FindFirstFileA((folder + "\\*-ahead?.bmp").c_str(), &found));
  return static_cast<bool>(search);
}

// The size a whole bitmap file states; empty where it is not one.
picture::Size SizeOf(const std::string& bitmap) {
  picture::Size size;
  std::string error;
  picture::CheckBmp(reinterpret_cast<const uint8_t*>(bitmap.data()), bitmap.size(), size, error);
  return size;
}

// The bitmap the system was last handed, which may be one made ahead.
std::string HandedPath() {
  char current[MAX_PATH] = "";
  SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0);
  return current;
}

}  // namespace

TEST_F(Monitors, EachShowsTheEntriesAfterThePrimarysLeavingOutPages) {
  // The primary, one left of it and one above it.
  monitors_now = {{{0, 0, 64, 48}, true}, {{-32, 0, 32, 24}}, {{0, -20, 40, 20}}};
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), yellow = RGB(255, 255, 0);
  const std::string r = dir / "r.bmp", g = dir / "g.bmp", y = dir / "y.bmp", page = Pic("page.htm");
  testutil::WriteSolidBmp(r, 8, 8, 255, 0, 0);
  testutil::WriteSolidBmp(g, 8, 8, 0, 255, 0);
  // Run-length coded, which the system alone used to read.
  std::string yellow_rows;
  for (int row = 0; row < 8; ++row) yellow_rows += std::string("\x08\x01\x00\x00", 4);
  testutil::WriteBytes(y, fixtures::MakeRleBmp(8, 8, 8, {{0, 0, 0}, {0, 255, 255}}, yellow_rows));
  WriteIni("[OPTIONS]\r\nPosition=2\r\nSort=0\r\n[Extras]\r\nHotkeys=0\r\nMonitors=each\r\n" +
           FileList({r, g, page, y}));
  Start("/AUTORUN");
  form->SysWallpaperDir = dir.path();
  form->SpeedButton2Click();  // Next: the green picture is current
  ASSERT_EQ(form->ListBox1.ItemIndex(), 1);
  const std::string bitmap = testutil::ReadBytes(HandedPath());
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
    EXPECT_EQ(fixtures::BmpPixel(bitmap, (p.x + 96) % 96, (p.y + 68) % 68), p.want)
        << p.x << "," << p.y;
  EXPECT_EQ(testutil::RegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "TileWallpaper"), "1")
      << "the system tiles the bitmap";
  // A monitor unplugged: the re-apply after the display change takes the
  // monitors as they are now.
  monitors_now.pop_back();
  form->ReapplyWallpaper();
  const std::string after = testutil::ReadBytes(HandedPath());
  EXPECT_EQ(SizeOf(after), (picture::Size{96, 48}));
  EXPECT_EQ(fixtures::BmpPixel(after, 95, 0), yellow);
  EXPECT_EQ(fixtures::BmpPixel(after, 0, 0), green);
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
    EXPECT_EQ(HandedPath(), g) << "the picture itself, as without the addition";
    form.reset();
    Application::Get().CancelTerminate();
  }
}

TEST_F(Monitors, TheNextRoundIsComposedAheadAndHandedAtTheChange) {
  monitors_now = {{{0, 0, 64, 48}, true}, {{64, 0, 32, 24}}};
  const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
  const std::string r = dir / "r.bmp", g = dir / "g.bmp", b = dir / "b.bmp";
  testutil::WriteSolidBmp(r, 8, 8, 255, 0, 0);
  testutil::WriteSolidBmp(g, 8, 8, 0, 255, 0);
  testutil::WriteSolidBmp(b, 8, 8, 0, 0, 255);
  WriteIni("[OPTIONS]\r\nPosition=2\r\nSort=0\r\n[Extras]\r\nHotkeys=0\r\nMonitors=each\r\n" +
           FileList({r, g, b}));
  Start("/AUTORUN");
  form->SysWallpaperDir = dir.path();
  // The primary's colour and the other monitor's, on the bitmap handed last.
  auto shows = [] {
    const std::string bitmap = testutil::ReadBytes(HandedPath());
    return std::pair<COLORREF, COLORREF>(fixtures::BmpPixel(bitmap, 10, 10),
                                         fixtures::BmpPixel(bitmap, 70, 10));
  };
  form->SpeedButton2Click();  // green on the primary, blue beside it
  EXPECT_EQ(shows(), std::pair(green, blue));
  EXPECT_EQ(HandedPath(), form->SystemWallpaperPath())
      << "nothing was ready: composed at the change";
  // The next round (blue, then red round again) is composed once the change is done.
  // A file made ahead is written whole under its name: a change from then on
  // is handed it (or waits the moment until it is ready).
  ASSERT_TRUE(testutil::WaitFor([&] { return MadeAhead(dir.path()); })) << "nothing was made ahead";
  form->SpeedButton2Click();
  EXPECT_NE(HandedPath().find("-ahead"), std::string::npos);
  EXPECT_EQ(shows(), std::pair(blue, red));
  // Previous: the round before, kept as it was handed.
  form->SpeedButton1Click();
  EXPECT_EQ(HandedPath(), form->SystemWallpaperPath());
  EXPECT_EQ(shows(), std::pair(green, blue));
  // The monitors changed since: what was made for the old layout is not used.
  monitors_now[1].rect = {64, 0, 48, 36};
  form->SpeedButton2Click();
  EXPECT_EQ(HandedPath(), form->SystemWallpaperPath());
  const std::string bitmap = testutil::ReadBytes(HandedPath());
  EXPECT_EQ(SizeOf(bitmap), (picture::Size{112, 48}));
  EXPECT_EQ(shows(), std::pair(blue, red));
}

namespace {

// The stand-in for the desktop's per-monitor wallpaper, with the monitors it
// is to report.
class FakePerMonitor {
 public:
  FakePerMonitor(const std::string& log, const std::string& monitors) {
    SetEnvironmentVariableA("VELD_FAKE_AD_LOG", log.c_str());
    SetEnvironmentVariableA("VELD_FAKE_DW_MONITORS", monitors.c_str());
  }
  ~FakePerMonitor() {
    SetEnvironmentVariableA("VELD_FAKE_AD_LOG", nullptr);
    SetEnvironmentVariableA("VELD_FAKE_DW_MONITORS", nullptr);
  }

 private:
  fakes::Server server_{"{C2CF3110-460E-4FC1-B9D0-8A1C0C9CC4BD}", "Both"};
};

}  // namespace

TEST_F(Monitors, WhereTheDesktopHasPerMonitorWallpaperEachMonitorGetsItsPathAndAllThePlacement) {
  monitors_now = {{{0, 0, 64, 48}, true}, {{-32, 0, 32, 24}}, {{0, -20, 40, 20}}};
  const std::string log = dir / "calls.log";
  // The component lists them in an order of its own: above, primary, left.
  FakePerMonitor fake(log, "0,-20,40,20;0,0,64,48;-32,0,32,24");
  const std::string r = dir / "r.bmp", g = dir / "g.bmp", y = dir / "y.bmp";
  for (const std::string& p : {r, g, y}) testutil::WriteSolidBmp(p, 8, 8, 9, 9, 9);
  WriteIni(
      "[OPTIONS]\r\nPosition=2\r\nSort=0\r\n[Extras]\r\nHotkeys=0\r\nMonitors=each\r\n"
      "Stretch=fill\r\n" +
      FileList({r, g, y}));
  Start("/AUTORUN");
  form->SysWallpaperDir = dir.path();
  form->SpeedButton2Click();  // Next: green on the primary, yellow left, red above
  EXPECT_EQ(testutil::ReadBytes(log),
            "DW Create\nDW SetWallpaper|MONITOR0|" + r + "\nDW SetWallpaper|MONITOR1|" + g +
                "\nDW SetWallpaper|MONITOR2|" + y + "\nDW SetPosition|4\n");
  EXPECT_FALSE(testutil::Exists(form->SystemWallpaperPath())) << "nothing composed";
}

TEST_F(Monitors, ASpannedPictureCoversEveryMonitorComposedOrThroughTheDesktop) {
  // The primary and one left of it, 128 x 48 in all: a 128 x 48 picture covers
  // them at its own scale, its left half on the left monitor.
  monitors_now = {{{0, 0, 64, 48}, true}, {{-64, 0, 64, 48}}};
  const std::string wide = dir / "wide.jpg";
  testutil::WriteBytes(wide, fixtures::EncodeJpeg(fixtures::MakeQuarters(128, 48), 95));
  WriteIni("[OPTIONS]\r\nPosition=2\r\n[Extras]\r\nHotkeys=0\r\nStretch=span\r\n" +
           FileList({wide, Jpeg("next.jpg", 40, 30)}));
  Start();
  form->SysWallpaperDir = dir.path();
  form->SpeedButton5Click();  // the current entry, applied
  // Composed where the desktop has no per-monitor wallpaper: the virtual
  // screen, tiled from the primary's corner, so the left monitor's part lies
  // at the bitmap's right.
  const std::string bitmap = testutil::ReadBytes(HandedPath());
  EXPECT_EQ(SizeOf(bitmap), (picture::Size{128, 48}));
  const struct {
    int x, y;  // on the screen
    uint32_t want;
  } points[] = {{-60, 4, 0x0000FF}, {-60, 44, 0xFF0000}, {4, 4, 0x00FF00}, {60, 44, 0xFFFFFF}};
  for (const auto& p : points)
    EXPECT_TRUE(fixtures::Alike(fixtures::BmpPixel(bitmap, (p.x + 128) % 128, p.y), p.want))
        << p.x << "," << p.y;
  EXPECT_EQ(testutil::RegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "TileWallpaper"), "1");
  EXPECT_EQ(testutil::RegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "WallpaperStyle"), "0");
  // The next entry, spanned too, is made ready meanwhile and handed at Next.
  ASSERT_TRUE(testutil::WaitFor([&] { return MadeAhead(dir.path()); }));
  form->SpeedButton2Click();
  EXPECT_NE(HandedPath().find("-ahead"), std::string::npos);
  const std::string next = testutil::ReadBytes(HandedPath());
  EXPECT_EQ(SizeOf(next), (picture::Size{128, 48}));
  form->SpeedButton1Click();

  // Where the desktop has it: the one path for all monitors, spanned.
  {
    const std::string log = dir / "calls.log";
    FakePerMonitor fake(log, "0,0,64,48;-64,0,64,48");
    form->SpeedButton5Click();
    EXPECT_EQ(testutil::ReadBytes(log),
              "DW Create\nDW SetWallpaper||" + wide + "\nDW SetPosition|5\n");
    EXPECT_EQ(testutil::RegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "TileWallpaper"),
              "0");
    EXPECT_EQ(testutil::RegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "WallpaperStyle"),
              "22");
  }

  // One monitor: span is fill.
  monitors_now.pop_back();
  form->SpeedButton5Click();
  EXPECT_EQ(testutil::RegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "WallpaperStyle"),
            "10");
  const std::string filled = testutil::ReadBytes(HandedPath());
  EXPECT_EQ(SizeOf(filled),
            (picture::Size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
}

namespace {

// A display of two monitors at different scaling, as Windows 10 tells it: a
// thread unaware of scaling (as the program's own threads are) is told sizes
// divided by each monitor's scale, a thread aware per monitor their real
// pixels; the display's mode holds the real pixels either way.
struct FakeMonitor {
  RECT real, unaware;
  const wchar_t* device;
};
const FakeMonitor kMixed[] = {
    {{0, 0, 1920, 1080}, {0, 0, 1280, 720}, L"\\\\.\\DISPLAY1"},          // 150 %, primary
    {{1920, 0, 3200, 1024}, {1280, 0, 2560, 1024}, L"\\\\.\\DISPLAY2"}};  // 100 %
constexpr intptr_t kUnaware = -1;
thread_local intptr_t t_context = kUnaware;  // the calling thread's
intptr_t g_newest = -4;                      // the newest thread context the system knows
bool g_modes = true;                         // whether it tells the display's mode

const RECT& Told(size_t i) {
  return t_context == kUnaware ? kMixed[i].unaware : kMixed[i].real;
}

HANDLE WINAPI FakeSetContext(HANDLE to) {
  const intptr_t v = reinterpret_cast<intptr_t>(to);
  if (v > -1 || v < g_newest) return nullptr;
  const intptr_t was = t_context;
  t_context = v;
  return reinterpret_cast<HANDLE>(was);
}
BOOL WINAPI FakeEnumMonitors(HDC, LPCRECT, MONITORENUMPROC proc, LPARAM data) {
  for (size_t i = 0; i < std::size(kMixed); ++i) {
    RECT r = Told(i);
    if (!proc(reinterpret_cast<HMONITOR>(i + 1), nullptr, &r, data)) break;
  }
  return TRUE;
}
BOOL WINAPI FakeMonitorInfo(HMONITOR monitor, LPMONITORINFO info) {
  const size_t i = reinterpret_cast<size_t>(monitor) - 1;
  if (i >= std::size(kMixed) || info->cbSize < sizeof(MONITORINFO)) return FALSE;
  info->rcMonitor = info->rcWork = Told(i);
  info->dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
  if (info->cbSize >= sizeof(MONITORINFOEXW))
    wcscpy(reinterpret_cast<MONITORINFOEXW*>(info)->szDevice, kMixed[i].device);
  return TRUE;
}
BOOL WINAPI FakeDisplaySettings(LPCWSTR device, DWORD, DEVMODEW* mode) {
  for (const FakeMonitor& m : kMixed)
    if (g_modes && (!device || wcscmp(device, m.device) == 0)) {
      mode->dmPelsWidth = m.real.right - m.real.left;
      mode->dmPelsHeight = m.real.bottom - m.real.top;
      mode->dmPosition = {m.real.left, m.real.top};
      mode->dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_POSITION;
      return TRUE;
    }
  return FALSE;
}
int WINAPI FakeMetrics(int index) {
  const RECT& r = Told(0);
  return index == SM_CXSCREEN ? r.right - r.left : index == SM_CYSCREEN ? r.bottom - r.top : 0;
}

// The fake display measured while it lives, told what the system knows.
class MixedScaling {
 public:
  MixedScaling(intptr_t newest_context, bool modes) {
    g_newest = newest_context;
    g_modes = modes;
    calls_ = {newest_context ? FakeSetContext : nullptr, FakeEnumMonitors, FakeMonitorInfo,
              FakeDisplaySettings, FakeMetrics};
    UseDisplay(&calls_);
  }
  ~MixedScaling() { UseDisplay(nullptr); }
  MixedScaling(const MixedScaling&) = delete;
  MixedScaling& operator=(const MixedScaling&) = delete;

 private:
  DisplayCalls calls_{};
};

const std::vector<monitors::Monitor> kReal = {{{0, 0, 1920, 1080}, true}, {{1920, 0, 1280, 1024}}};

}  // namespace

TEST(RealPixels, MonitorsAreMeasuredInTheirRealPixelsAtMixedScaling) {
  const struct {
    const char* name;
    intptr_t newest_context;
    bool modes;
    std::vector<monitors::Monitor> want;
  } cases[] = {
      // Without the display's mode: the thread's own context alone tells.
      {"a thread aware per monitor, version 2 (Windows 10 1703)", -4, false, kReal},
      {"the first version (Windows 10 1607)", -3, false, kReal},
      {"no thread's own context (Windows 7, 8.1): the display's mode", 0, true, kReal},
      {"nothing tells more: as the system says",
       0,
       false,
       {{{0, 0, 1280, 720}, true}, {{1280, 0, 1280, 1024}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MixedScaling display(c.newest_context, c.modes);
    EXPECT_EQ(ReadMonitors(), c.want);
    EXPECT_EQ(PrimaryPixels(), (picture::Size{c.want[0].rect.width, c.want[0].rect.height}));
    EXPECT_EQ(t_context, kUnaware) << "the thread is left as it was";
  }
}

TEST(RealPixels, WhatIsConvertedOrComposedHasTheMonitorsRealPixels) {
  const MixedScaling display(-4, true);
  testutil::TempDir dir;
  const std::string photo = dir / "photo.jpg", bitmap = dir / "wall.bmp";
  testutil::WriteBytes(photo, fixtures::EncodeJpeg(fixtures::MakePixels(64, 48)));
  Handed handed;
  // Stretched over the 150 % primary: its 1920 x 1080, not the 1280 x 720 an
  // unaware program is told.
  ASSERT_TRUE(ApplyWallpaper(photo, 2, bitmap, {}, "", &handed));
  EXPECT_EQ(SizeOf(testutil::ReadBytes(handed.bitmap)), (picture::Size{1920, 1080}));
  // A picture on each: the virtual screen of both in real pixels.
  ASSERT_TRUE(ApplyPerMonitor(ReadMonitors(), {photo, photo}, 2, bitmap, {}, "", &handed));
  EXPECT_EQ(SizeOf(testutil::ReadBytes(handed.bitmap)), (picture::Size{3200, 1080}));
}
