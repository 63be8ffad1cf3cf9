// The wallpaper applier against a recording stand-in for the Active Desktop
// component, and against Wine's own stub, where the fallback paints the desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "fake_server.h"
#include "picture_fixtures.h"
#include "platform/files.h"
#include "process_util.h"
#include "core/placement.h"
#include "system/applier.h"
#include "test_util.h"

using fakes::ReadValue;
using fakes::SetValue;
using testutil::RegValue;

namespace {

// The tests write to the real key of the current user, which is why the fixture saves and restores
// the two placement values it holds.
constexpr char kDesktopKey[] = "Control Panel\\Desktop";

// Puts the recording component in place of the real one.
class FakeComponent {
 public:
  // The test has no pointer to the component that the applier creates, so the log's path and the
  // order to refuse are handed over through the environment.
  explicit FakeComponent(const std::string& log) {
    SetEnvironmentVariableA("VELD_FAKE_AD_LOG", log.c_str());
  }
  // Both variables are cleared, so a test that switched refusal on does not leave it on for the
  // next one. This runs before server_ is destroyed.
  ~FakeComponent() {
    SetEnvironmentVariableA("VELD_FAKE_AD_LOG", nullptr);
    SetEnvironmentVariableA("VELD_FAKE_AD_REFUSE", nullptr);
  }
  static void Refuse(bool on) {
    SetEnvironmentVariableA("VELD_FAKE_AD_REFUSE", on ? "1" : nullptr);
  }

 private:
  fakes::Server server_{"{75048700-EF1F-11D0-9888-006097DEACF9}", "Apartment"};
};

// Paths in these tests are in code page 1251 while the log is in UTF-8, so an expected line has to
// be converted before it is compared. Each conversion runs twice, first for the length and then
// for the text. ASCII paths come out unchanged, which is why many tests below compare them
// directly.
std::string Utf8Of1251(const std::string& s) {
  int n = MultiByteToWideChar(1251, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(1251, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                          nullptr);
  std::string u(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), u.data(), n, nullptr,
                      nullptr);
  return u;
}

// The two registry values are read by the member initialisers, before a test body can change them,
// and written back in TearDown, which runs even when an assertion has ended the body early.
class Applier : public ::testing::Test {
 protected:
  testutil::TempDir dir;
  std::string log = dir / "calls.log";
  // The optional tells a value that was absent from one that was there but empty.
  std::optional<std::string> old_tile = ReadValue(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper");
  std::optional<std::string> old_style =
      ReadValue(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle");

  void TearDown() override {
    SetValue(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper", old_tile);
    SetValue(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle", old_style);
  }
  // Reading also deletes the log, so each call returns only what was recorded since the one
  // before, and an empty list when nothing was. A loop can compare each round by itself, but a
  // second call in the same round finds nothing.
  std::vector<std::string> Calls() {
    std::vector<std::string> lines;
    std::istringstream in(testutil::ReadBytes(log));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    DeleteFileA(log.c_str());
    return lines;
  }
  // Where a picture the system cannot take as it is goes as a bitmap; its
  // folder does not exist yet.
  std::string Converted() const { return dir / "Local\\Microsoft\\WALLPAPER1.BMP"; }
  std::string RedJpeg(const std::string& name, int w, int h) const {
    // Pixels are stored blue, green, red, so this is pure red.
    const uint8_t red[3] = {0, 0, 255};
    std::string p = dir / name;
    testutil::WriteBytes(p, fixtures::EncodeJpeg(fixtures::MakePixels(w, h, red), 95));
    return p;
  }
  std::string Tile() { return RegValue(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper"); }
  std::string Style() { return RegValue(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle"); }
};

}  // namespace

TEST_F(Applier, MissingFileOrFolderTouchesNothing) {
  FakeComponent fake(log);
  // The applier writes neither "x" nor "y", so even a write of the default "0" would show.
  SetValue(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper", std::string("x"));
  SetValue(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle", std::string("y"));
  EXPECT_FALSE(ApplyWallpaper(dir / "missing.bmp", 1, Converted()));
  // A folder exists as a path but is no file, and must be turned down like the missing one.
  EXPECT_FALSE(ApplyWallpaper(dir.path(), 2, Converted()));
  EXPECT_FALSE(ApplyWallpaper("", 0, Converted()));
  EXPECT_EQ(Tile(), "x");
  EXPECT_EQ(Style(), "y");
  // An empty log means that the component was not even created: the path is checked first.
  EXPECT_TRUE(Calls().empty());
}

TEST_F(Applier, PlacementValuesAndTheComponentCallsPerStyle) {
  FakeComponent fake(log);
  std::string pic = dir / "a.jpg";
  testutil::WriteBytes(pic, "not even a picture: the applier does not look");
  struct Case {
    int style;
    const char* tile;
    const char* wstyle;
  } cases[] = {{0, "0", "0"}, {1, "1", "0"}, {2, "0", "2"}, {-1, "0", "0"}, {5, "0", "0"}};
  // Styles outside 0 to 2 count as centred: -1 and 5 both give "0" and "0". The component's calls
  // are alike for each style, since the placement travels through the registry values and not
  // through the calls.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_TRUE(ApplyWallpaper(pic, c.style, Converted()));
    EXPECT_EQ(Tile(), c.tile);
    EXPECT_EQ(Style(), c.wstyle);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Create", "SetWallpaper|" + pic + "|0",
                                                 "ApplyChanges|15"}));
  }
}

TEST_F(Applier, CyrillicPathsAndHtmlPagesReachTheComponent) {
  FakeComponent fake(log);
  std::string pic = dir / "Фото ёлка.bmp";
  std::string page = dir / "страница.HTML";
  testutil::WriteBytes(pic, "BM");
  testutil::WriteBytes(page, "<html></html>");
  EXPECT_TRUE(ApplyWallpaper(pic, 0, Converted()));
  EXPECT_TRUE(ApplyWallpaper(page, 0, Converted()));
  // Each application creates the component anew, hence "Create" twice. The page takes the same
  // route as the bitmap.
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "Create", "SetWallpaper|" + Utf8Of1251(pic) + "|0", "ApplyChanges|15",
                         "Create", "SetWallpaper|" + Utf8Of1251(page) + "|0", "ApplyChanges|15"}));
}

TEST_F(Applier, ARefusalFallsBackToTheSystemCallForBitmapsOnly) {
  FakeComponent fake(log);
  FakeComponent::Refuse(true);
  std::string bmp = dir / "red.bmp";
  std::string page = dir / "page.htm";
  testutil::WriteSolidBmp(bmp, 8, 8, 255, 0, 0);
  testutil::WriteBytes(page, "<html></html>");
  EXPECT_FALSE(ApplyWallpaper(page, 0, Converted()));  // a page has no other way
  EXPECT_TRUE(ApplyWallpaper(bmp, 1, Converted()));
  char current[MAX_PATH] = "";
  SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0);
  // The file's own path comes back, not Converted(): a bitmap needs no conversion for the system
  // call.
  EXPECT_EQ(std::string(current), bmp);
  EXPECT_EQ(Tile(), "1");
}

TEST_F(Applier, APathPastMaxPathGoesToTheDesktopShortOrElseConverted) {
  FakeComponent fake(log);
  const std::string bmp = testutil::LongPath(dir.path(), 300, "red.bmp");
  testutil::WriteSolidBmp(bmp, 8, 8, 255, 0, 0);
  const std::string short_path = files::MaxPathForm(bmp);
  // An empty form would mean that the path cannot be shortened, and the checks that follow would
  // then test the other branch, the one that converts.
  ASSERT_FALSE(short_path.empty());
  EXPECT_TRUE(ApplyWallpaper(bmp, 0, Converted()));
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"Create", "SetWallpaper|" + Utf8Of1251(short_path) + "|0",
                                      "ApplyChanges|15"}));
  auto current = [] {
    char path[MAX_PATH] = "";
    SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0);
    return std::string(path);
  };
  // With the component refusing, the same short path must reach the system call as well.
  FakeComponent::Refuse(true);
  EXPECT_TRUE(ApplyWallpaper(bmp, 1, Converted()));
  EXPECT_EQ(current(), short_path);

  // Folders of 8.3 names have no shorter form: even a bitmap goes converted.
  std::string deep = dir.path();
  // Each round adds nine characters. "abcdefgh" already fits 8.3, so its short name is no shorter
  // and the path stays past MAX_PATH in either form. The folders are made through SystemForm
  // because a plain path of this length would be refused.
  while (deep.size() < 300) {
    deep += "\\abcdefgh";
    CreateDirectoryW(files::SystemForm(deep).c_str(), nullptr);
  }
  testutil::WriteSolidBmp(deep + "\\blue.bmp", 6, 4, 0, 0, 255);
  EXPECT_TRUE(ApplyWallpaper(deep + "\\blue.bmp", 1, Converted()));
  EXPECT_EQ(current(), Converted());
  const std::string converted = testutil::ReadBytes(Converted());
  picture::Size size;
  std::string error;
  ASSERT_TRUE(picture::CheckBmp(reinterpret_cast<const uint8_t*>(converted.data()),
                                converted.size(), size, error));
  // The size 6 x 4 ties the converted file to the blue picture, as the red one is 8 x 8.
  EXPECT_EQ(size, (picture::Size{6, 4}));
}

TEST_F(Applier, ARefusedJpegOrGifGoesToTheSystemAsABitmap) {
  FakeComponent fake(log);
  FakeComponent::Refuse(true);
  std::string jpg = RedJpeg("red.jpg", 40, 30);
  std::string gif = dir / "anim.gif";
  testutil::WriteBytes(gif, fixtures::EncodeGif({.w = 6, .h = 5, .fw = 6, .fh = 5}));
  std::string broken = dir / "broken.jpg";
  testutil::WriteBytes(broken, "not a picture");
  const std::string png = dir / "clear.png", webp = dir / "photo.webp";
  testutil::WriteBytes(png, fixtures::EncodePng(fixtures::MakePixels(7, 5), {},
                                                [](int, int) { return uint8_t{100}; }));
  testutil::WriteBytes(webp, fixtures::EncodeWebp(fixtures::MakePixels(9, 8), false));
  // PNG and WebP are converted only when their formats are switched on, so those two cases carry
  // these options while the JPEG and the GIF pass with the defaults.
  extras::Options formats;
  formats.formats = {.png = true, .webp = true};
  struct Case {
    std::string path;
    int style, w, h;
    extras::Options options;
  } cases[] = {
      {jpg, 0, 40, 30, {}}, {gif, 1, 6, 5, {}}, {png, 0, 7, 5, formats}, {webp, 1, 9, 8, formats}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(ApplyWallpaper(c.path, c.style, Converted(), c.options));
    char current[MAX_PATH] = "";
    SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0);
    EXPECT_EQ(std::string(current), Converted());
    std::string bmp = testutil::ReadBytes(Converted());
    picture::Size size;
    std::string error;
    ASSERT_TRUE(
        picture::CheckBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), size, error));
    EXPECT_EQ(size, (picture::Size{c.w, c.h}));
    // Offset 28 is the bit count: 14 bytes of file header plus 14 into the info header.
    EXPECT_EQ(bmp[28], 24) << "a 24-bit bitmap";
  }
  // This is the bitmap left by the last good conversion. The refusals below must leave it byte for
  // byte, since the desktop still points to that file.
  std::string before = testutil::ReadBytes(Converted());
  EXPECT_FALSE(ApplyWallpaper(broken, 0, Converted()));
  EXPECT_EQ(testutil::ReadBytes(Converted()), before)
      << "a picture that cannot be read changes nothing";
  // No options are passed here, so both formats are off, although the same files were converted a
  // moment ago.
  EXPECT_FALSE(ApplyWallpaper(png, 0, Converted()));
  EXPECT_FALSE(ApplyWallpaper(webp, 1, Converted()));
  EXPECT_EQ(testutil::ReadBytes(Converted()), before)
      << "a PNG or WebP is not converted while its format is off";
}

TEST_F(Applier, APictureThatClaimsMoreThanItsDataHoldsIsRefusedInEveryPlacement) {
  // A 64 x 48 picture whose header says 65500 x 65500: no grey invention of
  // the rest shown as done, no bitmap handed on that holds less than it says.
  FakeComponent fake(log);
  FakeComponent::Refuse(true);
  extras::Options options;
  options.formats = {.png = true, .webp = true};
  // Matched to fixtures::kLyingKinds by position through k, so a kind added or moved there needs
  // the same change here.
  const char* extension[] = {".jpg", ".jpg", ".gif", ".png", ".webp", ".bmp"};
  int k = 0;
  // A good conversion comes first, so that the last check compares against a real bitmap and not
  // against a missing file.
  ASSERT_TRUE(ApplyWallpaper(RedJpeg("red.jpg", 40, 30), 0, Converted()));
  const std::string before = testutil::ReadBytes(Converted());
  for (const auto& [kind, format] : fixtures::kLyingKinds) {
    const std::string path = dir / (std::string("lying ") + kind + extension[k++]);
    testutil::WriteBytes(path, fixtures::LyingAbout(kind, 65500, 65500));
    // Each kind goes through all nine pairs of stretch mode and style, because a placement may
    // decode or crop in its own way and any of them could accept the false size.
    for (const auto stretch :
         {extras::Stretch::kStretch, extras::Stretch::kFill, extras::Stretch::kFit})
      for (int style = 0; style < 3; ++style) {
        SCOPED_TRACE(std::string(kind) + ", style " + std::to_string(style));
        options.stretch = stretch;
        EXPECT_FALSE(ApplyWallpaper(path, style, Converted(), options));
      }
  }
  EXPECT_EQ(testutil::ReadBytes(Converted()), before) << "the desktop's bitmap stays";
}

TEST_F(Applier, APhotoStoredSidewaysReachesTheDesktopTheRightWayUp) {
  // The desktop's component would show the file as it is stored, so a photo
  // whose EXIF block asks for a turn is converted instead, centred and filled.
  FakeComponent fake(log);
  const std::string jpeg = fixtures::EncodeJpeg(fixtures::MakeQuarters(64, 32), 95);
  extras::Options fill;
  fill.stretch = extras::Stretch::kFill;
  // Orientation 1 is upright and needs no turn. It is checked after the loop.
  for (int orientation = 2; orientation <= 8; ++orientation)
    for (const int style : {0, 2}) {
      SCOPED_TRACE("orientation " + std::to_string(orientation) + ", style " +
                   std::to_string(style));
      const std::string photo = dir / ("photo" + std::to_string(orientation) + ".jpg");
      testutil::WriteBytes(photo, fixtures::WithOrientation(jpeg, orientation));
      // Deleted so that the bitmap read below must come from this round.
      DeleteFileA(Converted().c_str());
      ASSERT_TRUE(ApplyWallpaper(photo, style, Converted(), fill));
      EXPECT_TRUE(Calls().empty()) << "the component is not handed the file";
      char current[MAX_PATH] = "";
      SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0);
      ASSERT_EQ(std::string(current), Converted());
      const std::string bmp = testutil::ReadBytes(Converted());
      picture::Size size;
      std::string error;
      ASSERT_TRUE(
          picture::CheckBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), size, error));
      // Orientations 5 to 8 swap the sides, so the 64 x 32 photo is shown as 32 x 64.
      const picture::Size shown = orientation >= 5 ? picture::Size{32, 64} : picture::Size{64, 32};
      const picture::Size screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      // Centred, the picture keeps its own size. Filled, it is already cut and scaled to the
      // screen, so the bitmap has the screen's size.
      EXPECT_EQ(size, style == 0 ? shown : screen);
      // Samples lie three pixels in from each edge: for a width of 64 that is x = 3 and x = 60.
      // Even where filling crops the picture, they stay inside the four quarters.
      const int r = size.width - 4, b = size.height - 4;
      // The order is top left, top right, bottom left, bottom right, and has to agree with that of
      // TurnedCorners.
      const uint32_t got[4] = {fixtures::BmpPixel(bmp, 3, 3), fixtures::BmpPixel(bmp, r, 3),
                               fixtures::BmpPixel(bmp, 3, b), fixtures::BmpPixel(bmp, r, b)};
      const std::array<uint32_t, 4> want = fixtures::TurnedCorners(orientation);
      for (int k = 0; k < 4; ++k) EXPECT_TRUE(fixtures::Alike(got[k], want[k])) << "corner " << k;
    }
  // Upright as stored, or with `Exif=0`: the component takes the path as before.
  const std::string upright = dir / "upright.jpg", sideways = dir / "sideways.jpg";
  testutil::WriteBytes(upright, fixtures::WithOrientation(jpeg, 1));
  testutil::WriteBytes(sideways, fixtures::WithOrientation(jpeg, 6));
  extras::Options off;
  // With turning switched off, even a photo marked as sideways goes to the component as it is
  // stored.
  off.upright = false;
  for (const auto& [path, options] :
       {std::pair{upright, extras::Options{}}, std::pair{sideways, off}}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(ApplyWallpaper(path, 0, Converted(), options));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Create", "SetWallpaper|" + path + "|0",
                                                 "ApplyChanges|15"}));
  }
}

TEST_F(Applier, ATurnedPhotoIsMappedOnceForItsTurnAndItsPixels) {
  FakeComponent fake(log);
  const std::string photo = dir / "sideways.jpg";
  testutil::WriteBytes(photo, fixtures::WithOrientation(
                                  fixtures::EncodeJpeg(fixtures::MakeQuarters(64, 32), 95), 6));
  // Static, so that the lambda can count without a capture. The separate assignment resets it when
  // the test is run again in the same process, where an initialiser would not.
  static int maps;
  maps = 0;
  files::MappedFile::after_map = [](std::string_view) { ++maps; };
  const bool applied = ApplyWallpaper(photo, 0, Converted());
  // The hook is cleared before the first assertion, since a failed ASSERT returns at once and
  // would leave it set for later tests.
  files::MappedFile::after_map = nullptr;
  ASSERT_TRUE(applied);
  EXPECT_EQ(maps, 1) << "the turn is read from the mapping the decoder then uses";
}

TEST_F(Applier, AStretchedPictureLargerThanTheScreenIsReducedOnTheWay) {
  FakeComponent fake(log);
  FakeComponent::Refuse(true);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // Four times the screen each way leaves room for a clear reduction.
  std::string big = RedJpeg("big.jpg", sw * 4, sh * 4);
  ASSERT_TRUE(ApplyWallpaper(big, 2, Converted()));
  std::string bmp = testutil::ReadBytes(Converted());
  picture::Size size;
  std::string error;
  ASSERT_TRUE(
      picture::CheckBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), size, error));
  // The result must still cover the screen but stay under twice its width. On a screen 1024 wide
  // the source is 4096: a reduction to 1024 passes, while stopping at half, 2048, fails.
  EXPECT_GE(size.width, sw);
  EXPECT_GE(size.height, sh);
  EXPECT_LT(size.width, sw * 2) << "no bigger than the screen needs";
}

TEST_F(Applier, ACentredOrTiledPictureLargerThanTheScreenGoesAsWhatTheScreenShows) {
  FakeComponent fake(log);
  FakeComponent::Refuse(true);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // On a 1024 x 768 screen this is 3079 x 1541 and must come out as 1024 x 768. The wide picture,
  // 2048 x 384, loses only its extra width and becomes 1024 x 384.
  const std::string big = RedJpeg("big.jpg", sw * 3 + 7, sh * 2 + 5);
  const std::string wide = RedJpeg("wide.jpg", sw * 2, sh / 2);
  struct Case {
    std::string path;
    int style;
    picture::Size want;
  } cases[] = {
      {big, 0, {sw, sh}}, {big, 1, {sw, sh}}, {wide, 0, {sw, sh / 2}}, {wide, 1, {sw, sh / 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.style));
    ASSERT_TRUE(ApplyWallpaper(c.path, c.style, Converted()));
    const std::string bmp = testutil::ReadBytes(Converted());
    picture::Size size;
    std::string error;
    ASSERT_TRUE(
        picture::CheckBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), size, error));
    EXPECT_EQ(size, c.want) << "never more than the screen shows";
  }
}

// No FakeComponent is created, so the applier meets Wine's stub and the pixels on the screen are
// the evidence, not a log.
TEST_F(Applier, WithWinesStubARedPictureIsPaintedOnTheDesktop) {
  std::string bmp = dir / "red.bmp";
  testutil::WriteSolidBmp(bmp, 64, 48, 255, 0, 0);
  std::string jpg = RedJpeg("red.jpg", 64, 48);
  struct Case {
    std::string path;
    int style;
    const char *tile, *wstyle, *shot;
  } cases[] = {
      {bmp, 2, "0", "2", "wallpaper-red-bmp-stretched.bmp"},
      {jpg, 0, "0", "0", "wallpaper-red-jpeg-centred.bmp"},
      {jpg, 1, "1", "0", "wallpaper-red-jpeg-tiled.bmp"},
      {jpg, 2, "0", "2", "wallpaper-red-jpeg-stretched.bmp"},
  };
  // The centre is covered in every placement. A corner would not be, as a centred 64 x 48 picture
  // leaves it bare.
  int cx = GetSystemMetrics(SM_CXSCREEN) / 2, cy = GetSystemMetrics(SM_CYSCREEN) / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    // A blue desktop first, so that red can only come from this picture.
    std::string blue = dir / "blue.bmp";
    testutil::WriteSolidBmp(blue, 64, 48, 0, 0, 255);
    ASSERT_TRUE(ApplyWallpaper(blue, 2, Converted()));
    ASSERT_TRUE(ApplyWallpaper(c.path, c.style, Converted()));
    EXPECT_EQ(Tile(), c.tile);
    EXPECT_EQ(Style(), c.wstyle);
    COLORREF px = 0;
    // The desktop may repaint some time after the call returns, so the pixel is polled. The limits
    // leave a little room for JPEG loss, and the last reading is checked again below so that a
    // failure prints the colour.
    testutil::WaitFor(
        [&] {
          px = testutil::ScreenPixel(cx, cy);
          return GetRValue(px) > 240 && GetGValue(px) < 16 && GetBValue(px) < 16;
        },
        50);
    EXPECT_GT(GetRValue(px), 240) << std::hex << px;
    EXPECT_LT(GetGValue(px), 16) << std::hex << px;
    EXPECT_LT(GetBValue(px), 16) << std::hex << px;
    // An empty path means that no screenshot is wanted.
    if (std::string shot = testutil::ArtifactPath(c.shot); !shot.empty())
      testutil::SaveScreenshot(shot);
  }
}

TEST_F(Applier, WithoutAUsableLocalAppDataTheConversionWritesNothing) {
  FakeComponent fake(log);
  FakeComponent::Refuse(true);
  const std::string jpeg = RedJpeg("red.jpg", 32, 24);
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  // Relative paths would land beside the current folder, "\Microsoft" at its
  // drive's root: the shapes a missing or broken Local AppData value gives.
  SetCurrentDirectoryA(dir.path().c_str());
  // The first three characters are the drive's root, such as "C:\".
  const std::string root = dir.path().substr(0, 3);
  // A folder already there would make the checks in the loop fail whatever the applier did, so the
  // test stops at once.
  ASSERT_FALSE(testutil::Exists(root + "Microsoft"));
  // The four shapes are empty, rooted without a drive, relative, and absolute but directly under
  // the drive's root. Each must fail without creating a folder in either place.
  for (const std::string& bitmap :
       {std::string(""), std::string("\\Microsoft\\WALLPAPER1.BMP"),
        std::string("Microsoft\\WALLPAPER1.BMP"), root + "Microsoft\\WALLPAPER1.BMP"}) {
    SCOPED_TRACE(bitmap);
    EXPECT_FALSE(ApplyWallpaper(jpeg, 2, bitmap));
    EXPECT_EQ(GetFileAttributesA((root + "Microsoft").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((dir / "Microsoft").c_str()), INVALID_FILE_ATTRIBUTES);
  }
  // The current folder belongs to the whole process, so it is put back for the tests that follow.
  SetCurrentDirectoryA(cwd);
  // The placement is written before the conversion is tried, so a failed conversion still leaves
  // the style that was asked for.
  EXPECT_EQ(Style(), "2") << "the placement values are written all the same";
}

namespace {

// A picture of four coloured quarters with a white block in the middle, or, for
// a picture with transparency, a clear one, where the desktop's colour shows.
struct Quarters {
  int w, h;
  bool clear_middle = false;
  // Alpha a little short of whole, alike along a row and unlike the row above:
  // a lossy WebP's encoder filters such an alpha plane from the left.
  bool grained = false;
  // The middle block is the central third each way. For a width of 96 the condition is |2x - 96| <
  // 32, so x runs from 33 to 63.
  bool Middle(int x, int y) const {
    return std::abs(2 * x - w) * 3 < w && std::abs(2 * y - h) * 3 < h;
  }
  // Gives the colour the desktop should show for a picture pixel, which for a clear middle is the
  // desktop's own. The four quarters all differ, so a flipped, turned or shifted picture is
  // noticed.
  COLORREF At(int x, int y) const {
    if (Middle(x, y)) return clear_middle ? GetSysColor(COLOR_DESKTOP) : RGB(255, 255, 255);
    const bool right = 2 * x >= w, bottom = 2 * y >= h;
    return bottom ? (right ? RGB(255, 255, 0) : RGB(0, 0, 255))
                  : (right ? RGB(0, 160, 0) : RGB(255, 0, 0));
  }
  picture::Pixels Pixels() const {
    picture::Pixels p;
    p.Allocate(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The middle is stored white even when it is clear, so a decoder that ignored the alpha
        // would show white where the desktop's colour is expected.
        const COLORREF c = Middle(x, y) ? RGB(255, 255, 255) : At(x, y);
        uint8_t* o = p.Row(y) + x * 3;
        o[0] = GetBValue(c), o[1] = GetGValue(c), o[2] = GetRValue(c);
      }
    return p;
  }
  // A null function means an opaque picture. The last lambda keeps a pointer to this object, which
  // must outlive the encoding. When both flags are set, grained wins.
  fixtures::AlphaAt Alpha() const {
    // Values stay between 240 and 255: at x = 0, row 1 gives 255 - 37 % 16 = 250 and row 2 gives
    // 245. That moves a colour by at most 15 a channel, well within what Close allows.
    if (grained)
      return [](int x, int y) { return static_cast<uint8_t>(255 - (y * 37 + x / 8) % 16); };
    if (!clear_middle) return nullptr;
    return [this](int x, int y) { return Middle(x, y) ? uint8_t{0} : uint8_t{255}; };
  }
};

// Each channel may differ by up to 47, which absorbs JPEG loss and the grained alpha. The four
// quarters, the white and the grey differ from one another by at least 127 in some channel, so
// none passes for another.
bool Close(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) < 48 && std::abs(GetGValue(a) - GetGValue(b)) < 48 &&
         std::abs(GetBValue(a) - GetBValue(b)) < 48;
}

}  // namespace

// Where the component is missing, the desktop shows the placement chosen: the
// corners of the work area and the centre of the screen, for a picture smaller
// than the screen and one larger.
TEST_F(Applier, WithWinesStubEachPlacementIsWhatTheDesktopShows) {
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const RECT wa = WorkArea();
  // The corners are taken from the work area, as a taskbar would hide those of the screen. The
  // last point is the centre of the screen.
  const POINT points[] = {{wa.left + 3, wa.top + 3},
                          {wa.right - 4, wa.top + 3},
                          {wa.left + 3, wa.bottom - 4},
                          {wa.right - 4, wa.bottom - 4},
                          {sw / 2, sh / 2}};
  // The small picture leaves bare desktop around it when centred, and the large one, half as big
  // again as the screen, has to be cropped.
  const Quarters small{96, 72}, large{sw * 3 / 2, sh * 3 / 2};
  // In other proportions than the screen's, for fill and fit.
  // (Sizes that put no edge of a tile under a checked point.)
  const Quarters wide{sw * 2 + 100, sh / 2 + 10}, tall{sw / 4 + 10, sh + 20};
  const std::string small_bmp = dir / "small.bmp", large_jpg = dir / "large.jpg",
                    large_bmp = dir / "large.bmp", wide_jpg = dir / "wide.jpg",
                    tall_bmp = dir / "tall.bmp";
  testutil::WriteBytes(small_bmp, picture::EncodeBmp24(small.Pixels()));
  testutil::WriteBytes(large_jpg, fixtures::EncodeJpeg(large.Pixels(), 95));
  testutil::WriteBytes(large_bmp, picture::EncodeBmp24(large.Pixels()));
  testutil::WriteBytes(wide_jpg, fixtures::EncodeJpeg(wide.Pixels(), 95));
  testutil::WriteBytes(tall_bmp, picture::EncodeBmp24(tall.Pixels()));
  // PNG and WebP, turned on: one with its middle clear, laid over the desktop's
  // colour, an interlaced one, and a lossy WebP whose alpha plane is filtered.
  const Quarters large_clear{large.w, large.h, true}, wide_clear{wide.w, wide.h, true},
      large_grained{large.w, large.h, false, true};
  const std::string large_png = dir / "large.png", tall_png = dir / "tall.png",
                    wide_webp = dir / "wide.webp", small_webp = dir / "small.webp",
                    large_webp = dir / "large.webp";
  testutil::WriteBytes(large_png,
                       fixtures::EncodePng(large_clear.Pixels(), {}, large_clear.Alpha()));
  testutil::WriteBytes(tall_png, fixtures::EncodePng(tall.Pixels(), {.interlaced = true}));
  testutil::WriteBytes(wide_webp,
                       fixtures::EncodeWebp(wide_clear.Pixels(), true, wide_clear.Alpha()));
  testutil::WriteBytes(small_webp, fixtures::EncodeWebp(small.Pixels(), false));
  testutil::WriteBytes(
      large_webp, fixtures::EncodeWebp(large_grained.Pixels(), false, large_grained.Alpha(), true));
  const COLORREF kGrey = RGB(128, 128, 128);
  const std::string grey_bmp = dir / "grey.bmp";
  testutil::WriteSolidBmp(grey_bmp, 8, 8, 128, 128, 128);
  using extras::Stretch;
  const struct {
    const char* name;
    int style;
    Stretch stretch;
  } placements[] = {{"centred", 0, Stretch::kStretch},
                    {"tiled", 1, Stretch::kStretch},
                    {"stretched", 2, Stretch::kStretch},
                    {"fill", 2, Stretch::kFill},
                    {"fit", 2, Stretch::kFit},
                    // No style chosen: centred, whatever Stretch says.
                    {"unchosen", -1, Stretch::kFill}};
  const struct {
    std::string path, name;
    Quarters pic;
  } pictures[] = {{small_bmp, "small", small},       {large_jpg, "large", large},
                  {large_bmp, "large-bmp", large},   {wide_jpg, "wide", wide},
                  {tall_bmp, "tall-bmp", tall},      {large_png, "large-png", large_clear},
                  {tall_png, "tall-png", tall},      {wide_webp, "wide-webp", wide_clear},
                  {small_webp, "small-webp", small}, {large_webp, "large-webp", large_grained}};
  for (const auto& [path, name, pic] : pictures) {
    for (const auto& placement : placements) {
      // Every picture is shown in every placement, and each round works out its expected colours
      // from geometry alone, without asking the applier.
      const int style = placement.style;
      const std::string what = std::string(placement.name) + "-" + name;
      SCOPED_TRACE(what);
      // What the desktop shows at a screen point by the placement's geometry.
      auto geometry = [&](int sx, int sy) {
        // Neighbours four pixels away can fall off the screen: a point at x = 3 asks about -1.
        // Clamped to 0, it does not count as an edge between colours.
        sx = std::clamp(sx, 0, sw - 1), sy = std::clamp(sy, 0, sh - 1);  // what the screen has
        int x, y;
        if (style == 2 && placement.stretch != Stretch::kStretch) {
          const place::Scaled at = placement.stretch == Stretch::kFill
                                       ? place::FillScreen({pic.w, pic.h}, {sw, sh})
                                       : place::FitScreen({pic.w, pic.h}, {sw, sh});
          // Only a fitted picture can leave bars. A filled one covers the screen and may start
          // left of it or above it, with a negative left or top.
          if (sx < at.left || sy < at.top || sx >= at.left + at.width || sy >= at.top + at.height)
            return GetSysColor(COLOR_DESKTOP);  // the bars beside a fitted picture
          // Adding a half takes the centre of the screen pixel. The cast binds only to the first
          // half of this line; y is set the same way after the comma.
          x = static_cast<int>((sx - at.left + 0.5) * pic.w / at.width),
          y = static_cast<int>((sy - at.top + 0.5) * pic.h / at.height);
        } else if (style == 2) {
          // Stretching ignores proportions. On a screen 1024 wide, x = 512 in a picture 96 wide
          // gives 512.5 * 96 / 1024, which is pixel 48.
          x = static_cast<int>((sx + 0.5) * pic.w / sw),
          y = static_cast<int>((sy + 0.5) * pic.h / sh);
        } else if (style == 1) {
          // Tiles start at the screen's top left corner: with a width of 96, screen x = 100 shows
          // pixel 4 of the second tile.
          x = sx % pic.w, y = sy % pic.h;
        } else {
          // For a picture larger than the screen the offset is negative: at 1536 on 1024 it is
          // -256, so screen x = 0 shows pixel 256. A smaller one leaves points outside it, where
          // the desktop's colour shows.
          x = sx - (sw - pic.w) / 2, y = sy - (sh - pic.h) / 2;
          if (x < 0 || y < 0 || x >= pic.w || y >= pic.h) return GetSysColor(COLOR_DESKTOP);
        }
        return pic.At(std::clamp(x, 0, pic.w - 1), std::clamp(y, 0, pic.h - 1));
      };
      // The colour that must show at a point; false where an edge between
      // colours (of the picture, of a tile, of the picture and the desktop) lies
      // within a few pixels, where scaling may blend them.
      auto expected = [&](POINT p, COLORREF& c) {
        c = geometry(p.x, p.y);
        // The four diagonal neighbours stand for the surroundings. With the large picture tiled on
        // a 1024 x 768 screen, the centre lands on (512, 384), red, but (516, 388) is already in
        // the white block, so the point is skipped.
        for (int dx : {-4, 4})
          for (int dy : {-4, 4})
            if (geometry(p.x + dx, p.y + dy) != c) return false;
        return true;
      };
      // A grey desktop first: the placements before this one show the same
      // colours at most points, so the desktop must be seen to change.
      ASSERT_TRUE(ApplyWallpaper(grey_bmp, 1, Converted()));
      ASSERT_TRUE(testutil::WaitFor(
          [&] { return Close(testutil::ScreenPixel(sw / 2, sh / 2), kGrey); }, 50));
      extras::Options options;
      options.stretch = placement.stretch;
      options.formats = {.png = true, .webp = true};
      ASSERT_TRUE(ApplyWallpaper(path, style, Converted(), options));
      // Fill is written as "10" and fit as "6", but only for style 2. The unchosen style writes
      // "0" even though its options say fill.
      EXPECT_EQ(Style(), style != 2                            ? "0"
                         : placement.stretch == Stretch::kFill ? "10"
                         : placement.stretch == Stretch::kFit  ? "6"
                                                               : "2");
      auto all_shown = [&] {
        for (POINT p : points) {
          COLORREF want;
          if (expected(p, want) && !Close(testutil::ScreenPixel(p.x, p.y), want)) return false;
        }
        return true;
      };
      // The result is not used, because the loop below looks at the points again and names each
      // one that is wrong.
      testutil::WaitFor(all_shown, 50);
      int checked = 0;
      for (POINT p : points) {
        COLORREF want;
        if (!expected(p, want)) continue;
        ++checked;
        const COLORREF got = testutil::ScreenPixel(p.x, p.y);
        EXPECT_TRUE(Close(got, want))
            << p.x << "," << p.y << ": " << std::hex << got << " instead of " << want;
      }
      // Points near an edge are skipped, so at least three of the five must remain, or a round
      // could pass without having checked anything.
      EXPECT_GE(checked, 3);
      if (std::string shot = testutil::ArtifactPath("placement-" + what + ".bmp"); !shot.empty())
        testutil::SaveScreenshot(shot);
    }
  }
}

TEST_F(Applier, APictureWhoseMediumGoesMidConversionChangesNothing) {
  if (testutil::EmulatedFaults()) GTEST_SKIP() << "the emulator reports no page faults to Wine";
  FakeComponent fake(log);
  FakeComponent::Refuse(true);
  const std::string whole = RedJpeg("whole.jpg", 40, 30), photo = RedJpeg("photo.jpg", 900, 700);
  // A good conversion first gives the bitmap that the failed one must leave alone.
  ASSERT_TRUE(ApplyWallpaper(whole, 0, Converted()));
  const std::string before = testutil::ReadBytes(Converted());
  // The second half of the mapping is made unreadable once it exists, so the header can still be
  // read and the fault comes while the pixels are decoded. Protection covers whole pages, so a
  // file that fitted in one page would lose its header too; hence the larger photo.
  files::MappedFile::after_map = [](std::string_view bytes) {
    DWORD old = 0;
    VirtualProtect(const_cast<char*>(bytes.data()) + bytes.size() / 2,
                   bytes.size() - bytes.size() / 2, PAGE_NOACCESS, &old);
  };
  const bool applied = ApplyWallpaper(photo, 2, Converted());
  // Cleared before the checks, or the next file mapped by any test would lose its second half too.
  files::MappedFile::after_map = nullptr;
  EXPECT_FALSE(applied);
  EXPECT_EQ(testutil::ReadBytes(Converted()), before) << "the desktop keeps its picture";
}

TEST_F(Applier, HeifAndAvifAreConvertedNeverHandedToTheComponent) {
  // Windows shows them only with codecs a user may not have, and then takes
  // the path whether or not it can; the program's own decode is what shows.
  FakeComponent fake(log);
  extras::Options options;
  options.formats = {.png = true, .heic = true, .avif = true};
  // This variable shares its name with the namespace. That does no harm to fixtures::EncodePng
  // below, because a name before :: is looked up only among namespaces, types and templates.
  const std::string fixtures = VELD_HEIF_FIXTURES;
  for (const char* name : {"heic_rot90.heic", "avif8.avif"}) {
    SCOPED_TRACE(name);
    const std::string picture = dir / name;
    ASSERT_TRUE(CopyFileA((fixtures + "/" + name).c_str(), picture.c_str(), FALSE));
    // Removed so that a bitmap left by the picture before cannot pass for this one's.
    DeleteFileA(Converted().c_str());
    ASSERT_TRUE(ApplyWallpaper(picture, 0, Converted(), options));
    EXPECT_TRUE(Calls().empty()) << "the component is not handed the file";
    const std::string bmp = testutil::ReadBytes(Converted());
    picture::Size size;
    std::string error;
    ASSERT_TRUE(
        picture::CheckBmp(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), size, error));
    EXPECT_EQ(size, std::string(name) == "avif8.avif" ? (picture::Size{96, 64})
                                                      : (picture::Size{64, 96}));
  }
  const std::string png = dir / "a.png";
  testutil::WriteBytes(png, fixtures::EncodePng(fixtures::MakePixels(8, 8)));
  // The same options are used as for the two files above, so it is the kind of picture and not a
  // setting that decides who shows it.
  ASSERT_TRUE(ApplyWallpaper(png, 0, Converted(), options));
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"Create", "SetWallpaper|" + png + "|0", "ApplyChanges|15"}))
      << "a PNG still goes to the component";
}
