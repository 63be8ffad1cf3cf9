// A picture of its own on each of three real monitors, and one picture across
// them: the program runs on an X server with three outputs of different sizes
// (one left of the primary, one right of it), with Wine showing each as a
// monitor. Wine paints no desktop there, so what is checked is what the
// program hands the system: the bitmap of the virtual screen, which the system
// tiles from the primary's corner, and the registry's placement values.
#include "e2e_fixture.h"
#include "picture_fixtures.h"
#include "system/monitor_layout.h"

#include <array>
#include <cstring>
#include <functional>
#include <set>

namespace {

using monitors::Monitor;

// The outputs as the launcher lays them out and each test leaves them: 800 x
// 600 left of the primary's 1024 x 768, 640 x 480 right of it.
constexpr char kThree[] =
    "--output DUMMY1 --mode 800x600 --pos 0x0 --output DUMMY0 --mode 1024x768 --pos 800x0 "
    "--primary --output DUMMY2 --mode 640x480 --pos 1824x0";
const std::vector<Monitor> kThreeMonitors = {
    {{0, 0, 1024, 768}, true}, {{-800, 0, 800, 600}}, {{1024, 0, 640, 480}}};

std::vector<Monitor> Sorted(std::vector<Monitor> m) {
  std::sort(m.begin(), m.end(),
            [](const Monitor& a, const Monitor& b) { return a.rect.left < b.rect.left; });
  return m;
}

std::string Described(const std::vector<Monitor>& layout) {
  std::string out;
  for (const Monitor& m : layout)
    out += std::to_string(m.rect.width) + "x" + std::to_string(m.rect.height) + "@" +
           std::to_string(m.rect.left) + "," + std::to_string(m.rect.top) +
           (m.primary ? " primary; " : "; ");
  return out;
}

// Changes the X server's outputs and waits until this process sees `want`
// (in any order): Wine takes a moment to notice.
::testing::AssertionResult Layout(const std::string& args, const std::vector<Monitor>& want) {
  if (!testutil::Unix("/usr/bin/xrandr " + args))
    return ::testing::AssertionFailure() << "xrandr " << args << " failed";
  std::vector<Monitor> seen;
  if (WaitFor([&] { return Sorted(seen = ReadMonitors()) == Sorted(want); }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the monitors are " << Described(seen);
}

// The bitmap the system was last handed, as the registry names it (Wine
// answers another process's SystemParametersInfo from what it first read),
// known without opening it: Wine refuses to replace a file that any process
// holds open, so a test that kept reading it would make the program's next
// change fail.
struct Stamp {
  std::string path;
  uint64_t written = 0, size = 0;
  bool operator==(const Stamp&) const = default;
};
Stamp Latest() {
  Stamp stamp{testutil::RegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper")};
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExA(stamp.path.c_str(), GetFileExInfoStandard, &data)) {
    stamp.written =
        uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime;
    stamp.size = uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
  }
  return stamp;
}

// Does `act`, then reads once the bitmap the system is handed after it; "" if
// none comes.
std::string HandedOn(const std::function<void()>& act) {
  const Stamp before = Latest();
  act();
  Stamp now;
  if (!WaitFor([&] { return (now = Latest()).size > 0 && !(now == before); })) return "";
  return testutil::ReadBytes(now.path);
}

picture::Size SizeOf(const std::string& bitmap) {
  picture::Size size;
  std::string error;
  picture::CheckBmp(reinterpret_cast<const uint8_t*>(bitmap.data()), bitmap.size(), size, error);
  return size;
}

// A point of the virtual screen and the colour a monitor should show there.
struct Probe {
  int x, y;
  uint32_t want;
};

// Where the handed bitmap differs from `probes` ("" where it shows them all):
// screen point (x, y) is the bitmap's (x mod width, y mod height).
std::string Mismatches(const std::string& bitmap, const std::vector<Probe>& probes) {
  const picture::Size size = SizeOf(bitmap);
  if (size.width <= 0 || size.height <= 0) return "no bitmap handed";
  auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
  std::string out;
  for (const Probe& p : probes) {
    const uint32_t got = fixtures::BmpPixel(bitmap, wrap(p.x, size.width), wrap(p.y, size.height));
    if (!fixtures::Alike(got, p.want, 24)) {
      char line[96];
      std::snprintf(line, sizeof line, "(%d, %d): %06X, not %06X; ", p.x, p.y,
                    static_cast<unsigned>(got), static_cast<unsigned>(p.want));
      out += line;
    }
  }
  return out;
}

// Three bands, left to right, of a 160 x 100 picture: columns 0-19, 20-79,
// 80-159. Colours as the system has them, red in the low byte.
struct Bands {
  uint32_t c, a, b;
};
const Bands kBands[] = {
    {0x0000FF, 0x00FF00, 0xFF0000},
    {0x00FFFF, 0xFFFF00, 0xFF00FF},
    {0x000080, 0x008000, 0x800000},
};

std::string BandedBmp(const Bands& bands) {
  auto bgr = [](uint32_t rgb) {
    return fixtures::Colour{static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                            static_cast<int>(rgb & 0xFF)};
  };
  const fixtures::BmpKind kind{"8-bit", 8, 0, false, {}};
  return fixtures::MakeBmp(kind, 160, 100, {bgr(bands.c), bgr(bands.a), bgr(bands.b)},
                           [](int x, int) { return x < 20   ? 0u
                                                   : x < 80 ? 1u
                                                            : 2u; });
}

// What a monitor shows of a banded picture in one placement, as probes.
using Expect = std::vector<Probe> (*)(const picture::Rect& m, const Bands& p, uint32_t desk);

std::vector<Probe> Centred(const picture::Rect& m, const Bands& p, uint32_t desk) {
  const int cx = m.left + m.width / 2, cy = m.top + m.height / 2;
  return {
      {cx - 75, cy, p.c}, {cx - 30, cy, p.a}, {cx + 30, cy, p.b}, {m.left + 3, m.top + 3, desk}};
}
std::vector<Probe> Tiled(const picture::Rect& m, const Bands& p, uint32_t) {
  const int x = m.left, y = m.top;
  return {{x + 3, y + 3, p.c},   {x + 50, y + 3, p.a},  {x + 100, y + 3, p.b},
          {x + 163, y + 3, p.c}, {x + 3, y + 103, p.c}, {x + 260, y + 250, p.b}};
}
std::vector<Probe> Stretched(const picture::Rect& m, const Bands& p, uint32_t) {
  const int x = m.left, w = m.width, cy = m.top + m.height / 2;
  return {{x + w * 10 / 160, cy, p.c},
          {x + w * 50 / 160, cy, p.a},
          {x + w * 120 / 160, cy, p.b},
          {x + w * 50 / 160, m.top + 3, p.a}};
}
// Every monitor here is 4:3, the picture 16:10: filled, it is cut at the sides.
std::vector<Probe> Filled(const picture::Rect& m, const Bands& p, uint32_t) {
  const int x = m.left, cy = m.top + m.height / 2;
  return {{x + 3, cy, p.c},
          {x + m.height * 15 / 100, cy, p.a},  // still the first band, were it stretched
          {x + m.width - 3, cy, p.b},
          {x + m.width / 2 + 20, m.top + 3, p.b}};
}
// ... and fitted, it has bars above and below.
std::vector<Probe> Fitted(const picture::Rect& m, const Bands& p, uint32_t desk) {
  const int x = m.left, w = m.width, cy = m.top + m.height / 2;
  return {{x + w / 2 + 20, m.top + 3, desk},
          {x + w / 2 + 20, m.top + m.height - 3, desk},
          {x + w * 10 / 160, cy, p.c},
          {x + w * 50 / 160, cy, p.a},
          {x + w * 120 / 160, cy, p.b}};
}

class RealMonitors : public E2E {
 protected:
  uint32_t desk = GetSysColor(COLOR_DESKTOP);
  std::string pictures[3] = {dir / "p0.bmp", dir / "p1.bmp", dir / "p2.bmp"};

  void SetUp() override {
    E2E::SetUp();
    ASSERT_TRUE(Layout(kThree, kThreeMonitors))
        << "three monitors: run under scripts/wine-desktop-run.sh with VELD_REAL_MONITORS=1";
    for (int k = 0; k < 3; ++k) testutil::WriteBytes(pictures[k], BandedBmp(kBands[k]));
  }
  void TearDown() override {
    Layout(kThree, kThreeMonitors);
    E2E::TearDown();
  }
  // The settings file: `options` in [OPTIONS] (and what follows), then
  // `list`, or the three banded pictures where it is empty.
  void WriteIni(const std::string& options, std::vector<std::string> list = {}) {
    if (list.empty()) list.assign(std::begin(pictures), std::end(pictures));
    WriteSettings("[OPTIONS]\r\nSort=0\r\n" + options, list);
  }
  static void Stop(Program& p, HWND w) {
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(10000), 0);
  }
  // The program told the monitors have changed, as Windows tells it.
  static void DisplayChanged(HWND w) {
    PostMessageW(w, WM_DISPLAYCHANGE, 32,
                 MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
  }
};

}  // namespace

TEST_F(RealMonitors, EveryPlacementOnEachOfThreeMonitorsOfTheirOwnSizes) {
  const struct {
    const char* name;
    const char* options;
    Expect expect;
  } cases[] = {
      {"centred", "Position=0\r\n", Centred},
      {"tiled", "Position=1\r\n", Tiled},
      {"stretched", "Position=2\r\n", Stretched},
      {"filled", "Position=2\r\n[Extras]\r\nStretch=fill\r\n", Filled},
      {"fitted", "Position=2\r\n[Extras]\r\nStretch=fit\r\n", Fitted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIni(std::string(c.options) + (std::strstr(c.options, "[Extras]") ? "" : "[Extras]\r\n") +
             "Hotkeys=0\r\nMonitors=each\r\n");
    Program p(exe, "/AUTORUN");
    HWND w = WaitWindow(p);
    ASSERT_TRUE(w);
    // Next: the second entry on the primary, then on the others from left to
    // right the entries after it, round the list again.
    const std::string bitmap = HandedOn([&] { Click(Control(w, "SpeedButton2")); });
    std::vector<Probe> probes;
    const int shown[] = {1, 2, 0};
    for (int i = 0; i < 3; ++i)
      for (const Probe& probe : c.expect(kThreeMonitors[i].rect, kBands[shown[i]], desk))
        probes.push_back(probe);
    EXPECT_EQ(Mismatches(bitmap, probes), "");
    EXPECT_EQ(SizeOf(bitmap), (picture::Size{2464, 768})) << "the monitors' bounding rectangle";
    EXPECT_EQ(testutil::RegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "TileWallpaper"),
              "1");
    EXPECT_EQ(testutil::RegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "WallpaperStyle"),
              "0");
    Stop(p, w);
  }
}

TEST_F(RealMonitors, ASpannedPictureCoversAllThreeEachShowingItsPart) {
  WriteIni("Position=2\r\n[Extras]\r\nHotkeys=0\r\nStretch=span\r\n");
  Program p(exe, "/AUTORUN");
  HWND w = WaitWindow(p);
  ASSERT_TRUE(w);
  const std::string bitmap = HandedOn([&] { Click(Control(w, "SpeedButton2")); });
  // The second picture scaled to the bounds' width (2464 / 160 = 15.4 times),
  // its middle rows kept: its first band covers x -800 to -492, the second to
  // 432, the third the rest.
  const Bands& b = kBands[1];
  EXPECT_EQ(Mismatches(bitmap, {{-797, 3, b.c},
                                {-600, 590, b.c},
                                {-400, 300, b.a},
                                {3, 3, b.a},
                                {400, 760, b.a},
                                {500, 300, b.b},
                                {1030, 3, b.b},
                                {1660, 470, b.b}}),
            "");
  EXPECT_EQ(SizeOf(bitmap), (picture::Size{2464, 768}));
  EXPECT_EQ(testutil::RegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "TileWallpaper"), "1");
  Stop(p, w);
}

TEST_F(RealMonitors, EntriesGoRoundTheMonitorsInListOrderAndInShuffle) {
  // Six solid colours: which entry a monitor shows is its colour.
  const uint32_t colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF};
  std::vector<std::string> list;
  for (int k = 0; k < 6; ++k) {
    list.push_back(dir / ("s" + std::to_string(k) + ".bmp"));
    const uint32_t c = colours[k];
    testutil::WriteSolidBmp(list.back(), 32, 32, c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF);
  }
  // The entries the primary, the left and the right monitor show (6 for
  // none), by the colours in the middle of each.
  auto entries = [&](const std::string& bitmap) {
    std::array<int, 3> shown{};
    for (int i = 0; i < 3; ++i) {
      const picture::Rect& at = kThreeMonitors[i].rect;
      const uint32_t got = fixtures::BmpPixel(bitmap, (at.left + at.width / 2 + 2464) % 2464,
                                              at.top + at.height / 2);
      shown[i] = static_cast<int>(std::find(std::begin(colours), std::end(colours), got) -
                                  std::begin(colours));
    }
    return shown;
  };
  for (const bool shuffle : {false, true}) {
    SCOPED_TRACE(shuffle ? "shuffle" : "list order");
    WriteIni(std::string("Position=2\r\n[Extras]\r\nHotkeys=0\r\nMonitors=each\r\nShuffle=") +
                 (shuffle ? "1" : "0") + "\r\n",
             list);
    Program p(exe, "");
    HWND w = WaitVisible(p);
    ASSERT_TRUE(w);
    HWND list_box = Control(w, "ListBox1");
    std::vector<std::array<int, 3>> rounds;
    for (int n = 0; n < 6; ++n) {
      rounds.push_back(entries(HandedOn([&] { Click(Control(w, "SpeedButton2")); })));
      EXPECT_EQ(rounds.back()[0], Current(list_box)) << "the primary shows the current entry";
    }
    std::set<int> primaries;
    for (size_t n = 0; n < rounds.size(); ++n) {
      const auto& r = rounds[n];
      SCOPED_TRACE("change " + std::to_string(n));
      primaries.insert(r[0]);
      EXPECT_EQ(std::set<int>(r.begin(), r.end()).size(), 3u) << "three entries on three monitors";
      if (!shuffle) {
        EXPECT_EQ(r[1], (r[0] + 1) % 6);
        EXPECT_EQ(r[2], (r[0] + 2) % 6);
      } else if (n + 2 < rounds.size()) {
        // The left monitor shows what comes next in the round, the right the one after.
        EXPECT_EQ(r[1], rounds[n + 1][0]);
        EXPECT_EQ(r[2], rounds[n + 2][0]);
      }
    }
    EXPECT_EQ(primaries.size(), 6u) << "each entry once a round on the primary";
    Stop(p, w);
  }
}

TEST_F(RealMonitors, AMonitorRemovedAddedOrMadePrimaryIsFollowedAtTheDisplayChange) {
  WriteIni("Position=2\r\n[Extras]\r\nHotkeys=0\r\nMonitors=each\r\n");
  Program p(exe, "/AUTORUN");
  HWND w = WaitWindow(p);
  ASSERT_TRUE(w);
  // The second entry on the primary. Stretched, a picture's second band lies
  // from 1/8 to 1/2 of the monitor's width.
  const std::vector<Probe> three = {
      {320, 384, kBands[1].a}, {-550, 300, kBands[2].a}, {1224, 240, kBands[0].a}};
  const std::string first = HandedOn([&] { Click(Control(w, "SpeedButton2")); });
  ASSERT_EQ(Mismatches(first, three), "");

  // The right one unplugged: the program composes for the two left.
  ASSERT_TRUE(Layout("--output DUMMY2 --off", {kThreeMonitors[0], kThreeMonitors[1]}));
  const std::string two = HandedOn([&] { DisplayChanged(w); });
  EXPECT_EQ(SizeOf(two), (picture::Size{1824, 768}));
  EXPECT_EQ(Mismatches(two, {{320, 384, kBands[1].a}, {-550, 300, kBands[2].a}}), "");

  // Plugged in again.
  ASSERT_TRUE(Layout(kThree, kThreeMonitors));
  const std::string again = HandedOn([&] { DisplayChanged(w); });
  EXPECT_EQ(SizeOf(again), (picture::Size{2464, 768}));
  EXPECT_EQ(Mismatches(again, three), "");

  // The small right one made primary: the virtual screen's origin moves to its
  // corner, and the current entry goes with it; the others follow left to right.
  const std::vector<Monitor> moved = {
      {{-1824, 0, 800, 600}}, {{-1024, 0, 1024, 768}}, {{0, 0, 640, 480}, true}};
  ASSERT_TRUE(Layout("--output DUMMY2 --primary", moved));
  const std::string moved_to = HandedOn([&] { DisplayChanged(w); });
  EXPECT_EQ(SizeOf(moved_to), (picture::Size{2464, 768}));
  EXPECT_EQ(
      Mismatches(moved_to,
                 {{200, 240, kBands[1].a}, {-1574, 300, kBands[2].a}, {-704, 384, kBands[0].a}}),
      "");
  Stop(p, w);
}
