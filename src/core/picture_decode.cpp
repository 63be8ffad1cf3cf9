#include "core/picture_decode.h"

#include "core/orientation.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/text.h"

extern "C" {
#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <webp/decode.h>
}

namespace picture {

Format FormatOf(std::string_view path, ExtraFormats extra) {
  std::string ext(text::ExtractFileExt(path));
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (ext == ".bmp") return Format::kBmp;
  if (ext == ".ico") return Format::kIco;
  if (ext == ".wmf") return Format::kWmf;
  if (ext == ".emf") return Format::kEmf;
  if (ext == ".jpg" || ext == ".jpeg") return Format::kJpeg;
  if (ext == ".gif") return Format::kGif;
  if (ext == ".png" && extra.png) return Format::kPng;
  if (ext == ".webp" && extra.webp) return Format::kWebp;
  return Format::kUnknown;
}

bool Pixels::Allocate(int w, int h) {
  if (w <= 0 || h <= 0 || int64_t{w} * h > kMaxPixels) return false;
  width = w;
  height = h;
  stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  data.assign(stride * static_cast<size_t>(h), 0);
  return true;
}

int JpegScaleFor(Size picture, Size cover) {
  if (cover.width <= 0 || cover.height <= 0) return 8;
  // libjpeg's scaled size is the rounded-up n/8 of the full one.
  auto scaled = [](int full, int n) { return static_cast<int>((int64_t{full} * n + 7) / 8); };
  for (int n = 1; n < 8; ++n)
    if (scaled(picture.width, n) >= cover.width && scaled(picture.height, n) >= cover.height)
      return n;
  return 8;
}

Size ReducedSize(Size full, const CoverFor& cover_for) {
  if (!cover_for) return full;
  const Size cover = cover_for(full);
  if (cover.width <= 0 || cover.height <= 0) return full;
  if (cover.width >= full.width && cover.height >= full.height) return full;
  return {std::min(cover.width, full.width), std::min(cover.height, full.height)};
}

namespace {
constexpr char kOutOfMemory[] = "Out of memory";

Rect WholeOf(Size full) {
  return {0, 0, full.width, full.height};
}
}  // namespace

Rect CropOf(Size full, const CropFor& crop_for) {
  const Rect whole = WholeOf(full);
  if (!crop_for) return whole;
  const Rect r = crop_for(full);
  const int left = std::clamp(r.left, 0, full.width), top = std::clamp(r.top, 0, full.height);
  const int right = std::clamp(int64_t{r.left} + std::max(r.width, 0), int64_t{left},
                               int64_t{full.width}),
            bottom = std::clamp(int64_t{r.top} + std::max(r.height, 0), int64_t{top},
                                int64_t{full.height});
  if (right == left || bottom == top) return whole;
  return {left, top, right - left, bottom - top};
}

bool Reducer::Start(Size source, Size target, bool in_order) {
  if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0 ||
      target.width > source.width || target.height > source.height ||
      int64_t{target.width} * target.height > kMaxPixels / 8 ||
      !out_.Allocate(target.width, target.height))
    return false;
  source_ = source;
  target_ = target;
  in_order_ = in_order;
  row_ = -1;
  column_.resize(static_cast<size_t>(source.width));
  per_column_.assign(static_cast<size_t>(target.width), 0);
  per_row_.assign(static_cast<size_t>(target.height), 0);
  for (int x = 0; x < source.width; ++x) {
    column_[static_cast<size_t>(x)] = static_cast<int>(int64_t{x} * target.width / source.width);
    ++per_column_[static_cast<size_t>(column_[static_cast<size_t>(x)])];
  }
  for (int y = 0; y < source.height; ++y)
    ++per_row_[static_cast<size_t>(int64_t{y} * target.height / source.height)];
  sums_.assign(static_cast<size_t>(target.width) * (in_order ? 1 : target.height) * 3, 0);
  return true;
}

void Reducer::AddSpan(int y, int x0, int step, const uint8_t* bgr, int count) {
  if (y < 0 || y >= source_.height || x0 < 0 || step < 1) return;
  const int ty = static_cast<int>(int64_t{y} * target_.height / source_.height);
  uint64_t* row = sums_.data();
  if (!in_order_) {
    row += static_cast<size_t>(ty) * target_.width * 3;
  } else if (ty != row_) {
    if (row_ >= 0) FinishRow(row_, sums_.data());
    std::fill(sums_.begin(), sums_.end(), 0);
    row_ = ty;
  }
  for (int i = 0, x = x0; i < count && x < source_.width; ++i, x += step, bgr += 3) {
    uint64_t* p = row + static_cast<size_t>(column_[static_cast<size_t>(x)]) * 3;
    p[0] += bgr[0];
    p[1] += bgr[1];
    p[2] += bgr[2];
  }
}

void Reducer::FinishRow(int y, const uint64_t* sum) {
  uint8_t* row = out_.Row(y);
  for (int x = 0; x < target_.width; ++x) {
    const uint64_t n =
        uint64_t{per_row_[static_cast<size_t>(y)]} * per_column_[static_cast<size_t>(x)];
    for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<uint8_t>((sum[x * 3 + c] + n / 2) / n);
  }
}

Pixels Reducer::Finish() {
  if (in_order_) {
    if (row_ >= 0) FinishRow(row_, sums_.data());
  } else {
    for (int y = 0; y < target_.height; ++y)
      FinishRow(y, sums_.data() + static_cast<size_t>(y) * target_.width * 3);
  }
  sums_ = {};
  return std::move(out_);
}

namespace {
// The part `shown` of `from` stretched to `full` (no smaller than `from`), by
// the pixels' centres: a target pixel t lies at (t + 0.5) * source / full - 0.5
// in the source, in 1/256ths, between its two nearest pixels.
Pixels Stretched(const Pixels& from, Size full, Rect shown) {
  Pixels out;
  if (!out.Allocate(shown.width, shown.height)) return {};
  auto map = [](int t, int tn, int sn) {
    int64_t v = ((2 * int64_t{t} + 1) * sn * 256) / (2 * int64_t{tn}) - 128;
    return std::clamp<int64_t>(v, 0, (int64_t{sn} - 1) * 256);
  };
  for (int y = 0; y < shown.height; ++y) {
    const int64_t fy = map(shown.top + y, full.height, from.height);
    const int y0 = static_cast<int>(fy >> 8), y1 = std::min(y0 + 1, from.height - 1);
    const int wy = static_cast<int>(fy & 255);
    const uint8_t *r0 = from.Row(y0), *r1 = from.Row(y1);
    uint8_t* o = out.Row(y);
    for (int x = 0; x < shown.width; ++x) {
      const int64_t fx = map(shown.left + x, full.width, from.width);
      const int x0 = static_cast<int>(fx >> 8), x1 = std::min(x0 + 1, from.width - 1);
      const int wx = static_cast<int>(fx & 255);
      for (int c = 0; c < 3; ++c) {
        const int top = r0[x0 * 3 + c] * (256 - wx) + r0[x1 * 3 + c] * wx;
        const int bottom = r1[x0 * 3 + c] * (256 - wx) + r1[x1 * 3 + c] * wx;
        o[x * 3 + c] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
      }
    }
  }
  return out;
}
}  // namespace

Pixels Resize(const Pixels& src, Size target) {
  // Shrink first where the target is smaller, so no pixel of the source is
  // skipped, then stretch what is left.
  const Size mid{std::min(src.width, target.width), std::min(src.height, target.height)};
  Pixels shrunk;
  const Pixels* from = &src;
  if (mid.width < src.width || mid.height < src.height) {
    Reducer r;
    if (!r.Start({src.width, src.height}, mid, true)) return {};
    for (int y = 0; y < src.height; ++y) r.AddRow(y, src.Row(y));
    shrunk = r.Finish();
    from = &shrunk;
  }
  if (mid == target) return from == &src ? src : shrunk;
  return Stretched(*from, target, WholeOf(target));
}

Rect CornerPart(Size full, Size most) {
  return {0, 0, std::min(full.width, most.width), std::min(full.height, most.height)};
}

Rect MiddlePart(Size full, Size most) {
  Rect r = CornerPart(full, most);
  r.left = (full.width - r.width) / 2;
  r.top = (full.height - r.height) / 2;
  return r;
}

namespace {
// a * b / c rounded to the nearest, without overflow for picture sizes.
int MulDivRound(int a, int b, int c) {
  return static_cast<int>((int64_t{a} * b * 2 + c) / (int64_t{c} * 2));
}

// Scaled to match the screen in one direction: in height when `by_height`.
Scaled ScaledTo(Size picture, Size screen, bool by_height) {
  Scaled s;
  if (picture.width <= 0 || picture.height <= 0 || screen.width <= 0 || screen.height <= 0)
    return s;
  if (by_height) {
    s.height = screen.height;
    s.width = std::max(1, MulDivRound(picture.width, screen.height, picture.height));
  } else {
    s.width = screen.width;
    s.height = std::max(1, MulDivRound(picture.height, screen.width, picture.width));
  }
  s.left = (screen.width - s.width) / 2;
  s.top = (screen.height - s.height) / 2;
  // The centring offset truncates towards zero: a picture larger by an odd
  // margin loses its extra column or row on the right or at the bottom.
  return s;
}

// Whether the picture is wider than the screen in proportion.
bool Wider(Size picture, Size screen) {
  return int64_t{picture.width} * screen.height > int64_t{picture.height} * screen.width;
}
}  // namespace

Scaled FillScreen(Size picture, Size screen) {
  return ScaledTo(picture, screen, Wider(picture, screen));
}

Scaled FitScreen(Size picture, Size screen) {
  return ScaledTo(picture, screen, !Wider(picture, screen));
}

Pixels Compose(const Pixels& pixels, Size screen, const Scaled& at, const uint8_t* background) {
  Pixels out;
  if (at.width <= 0 || at.height <= 0 || pixels.width <= 0 || pixels.height <= 0 ||
      !out.Allocate(screen.width, screen.height))
    return {};
  // The part of the scaled picture on the screen, and the source pixels it comes from.
  const int x0 = std::max(0, at.left), y0 = std::max(0, at.top);
  const int x1 = std::min(screen.width, at.left + at.width);
  const int y1 = std::min(screen.height, at.top + at.height);
  for (int y = 0; y < screen.height; ++y) {
    uint8_t* row = out.Row(y);
    for (int x = 0; x < screen.width; ++x) std::copy_n(background, 3, row + x * 3);
  }
  if (x0 >= x1 || y0 >= y1) return out;
  const Rect on_screen{x0 - at.left, y0 - at.top, x1 - x0, y1 - y0};
  Pixels shown;
  if (at.width >= pixels.width && at.height >= pixels.height) {
    // Enlarged: each screen pixel from its own point of the source, so a part
    // cut from a small picture lies where the whole would.
    shown = Stretched(pixels, {at.width, at.height}, on_screen);
  } else {
    // Reduced: the source pixels under the screen, averaged down (a part cut
    // to whole source pixels is off by less than a screen pixel). Where all of
    // it shows (stretched, fit) it is scaled as it is, not copied.
    const int sx = static_cast<int>(int64_t{on_screen.left} * pixels.width / at.width);
    const int sy = static_cast<int>(int64_t{on_screen.top} * pixels.height / at.height);
    const int sw =
        std::max(1, static_cast<int>(int64_t{on_screen.width} * pixels.width / at.width));
    const int sh =
        std::max(1, static_cast<int>(int64_t{on_screen.height} * pixels.height / at.height));
    Pixels part;
    const Size kept{std::min(sw, pixels.width - sx), std::min(sh, pixels.height - sy)};
    const bool whole = kept == Size{pixels.width, pixels.height};
    if (!whole && !part.Allocate(kept.width, kept.height)) return {};
    for (int y = 0; !whole && y < part.height; ++y)
      std::copy_n(pixels.Row(sy + y) + sx * 3, part.width * 3, part.Row(y));
    shown = Resize(whole ? pixels : part, {on_screen.width, on_screen.height});
  }
  if (shown.data.empty()) return {};
  for (int y = 0; y < shown.height; ++y)
    std::copy_n(shown.Row(y), shown.width * 3, out.Row(y0 + y) + x0 * 3);
  return out;
}

namespace {

// Where the decoded rows of a picture of `full` go: into the picture itself, or,
// when the cover asks for less, through a reducer, so that the whole picture is
// never held; or, for a part of it, only that part's pixels. Rows come one at a
// time, in any order.
class RowSink {
 public:
  // False when the result cannot be held.
  // `in_order`: rows come top to bottom or bottom to top, whole.
  bool Start(Size full, const CoverFor& cover_for, const CropFor& crop_for = nullptr,
             bool in_order = false) {
    crop_ = CropOf(full, crop_for);
    cropping_ = crop_ != WholeOf(full);
    const Size target = cropping_ ? full : ReducedSize(full, cover_for);
    reduce_ = target != full;
    if (reduce_ || cropping_) scratch_.resize(static_cast<size_t>(full.width) * 3);
    if (cropping_) return pixels_.Allocate(crop_.width, crop_.height);
    if (!reduce_) return pixels_.Allocate(full.width, full.height);
    return reducer_.Start(full, target, in_order);
  }
  // Where source row y is to be written: full.width pixels, blue, green, red.
  uint8_t* Row(int y) { return reduce_ || cropping_ ? scratch_.data() : pixels_.Row(y); }
  // Row y has been written.
  void Done(int y) {
    if (reduce_) reducer_.AddRow(y, scratch_.data());
    if (cropping_ && Wanted(y))
      std::memcpy(pixels_.Row(y - crop_.top), scratch_.data() + static_cast<size_t>(crop_.left) * 3,
                  static_cast<size_t>(crop_.width) * 3);
  }
  // `count` pixels of row y at columns x0, x0 + step, ...
  void Span(int y, int x0, int step, const uint8_t* bgr, int count) {
    if (reduce_) return reducer_.AddSpan(y, x0, step, bgr, count);
    if (!Wanted(y)) return;
    uint8_t* row = pixels_.Row(y - crop_.top);
    for (int i = 0, x = x0; i < count && x < crop_.left + crop_.width; ++i, x += step, bgr += 3)
      if (x >= crop_.left) std::memcpy(row + static_cast<size_t>(x - crop_.left) * 3, bgr, 3);
  }
  // The last source row anything is wanted from: a decoder may stop after it.
  int LastRow() const { return crop_.top + crop_.height - 1; }
  Pixels Finish() { return reduce_ ? reducer_.Finish() : std::move(pixels_); }

 private:
  bool Wanted(int y) const { return y >= crop_.top && y < crop_.top + crop_.height; }
  bool reduce_ = false, cropping_ = false;
  Rect crop_;
  Pixels pixels_;
  Reducer reducer_;
  std::vector<uint8_t> scratch_;
};

// libjpeg reports fatal errors by calling error_exit, which must not return:
// it jumps back to the decoder's setjmp. Everything the decoder touches after
// setjmp lives in this caller-owned block, never in that frame's locals.
struct JpegJob {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  bool truncated = false;
  const uint8_t* data;
  size_t size;
  const CoverFor* cover_for;
  const CropFor* crop_for;
  int orientation = 1;  // the turn the picture shows with
  Decoded result;
  std::vector<uint8_t> cmyk_row, crop_row;
};

void JpegFail(j_common_ptr c) {
  auto* job = reinterpret_cast<JpegJob*>(c->client_data);
  c->err->format_message(c, job->message);
  std::longjmp(job->jump, 1);
}

// Warnings are not printed; a file that ends early counts as broken, because
// libjpeg would otherwise hand back a picture padded with grey.
void JpegWarn(j_common_ptr c, int level) {
  auto* job = reinterpret_cast<JpegJob*>(c->client_data);
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) job->truncated = true;
}

void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    bgr[0] = static_cast<uint8_t>(y * k / 255);
    bgr[1] = static_cast<uint8_t>(m * k / 255);
    bgr[2] = static_cast<uint8_t>(c * k / 255);
  }
}

void RunJpeg(JpegJob* job) {
  jpeg_decompress_struct* cinfo = &job->cinfo;
  jpeg_create_decompress(cinfo);
  cinfo->client_data = job;
  jpeg_mem_src(cinfo, job->data, static_cast<unsigned long>(job->size));
  jpeg_read_header(cinfo, TRUE);
  const Size full{static_cast<int>(cinfo->image_width), static_cast<int>(cinfo->image_height)};
  // The part and the cover are asked of the picture as it shows, turned, and
  // decoded from the stored one.
  const int turn = job->orientation;
  const Size shown = Turned(full, turn);
  job->result.size = shown;
  const Rect shown_part = CropOf(shown, *job->crop_for);
  const bool cropping = shown_part != WholeOf(shown);
  const Rect crop = cropping ? StoredPart(shown_part, full, turn) : WholeOf(full);
  Size cover = *job->cover_for && !cropping ? (*job->cover_for)(shown) : Size{};
  if (Transposes(turn)) cover = {cover.height, cover.width};
  cinfo->scale_num = static_cast<unsigned>(JpegScaleFor(full, cover));
  cinfo->scale_denom = 8;
  bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_calc_output_dimensions(cinfo);
  Pixels& px = job->result.pixels;
  const bool held = cropping ? px.Allocate(crop.width, crop.height)
                             : px.Allocate(static_cast<int>(cinfo->output_width),
                                           static_cast<int>(cinfo->output_height));
  if (!held) {
    std::snprintf(job->message, sizeof job->message, "Picture too large (%ux%u)",
                  cinfo->image_width, cinfo->image_height);
    std::longjmp(job->jump, 1);
  }
  jpeg_start_decompress(cinfo);
  // A part: libjpeg decodes only the columns of the blocks it touches, and
  // skips the rows above it without producing them.
  JDIMENSION first_column = 0, columns = cinfo->output_width;
  if (cropping) {
    // A block's worth more on each side: smooth upsampling takes the columns
    // beside a part's edge, which the part's own blocks lack.
    const int margin = 16;
    const int left = std::max(crop.left - margin, 0);
    first_column = static_cast<JDIMENSION>(left);
    columns = static_cast<JDIMENSION>(std::min(crop.left + crop.width + margin, full.width) - left);
    jpeg_crop_scanline(cinfo, &first_column, &columns);
    job->crop_row.resize(static_cast<size_t>(columns) * 3);
    if (crop.top > 0) jpeg_skip_scanlines(cinfo, static_cast<JDIMENSION>(crop.top));
  }
  if (cmyk) job->cmyk_row.resize(static_cast<size_t>(columns) * 4);
  const size_t skip = static_cast<size_t>(crop.left - static_cast<int>(first_column)) * 3;
  for (int y = 0; y < px.height; ++y) {
    uint8_t* bgr = cropping ? job->crop_row.data() : px.Row(y);
    JSAMPROW row = cmyk ? job->cmyk_row.data() : bgr;
    jpeg_read_scanlines(cinfo, &row, 1);
    if (cmyk)
      CmykToBgr(job->cmyk_row.data(), bgr, static_cast<int>(columns), cinfo->saw_Adobe_marker);
    if (cropping) std::memcpy(px.Row(y), bgr + skip, static_cast<size_t>(crop.width) * 3);
    if (job->truncated) break;
  }
  if (job->truncated) {
    std::snprintf(job->message, sizeof job->message, "JPEG file is truncated");
    std::longjmp(job->jump, 1);
  }
  // The rows below a part are never decoded.
  if (cropping)
    jpeg_abort_decompress(cinfo);
  else
    jpeg_finish_decompress(cinfo);
  if (turn != 1) {
    px = Turn(px, turn);
    if (px.data.empty()) {
      std::snprintf(job->message, sizeof job->message, "Picture too large (%ux%u)",
                    cinfo->image_width, cinfo->image_height);
      std::longjmp(job->jump, 1);
    }
  }
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
                std::string& error, const CropFor& crop_for, bool upright) {
  auto job = std::make_unique<JpegJob>();
  job->data = data;
  job->size = size;
  job->orientation = upright ? JpegOrientation(data, size) : 1;
  job->cover_for = &cover_for;
  job->crop_for = &crop_for;
  job->cinfo.err = jpeg_std_error(&job->mgr);
  job->mgr.error_exit = JpegFail;
  job->mgr.emit_message = JpegWarn;
  job->cinfo.client_data = job.get();
  if (size == 0) {
    error = "Empty JPEG file";
    return false;
  }
  if (setjmp(job->jump)) {
    jpeg_destroy_decompress(&job->cinfo);
    error = job->message;
    return false;
  }
  // Memory that runs out on the way is a picture that cannot be shown; the
  // library's own memory goes back all the same.
  try {
    RunJpeg(job.get());
  } catch (const std::bad_alloc&) {
    jpeg_destroy_decompress(&job->cinfo);
    error = kOutOfMemory;
    return false;
  }
  jpeg_destroy_decompress(&job->cinfo);
  out = std::move(job->result);
  return true;
}

namespace {

struct GifSource {
  const uint8_t* p;
  size_t left;
};

int GifRead(GifFileType* gif, GifByteType* buf, int n) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  size_t k = std::min(static_cast<size_t>(n < 0 ? 0 : n), src->left);
  std::memcpy(buf, src->p, k);
  src->p += k;
  src->left -= k;
  return static_cast<int>(k);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored;
    DGifCloseFile(gif, &ignored);
  }
};

const char* GifReason(int code) {
  const char* s = GifErrorString(code);
  return s ? s : "GIF decoding failed";
}

// Draws the image whose descriptor was just read onto a white canvas of
// `canvas`, handing each canvas row to `sink` once, whole, in the order the file
// gives them (interlaced frames give theirs in four passes).
bool DrawGifFrame(GifFileType* gif, int transparent, Size canvas, RowSink& sink, RowSink* coverage,
                  const Background& background, std::string& error) {
  const GifImageDesc& d = gif->Image;
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map) {
    error = "GIF has no colour table";
    return false;
  }
  if (d.Width <= 0 || d.Height <= 0 || d.Width > 65535 || d.Height > 65535) {
    error = "GIF frame has a bad size";
    return false;
  }
  std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
  const size_t row_bytes = static_cast<size_t>(canvas.width) * 3;
  std::vector<bool> covered(static_cast<size_t>(canvas.height), false);
  auto blank = [&](uint8_t* row) {
    for (size_t i = 0; i < row_bytes; i += 3) std::memcpy(row + i, background.bgr, 3);
  };
  auto put_line = [&](int y) {
    int cy = d.Top + y;
    if (cy < 0 || cy >= canvas.height || covered[static_cast<size_t>(cy)]) return;
    covered[static_cast<size_t>(cy)] = true;
    uint8_t* row = sink.Row(cy);
    uint8_t* covered_row = coverage ? coverage->Row(cy) : nullptr;
    blank(row);
    if (covered_row) std::memset(covered_row, 0, row_bytes);
    for (int x = 0; x < d.Width; ++x) {
      int cx = d.Left + x, idx = line[static_cast<size_t>(x)];
      if (cx < 0 || cx >= canvas.width || idx == transparent || idx >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[idx];
      uint8_t* p = row + cx * 3;
      p[0] = c.Blue, p[1] = c.Green, p[2] = c.Red;
      if (covered_row) std::memset(covered_row + cx * 3, 255, 3);
    }
    sink.Done(cy);
    if (coverage) coverage->Done(cy);
  };
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  int passes = d.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    int start = d.Interlace ? kStart[pass] : 0, step = d.Interlace ? kStep[pass] : 1;
    for (int y = start; y < d.Height; y += step) {
      if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
        error = GifReason(gif->Error);
        return false;
      }
      put_line(y);
    }
  }
  // Transparent and uncovered parts show the background (white, as on a blank
  // page, unless asked otherwise).
  for (int y = 0; y < canvas.height; ++y) {
    if (covered[static_cast<size_t>(y)]) continue;
    blank(sink.Row(y));
    sink.Done(y);
    if (coverage) {
      std::memset(coverage->Row(y), 0, row_bytes);
      coverage->Done(y);
    }
  }
  return true;
}

}  // namespace

bool DecodeGif(const uint8_t* data, size_t size, Decoded& out, std::string& error,
               const CoverFor& cover_for, bool want_coverage, Background background,
               const CropFor& crop_for) {
  GifSource src{data, size};
  int code = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, GifRead, &code));
  if (!gif) {
    error = GifReason(code);
    return false;
  }
  Decoded result;
  result.size = {gif->SWidth, gif->SHeight};
  if (gif->SWidth <= 0 || gif->SHeight <= 0 || int64_t{gif->SWidth} * gif->SHeight > kMaxPixels) {
    error = "GIF has a bad size";
    return false;
  }
  RowSink sink;
  if (!sink.Start(result.size, cover_for, crop_for)) {
    error = "GIF has a bad size";
    return false;
  }
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      error = GifReason(gif->Error);
      return false;
    }
    if (type == TERMINATE_RECORD_TYPE) {
      error = "GIF holds no picture";
      return false;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int ext_code;
      GifByteType* ext;
      if (DGifGetExtension(gif.get(), &ext_code, &ext) == GIF_ERROR) {
        error = GifReason(gif->Error);
        return false;
      }
      if (ext_code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
        transparent = (ext[1] & 1) ? ext[4] : -1;
      while (ext) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
          error = GifReason(gif->Error);
          return false;
        }
      }
      continue;
    }
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
        error = GifReason(gif->Error);
        return false;
      }
      // A transparent colour: what the picture covers goes alongside, reduced as
      // the pixels are, so the preview lets its own background show through.
      RowSink coverage;
      const bool see_through = want_coverage && transparent >= 0;
      if (see_through && !coverage.Start(result.size, cover_for, crop_for)) {
        error = "GIF has a bad size";
        return false;
      }
      if (!DrawGifFrame(gif.get(), transparent, result.size, sink,
                        see_through ? &coverage : nullptr, background, error))
        return false;
      result.pixels = sink.Finish();
      if (see_through) result.coverage = coverage.Finish();
      out = std::move(result);
      return true;
    }
  }
}

namespace {

// `count` pixels of blue, green, red and alpha laid over `background`, and, with
// `cover`, how much of each they cover.
void LayOver(const uint8_t* bgra, int count, const Background& background, uint8_t* bgr,
             uint8_t* cover) {
  for (int i = 0; i < count; ++i, bgra += 4, bgr += 3) {
    const int a = bgra[3];
    for (int c = 0; c < 3; ++c)
      bgr[c] = static_cast<uint8_t>((bgra[c] * a + background.bgr[c] * (255 - a) + 127) / 255);
    if (cover) {
      std::memset(cover, a, 3);
      cover += 3;
    }
  }
}

// As libjpeg, libpng reports a fatal error through a function that must not
// return: it jumps back past RunPng, so everything lives in this block.
struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::jmp_buf jump;
  char message[200] = {};
  const uint8_t* data;
  size_t left;
  const CoverFor* cover_for;
  const CropFor* crop_for;
  bool want_coverage;
  Background background;
  Decoded result;
  RowSink sink, coverage;
  std::vector<uint8_t> row, bgr, cover;
};

void PngFail(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", message ? message : "PNG decoding failed");
  std::longjmp(job->jump, 1);
}

void PngWarn(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, size_t n) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (n > job->left) png_error(png, "PNG file is truncated");
  std::memcpy(out, job->data, n);
  job->data += n;
  job->left -= n;
}

void RunPng(PngJob* job) {
  png_structp png = job->png;
  png_infop info = job->info;
  png_set_read_fn(png, job, PngRead);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
  if (w == 0 || h == 0 || uint64_t{w} * h > static_cast<uint64_t>(kMaxPixels))
    png_error(png, "Picture too large");
  job->result.size = {static_cast<int>(w), static_cast<int>(h)};
  const bool alpha =
      (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Whatever the file holds, rows come as 8-bit blue, green, red and alpha.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  // Without interlace handling an interlaced picture comes pass by pass, each
  // pixel once, which the sinks take in any order: the picture is never held.
  png_read_update_info(png, info);
  const Size size = job->result.size;
  const bool see_through = alpha && job->want_coverage;
  const bool in_order = interlace == PNG_INTERLACE_NONE;
  if (!job->sink.Start(size, *job->cover_for, *job->crop_for, in_order) ||
      (see_through && !job->coverage.Start(size, *job->cover_for, *job->crop_for, in_order)))
    png_error(png, "Picture too large");
  job->row.resize(png_get_rowbytes(png, info));
  job->bgr.resize(static_cast<size_t>(w) * 3);
  if (see_through) job->cover.resize(static_cast<size_t>(w) * 3);
  const int passes = interlace == PNG_INTERLACE_NONE ? 1 : PNG_INTERLACE_ADAM7_PASSES;
  for (int pass = 0; pass < passes; ++pass) {
    const bool whole = passes == 1;
    const png_uint_32 rows = whole ? h : PNG_PASS_ROWS(h, pass);
    const png_uint_32 cols = whole ? w : PNG_PASS_COLS(w, pass);
    if (rows == 0 || cols == 0) continue;
    const int x0 = whole ? 0 : PNG_PASS_START_COL(pass);
    const int dx = whole ? 1 : 1 << PNG_PASS_COL_SHIFT(pass);
    for (png_uint_32 r = 0; r < rows; ++r) {
      const int y = static_cast<int>(whole ? r : PNG_ROW_FROM_PASS_ROW(r, pass));
      // Rows below a part are left unread; an interlaced pass still comes whole.
      if (whole && y > job->sink.LastRow()) break;
      png_read_row(png, job->row.data(), nullptr);
      LayOver(job->row.data(), static_cast<int>(cols), job->background, job->bgr.data(),
              see_through ? job->cover.data() : nullptr);
      job->sink.Span(y, x0, dx, job->bgr.data(), static_cast<int>(cols));
      if (see_through) job->coverage.Span(y, x0, dx, job->cover.data(), static_cast<int>(cols));
    }
  }
  job->result.pixels = job->sink.Finish();
  if (see_through) job->result.coverage = job->coverage.Finish();
}

const char* WebpReason(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "Picture too large";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "WebP feature not supported";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "WebP file is truncated";
    default:
      return "Not a WebP picture, or a damaged one";
  }
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
               std::string& error, bool coverage, Background background, const CropFor& crop_for) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    error = "Not a PNG picture";
    return false;
  }
  auto job = std::make_unique<PngJob>();
  job->data = data;
  job->left = size;
  job->cover_for = &cover_for;
  job->crop_for = &crop_for;
  job->want_coverage = coverage;
  job->background = background;
  job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job.get(), PngFail, PngWarn);
  if (job->png) job->info = png_create_info_struct(job->png);
  if (!job->info) {
    png_destroy_read_struct(&job->png, nullptr, nullptr);
    error = kOutOfMemory;
    return false;
  }
  bool ok = setjmp(job->jump) == 0;
  if (ok) {
    try {
      RunPng(job.get());
    } catch (const std::bad_alloc&) {
      std::snprintf(job->message, sizeof job->message, "%s", kOutOfMemory);
      ok = false;
    }
  }
  png_destroy_read_struct(&job->png, &job->info, nullptr);
  if (!ok) {
    error = job->message;
    return false;
  }
  out = std::move(job->result);
  return true;
}

bool DecodeWebp(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
                std::string& error, bool coverage, Background background, const CropFor& crop_for) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    error = "WebP decoder mismatch";
    return false;
  }
  VP8StatusCode status = WebPGetFeatures(data, size, &config.input);
  if (status != VP8_STATUS_OK) {
    error = WebpReason(status);
    return false;
  }
  if (config.input.has_animation) {
    error = "Animated WebP is not supported";
    return false;
  }
  Decoded result;
  result.size = {config.input.width, config.input.height};
  if (int64_t{result.size.width} * result.size.height > kMaxPixels) {
    error = "Picture too large";
    return false;
  }
  // libwebp crops or scales while it decodes, a row at a time, so only the
  // part or the reduced picture is ever held (a lossless one is held whole
  // inside libwebp).
  const Rect crop = CropOf(result.size, crop_for);
  const bool cropping = crop != WholeOf(result.size);
  const Size target =
      cropping ? Size{crop.width, crop.height} : ReducedSize(result.size, cover_for);
  // A part is decoded from even coordinates (where the half-size chroma lines
  // up) with a few pixels more on each side, as smooth chroma upsampling takes
  // the pixels beside its edge; only the part is kept. A filtered alpha plane
  // predicts each row's first pixel from the row above, which libwebp's crop
  // never decodes, so a picture with alpha is decoded from its first row.
  const bool alpha = config.input.has_alpha != 0;
  Rect decoded{0, 0, target.width, target.height};
  if (cropping) {
    const int margin = 4;
    const int left = std::max(crop.left - margin, 0) & ~1,
              top = alpha ? 0 : std::max(crop.top - margin, 0) & ~1;
    const Rect wider{left, top, crop.left + crop.width + margin - left,
                     crop.top + crop.height + margin - top};
    decoded = CropOf(result.size, [wider](Size) { return wider; });
    config.options.use_cropping = 1;
    config.options.crop_left = decoded.left;
    config.options.crop_top = decoded.top;
    config.options.crop_width = decoded.width;
    config.options.crop_height = decoded.height;
  } else if (target != result.size) {
    config.options.use_scaling = 1;
    config.options.scaled_width = target.width;
    config.options.scaled_height = target.height;
  }
  const bool direct = !alpha && !cropping;  // straight into the pixels
  std::vector<uint8_t> bgra;
  Pixels& px = result.pixels;
  if (!px.Allocate(target.width, target.height)) {
    error = "Picture too large";
    return false;
  }
  WebPDecBuffer& buffer = config.output;
  buffer.is_external_memory = 1;
  if (direct) {
    buffer.colorspace = MODE_BGR;
    buffer.u.RGBA.rgba = px.data.data();
    buffer.u.RGBA.stride = static_cast<int>(px.stride);
    buffer.u.RGBA.size = px.data.size();
  } else {
    bgra.resize(static_cast<size_t>(decoded.width) * 4 * decoded.height);
    buffer.colorspace = MODE_BGRA;
    buffer.u.RGBA.rgba = bgra.data();
    buffer.u.RGBA.stride = decoded.width * 4;
    buffer.u.RGBA.size = bgra.size();
  }
  status = WebPDecode(data, size, &config);
  WebPFreeDecBuffer(&buffer);
  if (status != VP8_STATUS_OK) {
    error = WebpReason(status);
    return false;
  }
  if (!direct) {
    const bool see_through = alpha && coverage;
    if (see_through && !result.coverage.Allocate(target.width, target.height)) {
      error = "Picture too large";
      return false;
    }
    const int dx = cropping ? crop.left - decoded.left : 0;
    const int dy = cropping ? crop.top - decoded.top : 0;
    for (int y = 0; y < target.height; ++y)
      LayOver(bgra.data() + (static_cast<size_t>(y + dy) * decoded.width + dx) * 4, target.width,
              background, px.Row(y), see_through ? result.coverage.Row(y) : nullptr);
  }
  out = std::move(result);
  return true;
}

bool Decode(Format format, std::string_view file, const CoverFor& cover_for, Decoded& out,
            std::string& error, bool coverage, Background background, const CropFor& crop_for,
            bool upright) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  switch (format) {
    case Format::kJpeg:
      return DecodeJpeg(bytes, file.size(), cover_for, out, error, crop_for, upright);
    case Format::kGif:
      return DecodeGif(bytes, file.size(), out, error, cover_for, coverage, background, crop_for);
    case Format::kPng:
      return DecodePng(bytes, file.size(), cover_for, out, error, coverage, background, crop_for);
    case Format::kWebp:
      return DecodeWebp(bytes, file.size(), cover_for, out, error, coverage, background, crop_for);
    default:
      error = "Not a JPEG, GIF, PNG or WebP picture";
      return false;
  }
}

bool ParseBmp(const uint8_t* data, size_t size, uint64_t file_size, BmpLayout& out,
              std::string& error) {
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(data[at] | data[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (size < 14 + 12 || file_size < 14 + 12 || data[0] != 'B' || data[1] != 'M') {
    error = "Not a bitmap";
    return false;
  }
  const uint32_t offset = u32(10), header = u32(14);
  int64_t w, h;
  uint32_t bpp, compression = 0, image_size = 0, colours = 0;
  if (header == 12) {  // the old OS/2 header
    w = u16(18), h = static_cast<int16_t>(u16(20)), bpp = u16(24);
  } else if (header >= 40 && size >= 14 + 40) {
    w = static_cast<int32_t>(u32(18)), h = static_cast<int32_t>(u32(22)), bpp = u16(28);
    compression = u32(30), image_size = u32(34), colours = u32(46);
  } else {
    error = "Bitmap header is damaged";
    return false;
  }
  const int64_t rows = h < 0 ? -h : h;
  if (w <= 0 || rows == 0 || w * rows > kMaxPixels || bpp == 0 || bpp > 32 || offset > file_size) {
    error = "Bitmap header is damaged";
    return false;
  }
  const bool rle = compression == 1 || compression == 2;  // BI_RLE8, BI_RLE4
  const int64_t stride = ((w * bpp + 31) / 32) * 4;
  const int64_t needed = rle ? image_size : stride * rows;
  if (static_cast<int64_t>(file_size - offset) < needed) {
    error = "Bitmap file is truncated";
    return false;
  }
  BmpLayout l;
  l.size = {static_cast<int>(w), static_cast<int>(rows)};
  l.top_down = h < 0;
  l.bits = static_cast<int>(bpp);
  l.compression = compression;
  l.offset = offset;
  l.stride = static_cast<size_t>(stride);
  l.packed = rle ? image_size : 0;
  // Colours for the plain kinds that need them; what the file lacks stays black.
  // In 64 bits: a header size near 4 GiB must not wrap a 32-bit offset round
  // to before the buffer.
  uint64_t at = uint64_t{14} + header;
  if (compression == 3 && size >= 14 + 40 + 12) {
    for (int c = 0; c < 3; ++c) l.masks[c] = u32(14 + 40 + 4 * c);
    if (header == 40) at += 12;
  } else if (bpp == 16) {
    l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
  } else if (bpp == 32) {
    l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF;
  }
  if (bpp <= 8) {
    const size_t entry = header == 12 ? 3 : 4;
    size_t count = colours && colours < (1u << bpp) ? colours : (size_t{1} << bpp);
    l.palette.assign(count * 3, 0);
    for (size_t i = 0; i < count && at + entry * (i + 1) <= std::min<uint64_t>(size, offset); ++i)
      std::memcpy(&l.palette[i * 3], data + static_cast<size_t>(at + entry * i), 3);
  }
  out = std::move(l);
  return true;
}

bool BmpLayout::ReadHere() const {
  if (compression == 0)
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  if (compression == 1 || compression == 2) return bits == (compression == 1 ? 8 : 4);
  return compression == 3 && (bits == 16 || bits == 32);
}

namespace {

// One colour channel of a packed pixel, widened to eight bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  explicit Channel(uint32_t m) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    max = m >> shift;
  }
  uint8_t Of(uint32_t v) const {
    return max ? static_cast<uint8_t>(((v & mask) >> shift) * 255 / max) : 0;
  }
};

void BmpRowToBgr(const BmpLayout& l, const uint8_t* in, uint8_t* out, const Channel (&ch)[3]) {
  const int w = l.size.width;
  const size_t colours = l.palette.size() / 3;
  switch (l.bits) {
    case 24:
      std::memcpy(out, in, static_cast<size_t>(w) * 3);
      return;
    case 16:
    case 32:
      for (int x = 0; x < w; ++x, out += 3) {
        uint32_t v =
            l.bits == 16
                ? static_cast<uint32_t>(in[2 * x] | in[2 * x + 1] << 8)
                : static_cast<uint32_t>(in[4 * x] | in[4 * x + 1] << 8 | in[4 * x + 2] << 16 |
                                        static_cast<uint32_t>(in[4 * x + 3]) << 24);
        out[0] = ch[2].Of(v), out[1] = ch[1].Of(v), out[2] = ch[0].Of(v);
      }
      return;
    default:  // 1, 4 or 8 bits: palette indices, most significant bits first
      for (int x = 0; x < w; ++x, out += 3) {
        const int bit = x * l.bits;
        const size_t idx = (in[bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
        if (idx < colours)
          std::memcpy(out, &l.palette[idx * 3], 3);
        else
          out[0] = out[1] = out[2] = 0;
      }
  }
}

// The bytes of run-length data, a block at a time; zero past their end.
class PackedBytes {
 public:
  PackedBytes(const ReadAt& read, uint64_t offset, uint64_t size)
      : read_(read), at_(offset), left_(size) {}
  bool Next(uint8_t& b) {
    if (next_ == block_.size()) {
      if (left_ == 0) return false;
      block_.resize(static_cast<size_t>(std::min<uint64_t>(left_, 1 << 16)));
      if (!read_(at_, block_.data(), block_.size())) {
        failed_ = true;
        left_ = 0;
        return false;
      }
      at_ += block_.size(), left_ -= block_.size(), next_ = 0;
    }
    b = block_[next_++];
    return true;
  }
  uint8_t Next() {
    uint8_t b = 0;
    Next(b);
    return b;
  }
  bool Failed() const { return failed_; }

 private:
  const ReadAt& read_;
  uint64_t at_, left_;
  std::vector<uint8_t> block_;
  size_t next_ = 0;
  bool failed_ = false;
};

// Run-length BMP data (4 or 8 bits) into rows of palette indices, stored row
// by stored row, each handed to `done` once no more can reach it. What the
// data never sets (after an early end of line or bitmap, or a jump) is index 0;
// what lies past the picture's edge is dropped.
template <typename Done>
bool UnpackRle(const BmpLayout& l, PackedBytes& in, Done done) {
  const int w = l.size.width, rows = l.size.height;
  const bool four = l.compression == 2;
  int x = 0, stored = 0;
  std::vector<uint8_t> row(static_cast<size_t>(w), 0);
  auto next_row = [&] {
    done(stored++, row.data());
    std::fill(row.begin(), row.end(), uint8_t{0});
    x = 0;
  };
  auto put = [&](uint8_t index) {
    if (x < w) row[static_cast<size_t>(x++)] = index;
  };
  uint8_t count = 0;
  while (stored < rows && in.Next(count)) {
    const uint8_t value = in.Next();
    if (count > 0) {  // a run: one index, or two alternating
      for (int i = 0; i < count; ++i)
        put(four ? static_cast<uint8_t>(i % 2 ? value & 15 : value >> 4) : value);
    } else if (value == 0) {
      next_row();
    } else if (value == 1) {
      break;
    } else if (value == 2) {  // a jump right and up
      const int dx = in.Next(), dy = in.Next(), from = x;
      for (int i = 0; i < dy && stored < rows; ++i) next_row();
      x = std::min(from + dx, w);
    } else {  // literal indices, padded to a whole word
      const int bytes = four ? (value + 1) / 2 : value;
      for (int i = 0, b = 0; i < value; ++i) {
        if (!four || i % 2 == 0) b = in.Next();
        put(four ? static_cast<uint8_t>(i % 2 ? b & 15 : b >> 4) : static_cast<uint8_t>(b));
      }
      if (bytes % 2) in.Next();
    }
  }
  if (in.Failed()) return false;
  while (stored < rows) next_row();
  return true;
}

}  // namespace

bool DecodeBmp(const BmpLayout& l, const ReadAt& read, const CoverFor& cover_for, Decoded& out,
               std::string& error, const CropFor& crop_for) {
  if (!l.ReadHere()) {
    error = "Bitmap kind not read here";
    return false;
  }
  Decoded result;
  result.size = l.size;
  RowSink sink;
  if (!sink.Start(l.size, cover_for, crop_for, true)) {
    error = "Picture too large";
    return false;
  }
  if (l.compression == 1 || l.compression == 2) {
    // Run-length data holds no row's place: it is read through, every row.
    BmpLayout indices = l;
    indices.bits = 8;
    const Channel none[3] = {Channel(0), Channel(0), Channel(0)};
    PackedBytes in(read, l.offset, l.packed);
    const bool read_all = UnpackRle(l, in, [&](int stored, const uint8_t* index) {
      const int y = l.top_down ? stored : l.size.height - 1 - stored;
      BmpRowToBgr(indices, index, sink.Row(y), none);
      sink.Done(y);
    });
    if (!read_all) {
      error = "Bitmap file cannot be read";
      return false;
    }
    result.pixels = sink.Finish();
    out = std::move(result);
    return true;
  }
  const Channel ch[3] = {Channel(l.masks[0]), Channel(l.masks[1]), Channel(l.masks[2])};
  const int rows_per_band = static_cast<int>(std::max<size_t>(1, (size_t{1} << 20) / l.stride));
  std::vector<uint8_t> band;
  // Only the stored rows of the part wanted are read.
  const Rect part = CropOf(l.size, crop_for);
  const int from = l.top_down ? part.top : l.size.height - part.top - part.height;
  const int to = from + part.height;
  for (int first = from; first < to; first += rows_per_band) {
    const int n = std::min(rows_per_band, to - first);
    band.resize(l.stride * static_cast<size_t>(n));
    if (!read(l.offset + l.stride * static_cast<uint64_t>(first), band.data(), band.size())) {
      error = "Bitmap file cannot be read";
      return false;
    }
    for (int i = 0; i < n; ++i) {
      const int stored = first + i;
      const int y = l.top_down ? stored : l.size.height - 1 - stored;
      BmpRowToBgr(l, band.data() + l.stride * static_cast<size_t>(i), sink.Row(y), ch);
      sink.Done(y);
    }
  }
  result.pixels = sink.Finish();
  out = std::move(result);
  return true;
}

std::string EncodeBmp24(const Pixels& px) {
  const uint32_t header = 14 + 40;
  const uint32_t image = static_cast<uint32_t>(px.stride * static_cast<size_t>(px.height));
  std::string file(header + image, '\0');
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&file[at], &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
  file[0] = 'B', file[1] = 'M';
  put32(2, header + image);
  put32(10, header);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(px.width));
  put32(22, static_cast<uint32_t>(px.height));  // positive: rows bottom-up
  put16(26, 1);
  put16(28, 24);
  put32(34, image);
  for (int y = 0; y < px.height; ++y)
    std::memcpy(&file[header + px.stride * static_cast<size_t>(px.height - 1 - y)], px.Row(y),
                px.stride);
  return file;
}

}  // namespace picture
