// PNG, WebP, HEIF and AVIF on the real program: offered by the picture dialog, taken,
// shown and applied when the settings file's [Extras] turns them on, ignored
// as before when it does not, and a huge PNG previewed in no more memory than a
// JPEG of its size.
#include "e2e_fixture.h"

#include <set>

#include "picture_fixtures.h"

namespace {

bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
         std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

picture::Pixels Solid(int w, int h, COLORREF c) {
  const uint8_t bgr[3] = {GetBValue(c), GetGValue(c), GetRValue(c)};
  return fixtures::MakePixels(w, h, bgr);
}

class FormatsE2E : public E2E {
 protected:
  std::string green = dir / "green.bmp";
  void SetUp() override {
    E2E::SetUp();
    testutil::WriteSolidBmp(green, 64, 64, 0, 255, 0);
  }
  // The settings file: centred, unsorted, `extras`, and `entries` as the list.
  void WriteSettings(const std::string& extras, const std::vector<std::string>& entries) {
    std::string text =
        "[OPTIONS]\r\nPosition=0\r\nSort=0\r\nLastWallp=0\r\n[Extras]\r\nHotkeys=0\r\n" + extras +
        "[FileList]\r\n";
    for (size_t i = 0; i < entries.size(); ++i)
      text += std::to_string(i) + "=" + entries[i] + "\r\n";
    testutil::WriteBytes(ini, text);
  }
};

}  // namespace

TEST_F(FormatsE2E, PngAndWebpAreTakenShownAndAppliedOnlyWhenTurnedOn) {
  // A PNG whose left half is clear, a lossy and a lossless WebP.
  const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0);
  const std::string clear = dir / "clear.png", lossy = dir / "lossy.webp",
                    lossless = dir / "lossless.WEBP";
  testutil::WriteBytes(clear, fixtures::EncodePng(Solid(64, 64, kRed), {}, [](int x, int) {
                         return x < 32 ? uint8_t{0} : uint8_t{255};
                       }));
  testutil::WriteBytes(lossy, fixtures::EncodeWebp(Solid(64, 64, kBlue), false));
  testutil::WriteBytes(lossless, fixtures::EncodeWebp(Solid(64, 48, kYellow), true));
  const std::vector<std::string> dropped = {clear, lossy, lossless};
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "turned on" : "turned off");
    WriteSettings(on ? "Formats=png,webp\r\n" : "", {green});
    Program p(exe, "");
    HWND w = ShowExpanded(p);
    ASSERT_TRUE(w);
    HWND list = Control(w, "ListBox1");
    std::vector<std::wstring> wide;
    for (const std::string& path : dropped) wide.push_back(WidePath(path));
    // The picture dialog's first choice of file types, as it shows it.
    PostMessageW(Control(w, "Button1"), BM_CLICK, 0, 0);
    HWND dialog = WaitDialog(p.Pid());
    ASSERT_TRUE(dialog);
    wchar_t types[512] = L"";
    SendMessageW(GetDlgItem(dialog, 0x470), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(types));
    PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_EQ(std::wstring(types),
              on ? L"Все поддерживаемые типы (*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html;*.png;*.webp)"
                 : L"Все поддерживаемые типы (*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html)");
    ASSERT_TRUE(testutil::DropFiles(w, wide));
    if (!on) {
      EXPECT_TRUE(testutil::HoldsFor(
          [&] { return ListEntries(list) == std::vector<std::string>{green}; }, 1500))
          << "ignored as before";
      PostMessageW(w, WM_CLOSE, 0, 0);
      EXPECT_EQ(p.WaitExit(10000), 0);
      continue;
    }
    std::vector<std::string> want = {green, clear, lossy, lossless};
    ASSERT_TRUE(WaitFor([&] { return ListEntries(list) == want; }));
    // The window up in the corner, clear of the pictures' lower rows on the
    // desktop: a point there in their right half, and one in the left.
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT wr;
    ASSERT_TRUE(WaitFor([&] { return GetWindowRect(w, &wr) && wr.top == 0; }));
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_LT(wr.bottom, sh / 2 + 16);
    const POINT right{sw / 2 + 16, sh / 2 + 20}, left{sw / 2 - 16, sh / 2 + 20};
    const COLORREF desktop = GetSysColor(COLOR_DESKTOP);
    const POINT pane = CentreOf(Control(w, "Image1"));
    struct Shown {
      std::string path;
      COLORREF colour;
      int tolerance;
    } shown[] = {{clear, kRed, 0}, {lossy, kBlue, 24}, {lossless, kYellow, 0}};
    for (const Shown& s : shown) {
      SCOPED_TRACE(s.path);
      // Next: the entry is previewed and applied.
      Click(Control(w, "SpeedButton2"));
      ASSERT_TRUE(WaitFor([&] { return ListEntries(list)[Current(list)] == s.path; }));
      const POINT at{pane.x + 16, pane.y};
      EXPECT_TRUE(WaitFor([&] {
        return Near(testutil::ScreenPixel(at.x, at.y), s.colour, s.tolerance);
      })) << std::hex
          << testutil::ScreenPixel(at.x, at.y);
      EXPECT_TRUE(WaitFor([&] {
        return Near(testutil::ScreenPixel(right.x, right.y), s.colour, s.tolerance);
      })) << std::hex
          << testutil::ScreenPixel(right.x, right.y);
      if (s.path != clear) continue;
      // The clear half: the pane's own background beneath, as beside the
      // picture, and the desktop's colour on the desktop.
      EXPECT_EQ(testutil::ScreenPixel(pane.x - 16, pane.y + 24),
                testutil::ScreenPixel(pane.x - 60, pane.y + 24));
      EXPECT_TRUE(Near(testutil::ScreenPixel(left.x, left.y), desktop, 8))
          << std::hex << testutil::ScreenPixel(left.x, left.y);
      testutil::SaveScreenshot(testutil::ArtifactPath("png-with-transparency-applied.bmp"));
    }
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.WaitExit(10000), 0);
  }
}

TEST_F(FormatsE2E, AHugePngIsPreviewedInNoMoreMemoryThanAJpegOfItsSize) {
  const COLORREF kMagenta = RGB(255, 0, 255), kCyan = RGB(0, 255, 255);
  const std::string jpeg = dir / "huge.jpg", png = dir / "huge.png";
  testutil::WriteBytes(jpeg, fixtures::EncodeJpeg(Solid(8000, 6000, kMagenta), 90));
  testutil::WriteBytes(png, fixtures::EncodePng(Solid(8000, 6000, kCyan)));
  WriteSettings("Formats=png\r\n", {green, jpeg, png});
  Program p(exe, "");
  HWND w = ShowExpanded(p);
  ASSERT_TRUE(w);
  HWND list = Control(w, "ListBox1");
  const POINT pane = CentreOf(Control(w, "Image1"));
  // Down in the list previews the next entry and applies nothing.
  auto preview_next = [&](COLORREF colour) {
    testutil::PeakWatch watch(p.Pid());
    EXPECT_TRUE(watch.Works());
    PostMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(list, WM_KEYUP, VK_DOWN, 0);
    EXPECT_TRUE(WaitFor([&] { return Near(testutil::ScreenPixel(pane.x, pane.y), colour, 8); }))
        << std::hex << testutil::ScreenPixel(pane.x, pane.y);
    return watch.Rise();
  };
  const size_t jpeg_rise = preview_next(kMagenta);
  const size_t png_rise = preview_next(kCyan);
  EXPECT_EQ(Current(list), 2);
  // The whole picture would take 144 MB.
  EXPECT_LE(png_rise, jpeg_rise + (4u << 20))
      << "JPEG +" << (jpeg_rise >> 10) << " KB, PNG +" << (png_rise >> 10) << " KB";
  EXPECT_LT(png_rise, 32u << 20);
  std::printf("preview of 8000 x 6000: JPEG +%zu KB, PNG +%zu KB\n", jpeg_rise >> 10,
              png_rise >> 10);
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
}

// A phone's portrait photo (a grid of 512 x 512 tiles, turned by the file's own
// property) dropped, and an AVIF given by /add: listed, previewed and on the
// desktop as Debian's decoder shows them, upright.
TEST_F(FormatsE2E, HeicAndAvifAreTakenByADropAndByAddAndShowUpright) {
  const std::string fixtures = VELD_HEIF_FIXTURES;
  const std::string portrait = dir / "IMG_0001.HEIC", web = dir / "web.avif";
  ASSERT_TRUE(CopyFileA((fixtures + "/portrait.heic").c_str(), portrait.c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((fixtures + "/avif8.avif").c_str(), web.c_str(), FALSE));
  auto reference = [&](const char* name) {
    picture::Decoded d;
    std::string error;
    EXPECT_TRUE(picture::Decode(picture::Format::kPng, testutil::ReadBytes(fixtures + "/" + name),
                                nullptr, d, error))
        << name << ": " << error;
    return d;
  };
  const picture::Decoded upright = reference("portrait.png"), small = reference("avif8.png");
  ASSERT_EQ(upright.size, (picture::Size{768, 1024}));

  WriteSettings("Formats=heic,avif\r\n", {green});
  Program p(exe, "");
  HWND w = ShowExpanded(p);
  ASSERT_TRUE(w);
  HWND list = Control(w, "ListBox1");
  ASSERT_TRUE(testutil::DropFiles(w, {WidePath(portrait)}));
  ASSERT_TRUE(WaitFor([&] { return ListEntries(list).size() == 2; }));
  Program add(WidePath(exe), L"/add \"" + WidePath(web) + L"\"");
  EXPECT_EQ(add.WaitExit(180000), 0);
  ASSERT_TRUE(WaitFor([&] { return ListEntries(list) == std::vector{green, portrait, web}; }));

  // Centred on the screen; the portrait's points clear of the window in the
  // lower right, the small picture's lower rows below it moved to the top.
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  auto matches = [&](const picture::Decoded& want, POINT at) {
    const int x = at.x - (sw - want.size.width) / 2, y = at.y - (sh - want.size.height) / 2;
    const uint8_t* px = want.pixels.Row(y) + x * 3;
    return Near(testutil::ScreenPixel(at.x, at.y), RGB(px[2], px[1], px[0]), 24);
  };
  Click(Control(w, "SpeedButton2"));
  ASSERT_TRUE(WaitFor([&] { return ListEntries(list)[Current(list)] == portrait; }));
  for (POINT at : {POINT{200, 100}, POINT{300, 300}, POINT{600, 150}, POINT{200, 500}})
    EXPECT_TRUE(WaitFor([&] { return matches(upright, at); }))
        << at.x << "," << at.y << ": " << std::hex << testutil::ScreenPixel(at.x, at.y);
  testutil::SaveScreenshot(testutil::ArtifactPath("heic-portrait-applied.bmp"));
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT wr;
  ASSERT_TRUE(WaitFor([&] { return GetWindowRect(w, &wr) && wr.top == 0; }));
  ASSERT_LT(wr.bottom, sh / 2 + 16);
  Click(Control(w, "SpeedButton2"));
  ASSERT_TRUE(WaitFor([&] { return ListEntries(list)[Current(list)] == web; }));
  for (POINT at : {POINT{sw / 2 - 40, sh / 2 + 20}, POINT{sw / 2 + 30, sh / 2 + 24}})
    EXPECT_TRUE(WaitFor([&] { return matches(small, at); }))
        << at.x << "," << at.y << ": " << std::hex << testutil::ScreenPixel(at.x, at.y);
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
}

// A dynamic desktop by the time of day, on the real program with the real
// clock and time zone: the picture the local hour names (midnight red, six
// green, noon blue, six in the evening yellow).
TEST_F(FormatsE2E, ADynamicDesktopShowsThePictureForTheLocalTime) {
  const std::string h24 = dir / "day.heic";
  ASSERT_TRUE(CopyFileA((std::string(VELD_HEIF_FIXTURES) + "/dynamic_h24.heic").c_str(),
                        h24.c_str(), FALSE));
  WriteSettings("Formats=heic\r\n", {green, h24});
  Program p(exe, "");
  HWND w = ShowExpanded(p);
  ASSERT_TRUE(w);
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Click(Control(w, "SpeedButton2"));
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const COLORREF by_quarter[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
  auto now_colour = [&] {
    SYSTEMTIME local;
    GetLocalTime(&local);
    return by_quarter[local.wHour / 6];
  };
  // The 64 x 64 picture centred: its lower rows are below the window moved up.
  const POINT at{sw / 2, sh / 2 + 24};
  EXPECT_TRUE(WaitFor([&] { return Near(testutil::ScreenPixel(at.x, at.y), now_colour(), 8); }))
      << std::hex << testutil::ScreenPixel(at.x, at.y);
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
}
