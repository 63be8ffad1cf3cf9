// The preview, its mark and the two status texts.
#include <optional>

#include "form_fixture.h"

namespace {

// Reads back what a preview leaves behind: the title, the hint of the list and the size of the
// loaded picture. Shown() gives the picture's own size, not that of the pane.
class Preview : public FormTest {
 protected:
  std::string Title() const { return form->Label3.Text(); }
  std::string ListHint() const { return form->Hint.Get(form->ListBox1.Handle()); }
  picture::Size Shown() const {
    return {form->Image1.picture.Width(), form->Image1.picture.Height()};
  }
};

// A 32-bit top-down bitmap of the test's own, selected into a DC to draw on.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width) {
    BITMAPINFO bi{};
    // The negative height stores the rows from the top down, which the indexing in At() relies on.
    bi.bmiHeader = {sizeof bi.bmiHeader, width, -height, 1, 32, BI_RGB};
    bitmap_.Reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0));
    selected_.emplace(dc_.Get(), bitmap_.Get());
  }
  HDC Dc() const { return dc_.Get(); }
  // Pixel (x, y) as 0x00RRGGBB, once what was drawn has landed.
  uint32_t At(int x, int y) const {
    // GDI may hold drawing calls back in a batch, and a direct read of the bits would miss them.
    GdiFlush();
    // The top byte is masked off because GDI does not keep it meaningful. In a canvas 64 wide,
    // pixel (3, 2) is element 131.
    return static_cast<const uint32_t*>(bits_)[y * width_ + x] & 0xFFFFFF;
  }

 private:
  int width_;
  void* bits_ = nullptr;
  ScopedBitmap bitmap_;
  MemoryDC dc_ = CompatibleDC(nullptr);
  // Filled in the constructor body, once the bitmap exists. Declared last, it is destroyed first,
  // before the DC and the bitmap it ties together.
  std::optional<SelectedObject> selected_;
};

}  // namespace

TEST_F(Preview, ShowsTheCurrentEntryWithItsStatus) {
  // The list has to be written before Start(), which reads it.
  WriteIni(FileList({Jpeg("sea.jpg", 1024, 768), Jpeg("sky.jpg", 300, 400)}));
  Start();  // shows the compact window, which previews entry 0
  EXPECT_EQ(Shown(), (picture::Size{1024, 768}));
  EXPECT_TRUE(form->ListBox1.Selected(0));
  EXPECT_EQ(ListHint(), "1/2 - sea.jpg [1024x768]");
  EXPECT_EQ(Title(), "Veldmuro v1.2 By Quenorth - 1/2 - sea.jpg [1024x768]");

  form->SpeedButton4Click();  // expanded: the title is the product's alone
  EXPECT_EQ(Title(), "Veldmuro v1.2 By Quenorth");
  form->ListBox1.SetItemIndex(1);
  // The handler is called directly, in place of a mouse click on the entry.
  form->ListBox1Click();
  EXPECT_EQ(Shown(), (picture::Size{300, 400}));
  EXPECT_EQ(ListHint(), "2/2 - sky.jpg [300x400]");
  EXPECT_EQ(Title(), "Veldmuro v1.2 By Quenorth");
  form->SpeedButton4Click();  // collapsing previews again into the title
  EXPECT_EQ(Title(), "Veldmuro v1.2 By Quenorth - 2/2 - sky.jpg [300x400]");
}

TEST_F(Preview, AnEntryThatCannotBeShownKeepsPictureMarkAndTexts) {
  std::string page = dir / "page.html";
  testutil::WriteBytes(page, "<html></html>");
  std::string broken = dir / "broken.jpg";
  testutil::WriteBytes(broken, "not a picture");
  WriteIni(FileList({Jpeg("sea.jpg", 1024, 768), page, broken}));
  Start();
  // Taken while entry 0 is on show; both failing entries are measured against these texts.
  const std::string hint = ListHint(), title = Title();
  for (int step = 1; step <= 2; ++step) {
    SCOPED_TRACE(step);
    // The selection moves on even though the preview fails, so ItemIndex() advances while the
    // mark, the picture and the texts stay with the old entry.
    form->SelectNext();
    EXPECT_EQ(form->ListBox1.ItemIndex(), step);
    EXPECT_EQ(Shown(), (picture::Size{1024, 768}));
    EXPECT_FALSE(form->ListBox1.Selected(step)) << "no mark from a failed update";
    EXPECT_EQ(ListHint(), hint);
    EXPECT_EQ(Title(), title);
  }
}

TEST_F(Preview, AnEmptyListStopsAutoChangeAndKeepsTheLastPicture) {
  WriteIni(FileList({Jpeg("a.jpg", 64, 48), Jpeg("b.jpg", 32, 32)}));
  Start();
  form->SpeedButton3Click();
  // Auto-change has to be running first, or the checks that it stops would prove nothing.
  ASSERT_TRUE(form->Working);
  EXPECT_EQ(form->SpeedButton3.GlyphIndex(), 0);
  const std::string hint = ListHint();
  form->ListBox1.Clear();
  // It is this update that finds the list empty and stops the timer.
  form->UpdatePreview();
  EXPECT_FALSE(form->Working);
  EXPECT_FALSE(form->Timer1.Enabled());
  EXPECT_EQ(form->SpeedButton3.GlyphIndex(), 3) << "the start glyph again";
  EXPECT_EQ(Shown(), (picture::Size{64, 48}));
  EXPECT_EQ(ListHint(), hint);
}

TEST_F(Preview, TheHintStartsAsTheListsNameAndOneEntryReadsOneOfOne) {
  // Started this way nothing is previewed, so the hint is still the list's name with its count.
  Start("/AUTORUN");
  EXPECT_EQ(ListHint(), "Список доступных обоев (0)");
  EXPECT_TRUE(form->Image1.picture.Empty());
  form->ListBox1.Clear();
  form->ListBox1.Add(Jpeg("only.jpg", 10, 20));
  // Indexes count from 0 while the hint counts from 1, so entry 0 of one reads 1/1.
  form->ListBox1.SetItemIndex(0);
  form->UpdatePreview();
  EXPECT_EQ(ListHint(), "1/1 - only.jpg [10x20]");
}

TEST_F(Preview, TheTransparentPartsOfAGifShowThePanesBackground) {
  const std::string gif = dir / "holes.gif";
  testutil::WriteBytes(
      gif, fixtures::EncodeGif({.w = 120, .h = 60, .fw = 120, .fh = 60, .transparent = true}));
  WriteIni(FileList({gif}));
  Start();
  form->SpeedButton4Click();  // the preview pane at its full size
  form->UpdatePreview();
  // The view drawn into a bitmap of the test's own.
  HWND view = form->Image1.Handle();
  RECT r;
  GetClientRect(view, &r);
  const Canvas canvas(r.right, r.bottom);
  // Has the view paint itself into the canvas, so the test does not depend on what is visible on
  // the screen.
  SendMessageW(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // A COLORREF keeps red in its low byte and the canvas keeps blue there, so the channels are put
  // in the canvas's order.
  const uint32_t face_px = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
  int red = 0, background = 0, white = 0;
  // The picture sits in the middle at its own size: in a pane 320 wide its left edge is at 100.
  const int left = (r.right - 120) / 2, top = (r.bottom - 60) / 2;
  for (int y = top; y < top + 60; ++y)
    for (int x = left; x < left + 120; ++x) {
      const uint32_t p = canvas.At(x, y);
      red += p == 0xFF0000;
      background += p == face_px;
      white += p == 0xFFFFFF;
    }
  // Half of the 7200 pixels, 3600, are opaque red and must all survive. Of the other half more
  // than 1800 have to show the pane's colour.
  EXPECT_EQ(red, 120 * 60 / 2);
  EXPECT_GT(background, 120 * 60 / 4);  // the caption's letters take some of the rest
  // White would mean that the transparent parts had been filled in instead of left open.
  EXPECT_EQ(white, 0);
}

TEST_F(Preview, APhotoStoredSidewaysShowsTheRightWayUpUnlessTurnedOff) {
  const std::string jpeg = fixtures::EncodeJpeg(fixtures::MakeQuarters(64, 32), 95);
  std::vector<std::string> photos;
  for (int orientation = 1; orientation <= 8; ++orientation) {
    photos.push_back(dir / ("photo" + std::to_string(orientation) + ".jpg"));
    testutil::WriteBytes(photos.back(), fixtures::WithOrientation(jpeg, orientation));
  }
  // Kept apart from the first start, because the second one uses the same list with a setting in
  // front of it.
  std::string list = "[FileList]\r\n";
  for (size_t i = 0; i < photos.size(); ++i) list += std::to_string(i) + "=" + photos[i] + "\r\n";
  // The corners of the picture as the pane draws it, at its own size, against
  // those of the photo shown as `orientation` says.
  auto expect_corners = [this](int orientation) {
    const picture::Size size = Shown();
    const Canvas canvas(size.width, size.height);
    const RECT all{0, 0, size.width, size.height};
    form->Image1.picture.Draw(canvas.Dc(), all);
    auto at = [&](int x, int y) {  // 0x00RRGGBB to red in the low byte
      const uint32_t p = canvas.At(x, y);
      return (p >> 16 & 0xFF) | (p & 0xFF00) | (p & 0xFF) << 16;
    };
    // Four less than the size mirrors the 3 at the near side: with a width of 64 the samples lie
    // at 3 and 60, each three pixels in from its edge.
    const int r = size.width - 4, b = size.height - 4;
    const uint32_t got[4] = {at(3, 3), at(r, 3), at(3, b), at(r, b)};
    const std::array<uint32_t, 4> want = fixtures::TurnedCorners(orientation);
    // JPEG is lossy, so the colours are compared with Alike() rather than for equality.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(fixtures::Alike(got[k], want[k])) << "corner " << k;
  };
  WriteIni(list);
  Start();
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    form->ListBox1.SetItemIndex(orientation - 1);
    form->UpdatePreview();
    // Orientations 5 to 8 include a quarter turn, which swaps the sides: 64 x 32 is shown as 32 x
    // 64.
    EXPECT_EQ(Shown(), (orientation >= 5 ? picture::Size{32, 64} : picture::Size{64, 32}));
    expect_corners(orientation);
  }
  // Turned off: the photo as it is stored, as it always was.
  form.reset();
  Application::Get().CancelTerminate();
  mutex = testutil::UniqueName("VM_TEST");
  WriteIni("[Extras]\r\nExif=0\r\n" + list);
  Start();
  // Index 5 is the photo with orientation 6, which was shown as 32 x 64 above. Now it has to keep
  // its stored 64 x 32, with its corners as in orientation 1.
  form->ListBox1.SetItemIndex(5);
  form->UpdatePreview();
  EXPECT_EQ(Shown(), (picture::Size{64, 32}));
  expect_corners(1);
}
