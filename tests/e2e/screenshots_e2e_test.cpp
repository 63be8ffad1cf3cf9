// The pictures of the front page, made from the real program: the strip
// expanded with a list and its preview, and the options window, each within
// the screen. scripts/screenshots.sh turns them into docs/images.
#include "e2e_fixture.h"
#include "picture_fixtures.h"

#include <cmath>

namespace {

class Screenshots : public E2E {
 protected:
  // A landscape of 640 x 400: a sky from `top` to `horizon`, a sun, hills.
  std::string Landscape(const std::string& name, const uint8_t (&top)[3],
                        const uint8_t (&horizon)[3], const uint8_t (&hills)[3], double phase) {
    picture::Pixels px;
    px.Allocate(640, 400);
    for (int y = 0; y < 400; ++y) {
      uint8_t* row = px.Row(y);
      for (int x = 0; x < 640; ++x) {
        const double t = y / 400.0;
        const double ridge = 260 + 40 * std::sin(x / 90.0 + phase) + 15 * std::sin(x / 23.0);
        const double sun = std::hypot(x - 470.0, y - 120.0);
        uint8_t* p = row + 3 * x;
        for (int c = 0; c < 3; ++c) {
          double v = top[c] + (horizon[c] - top[c]) * t;
          if (sun < 40) v = 250 - c * 30;
          if (y > ridge) v = hills[c] * (1.1 - 0.4 * (y - ridge) / 140.0);
          p[c] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
        }
      }
    }
    const std::string path = dir / name;
    testutil::WriteBytes(path, fixtures::EncodeJpeg(px));
    return path;
  }
  static bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
  }
  static RECT Outer(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r;
  }
};

}  // namespace

TEST_F(Screenshots, TheStripExpandedAndTheOptionsWindowFitTheScreen) {
  // Pixels are blue, green, red.
  const char* names[] = {"Утро.jpg", "Горы.jpg", "Закат.jpg", "Лес.jpg", "Море.jpg"};
  Landscape(names[0], {230, 180, 120}, {250, 230, 200}, {60, 140, 70}, 0.0);
  Landscape(names[1], {200, 120, 60}, {240, 210, 170}, {110, 110, 100}, 1.3);
  Landscape(names[2], {120, 60, 90}, {80, 150, 250}, {40, 50, 60}, 2.1);
  Landscape(names[3], {210, 170, 110}, {235, 225, 200}, {40, 100, 40}, 3.4);
  Landscape(names[4], {220, 150, 70}, {240, 220, 180}, {170, 110, 30}, 4.2);
  // Entries beside the settings file, as a portable copy keeps them, and a
  // watched folder there too.
  CreateDirectoryA((dir / "Фото").c_str(), nullptr);
  WriteSettings(
      "[OPTIONS]\r\nInterval=300\r\nPosition=2\r\nSort=0\r\nLastWallp=2\r\n"
      "[Extras]\r\nStretch=fill\r\nShuffle=1\r\nFormats=png,webp\r\nWatch=Фото\r\n",
      std::vector<std::string>(std::begin(names), std::end(names)));
  Program p(exe, "");
  HWND w = ShowExpanded(p);
  ASSERT_TRUE(w);
  // The third entry chosen, as a click in the list reports it: the preview shows it.
  HWND entries = Control(w, "ListBox1");
  SendMessageW(entries, LB_SETSEL, FALSE, -1);
  SendMessageW(entries, LB_SETSEL, TRUE, 2);
  SendMessageW(entries, LB_SETCARETINDEX, 2, FALSE);
  SendMessageW(w, WM_COMMAND, MAKEWPARAM(control_ids::IdOf("ListBox1"), LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(entries));
  HWND preview = Control(w, "Image1");
  ASSERT_TRUE(WaitFor([&] {
    const COLORREF middle = testutil::ScreenPixel((Outer(preview).left + Outer(preview).right) / 2,
                                                  (Outer(preview).top + Outer(preview).bottom) / 2);
    return middle != GetSysColor(COLOR_BTNFACE);
  })) << "the preview shows the chosen picture";
  testutil::Settled([&] { return testutil::ScreenPixels(Outer(w)); });
  const RECT screen = WorkArea();
  EXPECT_TRUE(Inside(Outer(w), screen));
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_TRUE(testutil::SaveScreenshot(testutil::ArtifactPath("readme-strip.bmp"), Outer(w)));

  Program second(WidePath(exe), L"/options");
  EXPECT_EQ(second.WaitExit(60000), 0);
  HWND options = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    return (options = FindWindowW(L"#32770", L"Дополнительные настройки")) &&
           IsWindowVisible(options);
  }));
  EXPECT_TRUE(Inside(Outer(options), screen)) << "the whole window on a 1024 x 768 screen";
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_TRUE(
      testutil::SaveScreenshot(testutil::ArtifactPath("readme-options.bmp"), Outer(options)));
  PostMessageW(options, WM_COMMAND, IDCANCEL, 0);
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(10000), 0);
}
