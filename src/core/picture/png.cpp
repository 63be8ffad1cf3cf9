// PNG through libpng.
#include "core/picture/decode.h"

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/picture/rows.h"

extern "C" {
#include <png.h>
}

namespace picture {

namespace {

// Everything RunPng touches lives here: a fatal error jumps back past it.
struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::jmp_buf jump;
  char message[200] = {};
  ByteSource in;
  const CoverFor* cover_for;
  const CropFor* crop_for;
  bool want_coverage;
  Background background;
  Decoded result;
  RowSink sink, coverage;
  // `row` takes libpng's four-byte pixels; `bgr` and `cover` take what LayOver makes of them. They
  // sit in the job because a jump out of RunPng would skip their destructors.
  std::vector<uint8_t> row, bgr, cover;
};

// libpng's error callback, which must not return. The text is copied into the job, cut to fit, and
// RunCatching passes it on after the jump.
void PngFail(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", message ? message : "PNG decoding failed");
  std::longjmp(job->jump, 1);
}

// Warnings are dropped and decoding goes on.
void PngWarn(png_structp, png_const_charp) {}

// This callback has no way to return a short count, so running out of bytes has to be raised as an
// error.
void PngRead(png_structp png, png_bytep out, size_t n) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (job->in.Take(out, n) != n) png_error(png, "PNG file is truncated");
}

void RunPng(PngJob* job) {
  png_structp png = job->png;
  png_infop info = job->info;
  png_set_read_fn(png, job, PngRead);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
  // Multiplied in 64 bits. Passing it also bounds each side by kMaxPixels, so the casts to int
  // below lose nothing.
  if (w == 0 || h == 0 || uint64_t{w} * h > static_cast<uint64_t>(kMaxPixels))
    png_error(png, "Picture too large");
  job->result.size = {static_cast<int>(w), static_cast<int>(h)};
  // A tRNS chunk gives transparency without an alpha channel; png_set_expand turns it into one.
  const bool alpha =
      (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Whatever the file holds, rows come as 8-bit blue, green, red and alpha.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  // Adds an opaque alpha only where the picture has none, so LayOver can count on four bytes a
  // pixel.
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  // Without interlace handling an interlaced picture comes pass by pass, each
  // pixel once, which the sinks take in any order: the picture is never held.
  png_read_update_info(png, info);
  const Size size = job->result.size;
  const bool see_through = alpha && job->want_coverage;
  const bool in_order = interlace == PNG_INTERLACE_NONE;
  // Both sinks start alike, so coverage comes out at the pixels' size.
  if (!job->sink.Start(size, *job->cover_for, *job->crop_for, in_order) ||
      (see_through && !job->coverage.Start(size, *job->cover_for, *job->crop_for, in_order)))
    png_error(png, "Picture too large");
  // Asked after png_read_update_info, so it counts the converted four-byte pixels. It is the full
  // width, enough for the shorter rows of a pass too.
  job->row.resize(png_get_rowbytes(png, info));
  job->bgr.resize(static_cast<size_t>(w) * 3);
  if (see_through) job->cover.resize(static_cast<size_t>(w) * 3);
  const int passes = interlace == PNG_INTERLACE_NONE ? 1 : PNG_INTERLACE_ADAM7_PASSES;
  for (int pass = 0; pass < passes; ++pass) {
    const bool whole = passes == 1;
    const png_uint_32 rows = whole ? h : PNG_PASS_ROWS(h, pass);
    const png_uint_32 cols = whole ? w : PNG_PASS_COLS(w, pass);
    // A small picture has empty passes: at 4 wide, pass 1, which starts at column 4, has no
    // columns. The file holds no rows for such a pass, so none may be read.
    if (rows == 0 || cols == 0) continue;
    const int x0 = whole ? 0 : PNG_PASS_START_COL(pass);
    const int dx = whole ? 1 : 1 << PNG_PASS_COL_SHIFT(pass);
    for (png_uint_32 r = 0; r < rows; ++r) {
      // Turns a row of the pass into a row of the picture: in pass 2, which starts at row 4 and
      // steps by 8, r = 1 is row 12.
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

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
               std::string& error, bool coverage, Background background, const CropFor& crop_for) {
  // The length is tested first because the signature check reads 8 bytes.
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    error = "Not a PNG picture";
    return false;
  }
  auto job = std::make_unique<PngJob>();
  job->in = {data, size};
  job->cover_for = &cover_for;
  job->crop_for = &crop_for;
  job->want_coverage = coverage;
  job->background = background;
  job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job.get(), PngFail, PngWarn);
  if (job->png) job->info = png_create_info_struct(job->png);
  // Covers both failures: without `png`, `info` was never created and is still null.
  if (!job->info) {
    png_destroy_read_struct(&job->png, nullptr, nullptr);
    error = kOutOfMemory;
    return false;
  }
  // From here the release function frees both structs, whether RunPng returns or jumps.
  return RunCatching(
      job.get(), RunPng, [](PngJob* j) { png_destroy_read_struct(&j->png, &j->info, nullptr); },
      out, error);
}

}  // namespace picture
