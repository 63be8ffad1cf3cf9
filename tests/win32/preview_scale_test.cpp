// Large pictures and long lists: bitmaps read a band at a time agree with the
// system's loader, the preview pane redraws from a bitmap fitted to its size,
// and a list sorted in one go is in the order of one-by-one sorted insertion.
#include <gtest/gtest.h>

#include <random>

#include "form_fixture.h"
#include "picture_fixtures.h"
#include "platform/picture_view.h"
#include "platform/picture.h"
#include "test_util.h"

namespace {

using fixtures::BmpKind;
using fixtures::Colour;

// The pixels of `w` x `h` drawn by `draw` into a 32-bit top-down bitmap.
std::vector<uint32_t> Render(int w, int h, const std::function<void(HDC)>& draw) {
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof bi.bmiHeader, w, -h, 1, 32, BI_RGB};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bmp);
  draw(dc);
  GdiFlush();
  std::vector<uint32_t> out(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + w * h);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  return out;
}

// What a view shows, as it paints itself.
std::vector<uint32_t> Shown(const PictureView& view) {
  RECT r;
  GetClientRect(view.Handle(), &r);
  return Render(r.right, r.bottom, [&](HDC dc) {
    SendMessageW(view.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  });
}

class Host {
 public:
  Host() {
    hwnd_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr,
                            nullptr, nullptr, nullptr);
  }
  ~Host() { DestroyWindow(hwnd_); }
  HWND get() const { return hwnd_; }

 private:
  HWND hwnd_;
};

}  // namespace

// Top-down bitmaps are left out: Wine's loader scrambles their rows (the unit
// tests check them against the colours written).
TEST(PictureBmp, PlainKindsLookAsTheSystemLoaderShowsThem) {
  testutil::TempDir dir;
  const std::vector<Colour> palette = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {40, 80, 120}};
  const BmpKind kinds[] = {
      {"1-bit", 1, 0, false, {}},
      {"4-bit", 4, 0, false, {}},
      {"8-bit", 8, 0, false, {}},
      {"16-bit", 16, 0, false, {}},
      {"16-bit 5-6-5 fields", 16, 3, false, {0xF800, 0x07E0, 0x001F}},
      {"24-bit", 24, 0, false, {}},
      {"32-bit", 32, 0, false, {}},
      {"32-bit fields", 32, 3, false, {0xFF0000, 0xFF00, 0xFF}},
  };
  std::mt19937 rng(3);
  for (const BmpKind& k : kinds) {
    SCOPED_TRACE(k.name);
    const int w = 37, h = 21;
    const std::string path = dir / (std::string(k.name) + ".bmp");
    testutil::WriteBytes(path,
                         fixtures::MakeBmp(k, w, h, k.bits <= 8 ? palette : std::vector<Colour>{},
                                           [&](int, int) -> uint32_t {
                                             if (k.bits == 1) return rng() % 2;
                                             if (k.bits <= 8) return rng() % 4;
                                             return rng() & (k.bits == 16 ? 0x7FFF : 0xFFFFFF);
                                           }));
    Picture pic;
    pic.LoadFromFile(path);
    ASSERT_EQ(pic.Width(), w);
    ASSERT_EQ(pic.Height(), h);
    HBITMAP system = static_cast<HBITMAP>(LoadImageW(nullptr, WidePath(path).c_str(), IMAGE_BITMAP,
                                                     0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_TRUE(system);
    const auto ours = Render(w, h, [&](HDC dc) { pic.Draw(dc, RECT{0, 0, w, h}); });
    const auto theirs = Render(w, h, [&](HDC dc) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, system);
      BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
    });
    DeleteObject(system);
    int differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
      for (int c = 0; c < 3; ++c) {
        const int a = (ours[i] >> (8 * c)) & 0xFF, b = (theirs[i] >> (8 * c)) & 0xFF;
        if (std::abs(a - b) > 8) ++differing;  // 5-bit channels widen by rounding or by shifting
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST(PreviewPane, AResizedPaneShowsWhatAFreshLoadAtThatSizeShows) {
  testutil::TempDir dir;
  const std::string jpeg = dir / "big.jpg", bmp = dir / "big.bmp";
  testutil::WriteBytes(jpeg, fixtures::EncodeJpeg(fixtures::MakePixels(1600, 1200), 92));
  testutil::WriteBytes(bmp, picture::EncodeBmp24(fixtures::MakePixels(1300, 900)));
  Host host;
  for (const std::string& path : {jpeg, bmp}) {
    SCOPED_TRACE(path);
    PictureView view;
    view.Create(host.get(), "Предпросмотр", 0, 0, 120, 90);
    view.Load(path);
    const picture::Size narrow = view.picture.Held();
    EXPECT_LT(narrow.width, 1300) << "held reduced for the small pane";

    // Drag the pane wider and back, as the splitter does.
    view.Move(0, 0, 400, 300);
    view.Move(0, 0, 200, 300);
    view.Move(0, 0, 400, 300);
    // Decoded again once the size has settled.
    for (DWORD until = GetTickCount() + 400; GetTickCount() < until;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(10);
    }
    EXPECT_GE(view.picture.Held().width, 400) << "decoded again for the wider pane";
    PictureView fresh;
    fresh.Create(host.get(), "Предпросмотр", 0, 0, 400, 300);
    fresh.Load(path);
    EXPECT_EQ(Shown(view), Shown(fresh));
  }
}

TEST_F(FormTest, ASortedListIsInTheOrderOfOneByOneSortedInsertion) {
  Start("/AUTORUN");
  std::mt19937 rng(11);
  const char* parts[] = {"C:\\Фото\\", "c:\\фото\\", "ёлка", "Ёж", "яблоко", "Apple", "apple",
                         "_x",         "-y",         " z",   "10", "9",      "a b",   "a-b"};
  std::vector<std::string> entries;
  for (int i = 0; i < 400; ++i) {
    std::string s;
    for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n) s += parts[rng() % std::size(parts)];
    entries.push_back(s + ".jpg");
  }
  ListBox& list = form->ListBox1;
  list.Clear();
  list.SetSorted(true);
  for (const auto& e : entries) list.Add(e);  // each at its place
  const std::vector<std::string> one_by_one = list.ToVector();
  list.Assign(entries);  // one sort of the whole list
  EXPECT_EQ(list.ToVector(), one_by_one);
}
