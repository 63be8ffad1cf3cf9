// The picture object: the decoder chosen by extension, sizes as the files state
// them, and a failed load that keeps the picture on show.
#include <gtest/gtest.h>

#include <cstring>

#include "picture_fixtures.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "process_util.h"
#include "test_util.h"

namespace {

std::string Icon(int w, int h) {
  // One mask bit per pixel, each row padded to a multiple of 32 bits: a width of 16 gives 4 bytes,
  // a width of 48 gives 8.
  const int mask_stride = ((w + 31) / 32) * 4;
  // Byte length of the image: the 40-byte header, the 32-bit pixels and the mask. For 16 x 16 that
  // is 40 + 1024 + 64 = 1128.
  const uint32_t image = 40 + static_cast<uint32_t>(w * h * 4 + mask_stride * h);
  std::string f;
  auto u8 = [&](int v) { f += static_cast<char>(v); };
  auto u16 = [&](int v) { u8(v & 0xFF), u8(v >> 8); };
  auto u32 = [&](uint32_t v) { u16(static_cast<int>(v & 0xFFFF)), u16(static_cast<int>(v >> 16)); };
  u16(0), u16(1), u16(1);  // icon directory, one image
  // The last number is where the image starts: 6 bytes of directory plus this 16-byte entry make
  // 22. Width and height go out as single bytes, so w and h have to stay below 256.
  u8(w), u8(h), u8(0), u8(0), u16(1), u16(32), u32(image), u32(22);
  // An icon's bitmap header counts the colour rows and the mask rows together, so a height of 16
  // is written as 32.
  u32(40), u32(static_cast<uint32_t>(w)), u32(static_cast<uint32_t>(h * 2)), u16(1), u16(32);
  f.append(24, '\0');                               // rest of the bitmap header
  for (int i = 0; i < w * h; ++i) u32(0xFF00FF00);  // opaque green
  // A zero mask bit leaves its pixel opaque.
  f.append(static_cast<size_t>(mask_stride * h), '\0');
  return f;
}

// Draws an enhanced metafile straight to disk and returns its path, so that a call can stand in a
// table of cases. The frame is in hundredths of a millimetre: 2540 is one inch, which the tests
// expect to read as 96 pixels.
std::string Emf(const std::string& path, int w_hundredths_mm, int h_hundredths_mm) {
  RECT frame{0, 0, w_hundredths_mm, h_hundredths_mm};
  HDC dc = CreateEnhMetaFileW(nullptr, WidePath(path).c_str(), &frame, nullptr);
  Rectangle(dc, 0, 0, 50, 50);
  // Closing finishes the file. Deleting the handle then frees the metafile in memory and leaves
  // the file on disk.
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  return path;
}

// A Windows metafile with the placeable header: a box of w x h units at `inch`
// units per inch.
std::string PlaceableWmf(int w, int h, int inch) {
  HDC dc = CreateMetaFileW(nullptr);
  Rectangle(dc, 0, 0, w, h);
  HMETAFILE mf = CloseMetaFile(dc);
  // Without a buffer the call returns the size needed; the second call fetches the bytes.
  UINT n = GetMetaFileBitsEx(mf, 0, nullptr);
  std::string body(n, '\0');
  GetMetaFileBitsEx(mf, n, body.data());
  DeleteMetaFile(mf);
  uint16_t head[11] = {0xCDD7,
                       0x9AC6,
                       0,
                       0,
                       0,
                       static_cast<uint16_t>(w),
                       static_cast<uint16_t>(h),
                       static_cast<uint16_t>(inch),
                       0,
                       0,
                       0};
  // The eleventh word is a checksum, the XOR of the ten before it, so it has to come after the box
  // and the units are filled in.
  for (int i = 0; i < 10; ++i) head[10] ^= head[i];
  return std::string(reinterpret_cast<const char*>(head), 22) + body;
}

// Each test gets its own folder and its own Picture. The helpers write a file and return its full
// path, so a table of cases can create its inputs while it is being initialised.
class PictureLoad : public ::testing::Test {
 protected:
  testutil::TempDir dir;
  Picture pic;

  std::string Write(const std::string& name, const std::string& bytes) {
    std::string p = dir / name;
    testutil::WriteBytes(p, bytes);
    return p;
  }
  std::string Jpeg(const std::string& name, int w, int h) {
    return Write(name, fixtures::EncodeJpeg(fixtures::MakePixels(w, h)));
  }
  std::string Bmp(const std::string& name, int w, int h) {
    std::string p = dir / name;
    testutil::WriteSolidBmp(p, w, h, 255, 0, 0);
    return p;
  }
};

}  // namespace

TEST_F(PictureLoad, EachFormatReportsItsOwnSize) {
  // Made before the table, because one of the rows writes a file into this folder.
  CreateDirectoryA((dir / "Фото.jpg").c_str(), nullptr);  // a dot in a folder name only
  struct Case {
    std::string path;
    int w, h;
  } cases[] = {
      {Bmp("red.bmp", 33, 17), 33, 17},
      {Bmp("UPPER.BMP", 5, 6), 5, 6},
      {Write("app.ico", Icon(16, 16)), 16, 16},
      {Write("big.Ico", Icon(48, 48)), 48, 48},
      {Write("box.wmf", PlaceableWmf(192, 96, 96)), 192, 96},
      {Emf(dir / "frame.EMF", 2540, 1270), 96, 48},
      {Jpeg("sea.jpg", 1024, 768), 1024, 768},
      {Jpeg("Фото.jpg\\снимок.JpEg", 40, 30), 40, 30},
      {Write("anim.Gif", fixtures::EncodeGif({.w = 9, .h = 7, .fw = 9, .fh = 7})), 9, 7},
  };
  // The same Picture takes every case in turn, so each load also has to replace a picture of
  // another size. The metafile sizes follow from their units: 192 units at 96 per inch are two
  // inches, or 192 pixels.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_NO_THROW(pic.LoadFromFile(c.path));
    EXPECT_FALSE(pic.Empty());
    EXPECT_EQ(pic.Width(), c.w);
    EXPECT_EQ(pic.Height(), c.h);
  }
}

TEST_F(PictureLoad, EachFormatLoadsFromAPathPastMaxPath) {
  const std::string long_name = testutil::LongPath(dir.path(), 300, "x");
  // Cut after the last backslash, which stays, so that a file name can be appended directly.
  const std::string folder = long_name.substr(0, long_name.rfind('\\') + 1);
  // The rows hold bytes rather than paths, as the loop writes them into the long folder. The
  // enhanced metafile is first drawn at a short path and read back.
  struct Case {
    std::string name, bytes;
    int w, h;
  } cases[] = {
      {"red.bmp", picture::EncodeBmp24(fixtures::MakePixels(33, 17)), 33, 17},
      {"app.ico", Icon(16, 16), 16, 16},
      {"box.wmf", PlaceableWmf(192, 96, 96), 192, 96},
      {"frame.emf", testutil::ReadBytes(Emf(dir / "frame.emf", 2540, 1270)), 96, 48},
      {"sea.jpg", fixtures::EncodeJpeg(fixtures::MakePixels(64, 48)), 64, 48},
      {"anim.gif", fixtures::EncodeGif({.w = 9, .h = 7, .fw = 9, .fh = 7}), 9, 7},
  };
  for (const Case& c : cases) {
    const std::string path = folder + c.name;
    SCOPED_TRACE(path.size());
    testutil::WriteBytes(path, c.bytes);
    ASSERT_NO_THROW(pic.LoadFromFile(path)) << c.name;
    EXPECT_EQ(pic.Width(), c.w) << c.name;
    EXPECT_EQ(pic.Height(), c.h) << c.name;
  }
}

TEST_F(PictureLoad, AFailedLoadKeepsThePictureOnShow) {
  std::string good = fixtures::EncodeJpeg(fixtures::MakePixels(64, 48));
  std::string gif = fixtures::EncodeGif({.w = 32, .h = 32, .fw = 32, .fh = 32});
  std::string bmp = picture::EncodeBmp24(fixtures::MakePixels(20, 20));
  std::string page = Write("page.html", "<html></html>");
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"html page", page},
      {"unknown extension, file missing", dir / "nothing.htm"},
      {"no extension, dot in a folder", dir / "pics.jpg\\sea"},
      {"missing jpeg", dir / "missing.jpg"},
      {"truncated jpeg", Write("cut.jpg", good.substr(0, good.size() / 2))},
      {"text named jpeg", Write("text.jpeg", "hello")},
      {"truncated gif", Write("cut.gif", gif.substr(0, gif.size() - 10))},
      {"bitmap named gif", Write("bmp.gif", bmp)},
      {"truncated bitmap", Write("cut.bmp", bmp.substr(0, 60))},
      {"empty bitmap", Write("empty.bmp", "")},
      {"corrupt icon", Write("bad.ico", "\0\0\1\0\1\0garbage")},
      {"wmf without its header", Write("plain.wmf", "\1\0\11\0\0\3")},
      {"corrupt emf", Write("bad.emf", "not a metafile at all")},
  };
  // The size 7 x 3 is shared by none of the inputs below, so a failed load that replaced even the
  // dimensions would show.
  pic.LoadFromFile(Bmp("shown.bmp", 7, 3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_ANY_THROW(pic.LoadFromFile(c.path));
    EXPECT_EQ(pic.Width(), 7);
    EXPECT_EQ(pic.Height(), 3);
  }
}

TEST_F(PictureLoad, ALargeJpegIsDecodedOnlyAsLargeAsItWillBeDrawn) {
  std::string path = Jpeg("big.jpg", 2400, 1600);
  picture::Size asked;
  // The callback is handed the full size and answers with the size the picture will be drawn at.
  // 267 x 178 keeps the 3:2 shape of 2400 x 1600.
  pic.LoadFromFile(path, [&](picture::Size full) {
    asked = full;
    return picture::Size{267, 178};
  });
  EXPECT_EQ(asked, (picture::Size{2400, 1600}));
  EXPECT_EQ(pic.Width(), 2400) << "the status line still gets the full size";
  EXPECT_EQ(pic.Height(), 1600);
}

namespace {
// What a pulled USB stick or a dropped share does to a mapped file: its pages
// from the middle on can no longer be read.
void LoseSecondHalf(std::string_view bytes) {
  DWORD old = 0;
  // Protection changes by whole pages, so the page that holds the middle byte is lost too. The
  // cast is needed for the call's signature; no byte is written.
  VirtualProtect(const_cast<char*>(bytes.data()) + bytes.size() / 2,
                 bytes.size() - bytes.size() / 2, PAGE_NOACCESS, &old);
}
// Sets the hook that runs after a file is mapped, and clears it on leaving the scope, also when an
// ASSERT returns early. The hook is static, so left in place it would break the files mapped by
// later tests.
struct MediumGoes {
  MediumGoes() { files::MappedFile::after_map = LoseSecondHalf; }
  ~MediumGoes() { files::MappedFile::after_map = nullptr; }
};
}  // namespace

TEST_F(PictureLoad, APictureWhoseMediumGoesMidReadIsUnreadableNotACrash) {
  if (testutil::EmulatedFaults()) GTEST_SKIP() << "the emulator reports no page faults to Wine";
  // Noise, so that every format's file runs to many pages.
  picture::Pixels pixels = fixtures::MakePixels(640, 480);
  uint32_t seed = 12345;
  // A fixed seed gives the same noise on every run. The top byte is taken because the low bits of
  // such a generator repeat after short periods.
  for (uint8_t& b : pixels.data)
    b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  pic.formats = {.png = true, .webp = true};
  const std::string cases[] = {
      Write("photo.jpg", fixtures::EncodeJpeg(pixels, 95)),
      Write("photo.png", fixtures::EncodePng(pixels)),
      Write("photo.webp", fixtures::EncodeWebp(pixels, true)),
  };
  // Loaded before the hook is set, so that this picture is read whole.
  pic.LoadFromFile(Bmp("shown.bmp", 7, 3));
  const MediumGoes gone;
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    {
      // The mapping by itself first: a lost page raises no fault in the reader but gives zeros,
      // and Failed() turns true once such a page has been touched. The order of the checks
      // matters, since reading the last byte is what sets it.
      const files::MappedFile file(path);
      // Above 8192 bytes the middle lies at 4096 or later, so the first page stays readable and
      // the loss comes partway through.
      ASSERT_GT(file.Bytes().size(), 8192u) << "more than the page that stays";
      EXPECT_FALSE(file.Failed());
      EXPECT_EQ(file.Bytes().back(), '\0') << "the lost pages read as zeros";
      EXPECT_TRUE(file.Failed());
    }
    // The zeros must not pass for picture data: the load has to end in an exception.
    EXPECT_ANY_THROW(pic.LoadFromFile(path));
    EXPECT_EQ(pic.Width(), 7) << "the picture on show stays";
  }
}
