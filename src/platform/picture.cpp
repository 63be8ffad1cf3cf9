/*
 * Loads a picture file with the loader its format calls for, and draws it stretched into a
 * rectangle. Each loader returns a new Content that holds the size and one drawable form: decoded
 * pixels, a bitmap, an icon or an enhanced metafile. Draw and the size queries then go by the form
 * they find, not by the file's format. Pictures with transparent parts also carry a coverage map,
 * from which Blended makes a bitmap with alpha.
 */
#include "platform/picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/picture_file.h"
#include "platform/scoped.h"
#include "core/picture/reduce.h"
#include "core/text.h"

using picture::Format;

// A loader fills one of pixels, bitmap, icon and metafile; coverage comes only beside pixels. BMP
// files have their content in pixels when PictureFile decodes them, else in bitmap. The size is
// kept apart from the dimensions of pixels, which may differ from it.
struct Picture::Content {
  picture::Size size;
  picture::Pixels pixels;    // JPEG, GIF, PNG, WebP, HEIF and AVIF
  picture::Pixels coverage;  // where the picture has transparent parts
  ScopedBitmap bitmap;
  ScopedIcon icon;
  ScopedMetafile metafile;
};

namespace {

// The system's own loaders take no \\?\ path: past MAX_PATH they get the
// file's short form where it has one.
std::wstring LoaderPath(const std::string& path) {
  const std::string fits = files::MaxPathForm(path);
  return fits.empty() ? files::SystemForm(path) : WidePath(fits);
}

// The medium went while the picture was read (a USB stick pulled, a share gone).
constexpr char kUnreadable[] = "The file could not be read to its end";

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw PictureError(what + " (" + path + ")");
}

// Tries PictureFile first and the system's loader second. A failure that comes with an error text
// is final; one without a text hands the file on to the system.
std::unique_ptr<Picture::Content> LoadBitmap(const std::string& path,
                                             const picture::CoverFor& cover_for) {
  auto c = std::make_unique<Picture::Content>();
  picture::Decoded decoded;
  std::string error;
  if (PictureFile(path, {}).Decode(cover_for, nullptr, false, {}, false, decoded, error)) {
    c->size = decoded.size;
    c->pixels = std::move(decoded.pixels);
    return c;
  }
  if (!error.empty()) Fail(error, path);
  // Run-length and other kinds: the system's loader.
  c->bitmap.Reset(static_cast<HBITMAP>(LoadImageW(nullptr, LoaderPath(path).c_str(), IMAGE_BITMAP,
                                                  0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
  BITMAP bm{};
  if (!c->bitmap || !GetObjectW(c->bitmap.Get(), sizeof bm, &bm)) Fail("Invalid bitmap", path);
  c->size = {bm.bmWidth, bm.bmHeight};
  return c;
}

std::unique_ptr<Picture::Content> LoadIcon(const std::string& path) {
  auto c = std::make_unique<Picture::Content>();
  // Zero sizes without LR_DEFAULTSIZE: the file's first image at its own size.
  c->icon.Reset(static_cast<HICON>(
      LoadImageW(nullptr, LoaderPath(path).c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE)));
  ICONINFO info{};
  if (!c->icon || !GetIconInfo(c->icon.Get(), &info)) Fail("Invalid icon", path);
  BITMAP bm{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
  // An icon without a colour bitmap has its two masks stacked in hbmMask, so that bitmap is twice
  // the icon's height: 32 x 64 stands for a 32 x 32 icon.
  c->size = {bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
  // The icon's bitmaps are copies the caller owns.
  ScopedBitmap colour(info.hbmColor), mask(info.hbmMask);
  return c;
}

int ScreenDpi() {
  WindowDC screen(nullptr);
  int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSX);
  return dpi > 0 ? dpi : 96;
}

std::unique_ptr<Picture::Content> LoadEnhMetafile(const std::string& path) {
  auto c = std::make_unique<Picture::Content>();
  c->metafile.Reset(GetEnhMetaFileW(LoaderPath(path).c_str()));
  ENHMETAHEADER h{};
  if (!c->metafile || !GetEnhMetaFileHeader(c->metafile.Get(), sizeof h, &h))
    Fail("Invalid metafile", path);
  // The frame is in hundredths of a millimetre.
  int dpi = ScreenDpi();
  // 2540 hundredths of a millimetre are one inch: a frame 5080 wide at 96 dpi gives 5080 * 96 /
  // 2540 = 192 pixels.
  c->size = {MulDiv(h.rclFrame.right - h.rclFrame.left, dpi, 2540),
             MulDiv(h.rclFrame.bottom - h.rclFrame.top, dpi, 2540)};
  return c;
}

// A Windows metafile with the placeable header that gives its size.
std::unique_ptr<Picture::Content> LoadWinMetafile(const std::string& path) {
  std::string data = files::ReadAll(path);
  constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
  constexpr size_t kHeader = 22;
  uint32_t key = 0;
  // A file no longer than the header leaves the key at 0 and is refused below, so the fixed
  // offsets read after that check lie within the data.
  if (data.size() > kHeader) std::memcpy(&key, data.data(), 4);
  if (key != kPlaceableKey) Fail("Invalid metafile", path);
  int16_t box[4];
  uint16_t inch;
  std::memcpy(box, data.data() + 6, 8);
  std::memcpy(&inch, data.data() + 14, 2);
  // The box is left, top, right, bottom, in units of which `inch` make one inch. A zero `inch`
  // would be a divisor of zero in MulDiv, and an empty or reversed box would give no usable size.
  if (inch == 0 || box[2] <= box[0] || box[3] <= box[1]) Fail("Invalid metafile", path);
  auto c = std::make_unique<Picture::Content>();
  int dpi = ScreenDpi();
  c->size = {MulDiv(box[2] - box[0], dpi, inch), MulDiv(box[3] - box[1], dpi, inch)};
  // The same box in hundredths of a millimetre, as MM_ANISOTROPIC expects: 2880 units at 1440 to
  // the inch are 5080 here, and 192 pixels above at 96 dpi.
  METAFILEPICT mfp{MM_ANISOTROPIC, MulDiv(box[2] - box[0], 2540, inch),
                   MulDiv(box[3] - box[1], 2540, inch), nullptr};
  // The system takes the metafile without its placeable header, hence the offset. The result is an
  // enhanced metafile, so Draw plays both kinds in the same way.
  c->metafile.Reset(SetWinMetaFileBits(static_cast<UINT>(data.size() - kHeader),
                                       reinterpret_cast<const BYTE*>(data.data() + kHeader),
                                       nullptr, &mfp));
  if (!c->metafile) Fail("Invalid metafile", path);
  return c;
}

std::unique_ptr<Picture::Content> LoadDecoded(const std::string& path,
                                              picture::ExtraFormats formats,
                                              const picture::CoverFor& cover_for, bool upright) {
  auto c = std::make_unique<Picture::Content>();
  picture::Decoded decoded;
  std::string error;
  bool unreadable = false;
  // A read failure takes precedence over the decoder's own error, which might otherwise blame the
  // file's contents.
  if (!PictureFile(path, formats)
           .Decode(cover_for, nullptr, true, {}, upright, decoded, error, &unreadable))
    Fail(unreadable ? kUnreadable : error, path);
  c->size = decoded.size;
  c->pixels = std::move(decoded.pixels);
  c->coverage = std::move(decoded.coverage);
  return c;
}

}  // namespace

// Defined here, where Content is a complete type, as the unique_ptr needs in order to delete it.
Picture::Picture() = default;
Picture::~Picture() = default;

// `formats` and `upright` are not parameters: they have to be set before the call, and a change
// afterwards takes effect at the next load.
void Picture::LoadFromFile(const std::string& path, const picture::CoverFor& cover_for) {
  std::unique_ptr<Content> next;
  const Format format = picture::FormatOf(path, formats);
  switch (format) {
    case Format::kBmp:
      next = LoadBitmap(path, cover_for);
      break;
    case Format::kIco:
      next = LoadIcon(path);
      break;
    case Format::kWmf:
      next = LoadWinMetafile(path);
      break;
    case Format::kEmf:
      next = LoadEnhMetafile(path);
      break;
    case Format::kJpeg:
    case Format::kGif:
    case Format::kPng:
    case Format::kWebp:
    case Format::kHeic:
    case Format::kAvif:
      next = LoadDecoded(path, formats, cover_for, upright);
      break;
    case Format::kUnknown:
      throw PictureError("Unknown picture file extension (" +
                         std::string(text::ExtractFileExt(path)) + ")");
  }
  // The former picture is released only now. A failure above leaves by an exception, so the old
  // content stays in place and can still be drawn.
  content_ = std::move(next);
}

void Picture::Clear() {
  content_.reset();
}

bool Picture::Empty() const {
  return !content_;
}
int Picture::Width() const {
  return content_ ? content_->size.width : 0;
}
int Picture::Height() const {
  return content_ ? content_->size.height : 0;
}
// The dimensions of the pixels in memory, where Width and Height give the picture's own. If a 6000
// x 4000 picture were held as 1500 x 1000 pixels, this would give 1500 x 1000. Forms without
// pixels give the same size as Width and Height.
picture::Size Picture::Held() const {
  if (!content_) return {};
  if (!content_->pixels.data.empty()) return {content_->pixels.width, content_->pixels.height};
  return content_->size;
}

bool Picture::SeeThrough() const {
  return content_ && !content_->coverage.data.empty();
}

// The caller owns the returned bitmap and has to delete it. Null means an opaque or empty picture,
// a size that is not positive, or a failed resize or allocation.
HBITMAP Picture::Blended(int w, int h) const {
  if (!SeeThrough() || w <= 0 || h <= 0) return nullptr;
  const picture::Pixels colour = picture::Resize(content_->pixels, {w, h});
  const picture::Pixels cover = picture::Resize(content_->coverage, {w, h});
  if (colour.data.empty() || cover.data.empty()) return nullptr;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // rows top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  auto* out = static_cast<uint8_t*>(bits);
  // Rows of 32-bit pixels need no padding, so `out` runs on from one row to the next; the sources
  // are fetched by row.
  for (int y = 0; y < h; ++y) {
    const uint8_t* c = colour.Row(y);
    const uint8_t* a = cover.Row(y);
    for (int x = 0; x < w; ++x, out += 4) {
      // The pixels show white where the picture does not cover: taking that
      // white away leaves the premultiplied colour.
      const int alpha = a[x * 3];
      // A channel of 200 at alpha 128 holds 127 of white, which leaves 73. The clamp keeps
      // rounding in the two separate resizes from giving a negative value or one above alpha,
      // which premultiplied colour does not allow.
      for (int k = 0; k < 3; ++k)
        out[k] = static_cast<uint8_t>(std::clamp(c[x * 3 + k] - (255 - alpha), 0, alpha));
      out[3] = static_cast<uint8_t>(alpha);
    }
  }
  return bitmap;
}

void Picture::Draw(HDC dc, const RECT& r) const {
  if (!content_) return;
  const Content& c = *content_;
  int w = r.right - r.left, h = r.bottom - r.top;
  // DrawIconEx would take a zero width or height as the icon's own size, so an empty rectangle has
  // to end here.
  if (w <= 0 || h <= 0) return;
  int old_mode = SetStretchBltMode(dc, HALFTONE);
  POINT old_origin;
  SetBrushOrgEx(dc, 0, 0, &old_origin);  // HALFTONE wants it set after the mode
  // Coverage plays no part here: transparent parts come out white, and a caller that wants what
  // lies behind them uses Blended.
  if (!c.pixels.data.empty()) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = c.pixels.width;
    bi.bmiHeader.biHeight = -c.pixels.height;  // rows top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    // GDI reads 24-bit rows as padded to four bytes: a width of 5 takes 16 bytes, not 15, and the
    // pixel data has to be laid out so.
    StretchDIBits(dc, r.left, r.top, w, h, 0, 0, c.pixels.width, c.pixels.height,
                  c.pixels.data.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
  } else if (c.bitmap) {
    MemoryDC mem = CompatibleDC(dc);
    SelectedObject selected(mem.Get(), c.bitmap.Get());
    StretchBlt(dc, r.left, r.top, w, h, mem.Get(), 0, 0, c.size.width, c.size.height, SRCCOPY);
  } else if (c.icon) {
    DrawIconEx(dc, r.left, r.top, c.icon.Get(), w, h, 0, nullptr, DI_NORMAL);
  } else if (c.metafile) {
    PlayEnhMetaFile(dc, c.metafile.Get(), &r);
  }
  // The DC belongs to the caller, so the brush origin and the stretch mode go back to what they
  // were, whichever form was drawn.
  SetBrushOrgEx(dc, old_origin.x, old_origin.y, nullptr);
  SetStretchBltMode(dc, old_mode);
}
