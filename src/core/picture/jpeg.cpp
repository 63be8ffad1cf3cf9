// JPEG through libjpeg.
#include "core/picture/decode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/orientation.h"
#include "core/picture/reduce.h"
#include "core/picture/rows.h"

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace picture {

int JpegScaleFor(Size picture, Size cover) {
  if (cover.width <= 0 || cover.height <= 0) return 8;
  // libjpeg's scaled size is the rounded-up n/8 of the full one.
  auto scaled = [](int full, int n) { return static_cast<int>((int64_t{full} * n + 7) / 8); };
  for (int n = 1; n < 8; ++n)
    if (scaled(picture.width, n) >= cover.width && scaled(picture.height, n) >= cover.height)
      return n;
  return 8;
}

namespace {

// Everything RunJpeg touches lives here: a fatal error (error_exit) jumps back
// past it.
struct JpegJob {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr mgr;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  bool truncated = false;
  const uint8_t* data;
  size_t size;
  const CoverFor* cover_for;
  const CropFor* crop_for;
  int orientation = 1;  // the turn the picture shows with
  Decoded result;
  std::vector<uint8_t> cmyk_row, crop_row, scaled_row;
  Reducer reducer;
};

void JpegFail(j_common_ptr c) {
  auto* job = reinterpret_cast<JpegJob*>(c->client_data);
  c->err->format_message(c, job->message);
  std::longjmp(job->jump, 1);
}

// Warnings are not printed; a file that ends early counts as broken, because
// libjpeg would otherwise hand back a picture padded with grey: the bytes run
// out, or a marker (its end) comes before the picture's data does, as in a
// file whose header claims more than its data holds.
void JpegWarn(j_common_ptr c, int level) {
  auto* job = reinterpret_cast<JpegJob*>(c->client_data);
  if (level < 0 && (c->err->msg_code == JWRN_JPEG_EOF || c->err->msg_code == JWRN_HIT_MARKER))
    job->truncated = true;
}

// A file of several scans is read whole before its first row: once its data
// has ended early, the rest is not read as the grey libjpeg would invent.
void JpegProgress(j_common_ptr c) {
  auto* job = reinterpret_cast<JpegJob*>(c->client_data);
  if (!job->truncated) return;
  std::snprintf(job->message, sizeof job->message, "JPEG file is truncated");
  std::longjmp(job->jump, 1);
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
  job->progress.progress_monitor = JpegProgress;
  cinfo->progress = &job->progress;
  // A progressive file keeps every coefficient of the picture until its last
  // scan: as much as its header claims, which a real file's data bears out
  // (a thousand times its bytes is far beyond any photo's); past that the file
  // lies about its size and cannot be read.
  cinfo->mem->max_memory_to_use = static_cast<long>(std::min<uint64_t>(
      std::max<uint64_t>(kDecodeBoundBytes, uint64_t{job->size} * 1024), uint64_t{1} << 30));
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
  const Size scaled{static_cast<int>(cinfo->output_width), static_cast<int>(cinfo->output_height)};
  // libjpeg scales by an eighth at most: a picture that is still far larger
  // than the cover (or claims to be: its header may say 65500 x 65500 over the
  // data of a thumbnail) goes to the cover as its rows come, never held whole.
  const bool reducing = !cropping && cover.width > 0 && cover.height > 0 &&
                        (scaled.width > cover.width || scaled.height > cover.height) &&
                        int64_t{scaled.width} * scaled.height * 3 > kDecodeBoundBytes;
  Pixels& px = job->result.pixels;
  const bool held =
      cropping ? px.Allocate(crop.width, crop.height)
      : reducing
          ? job->reducer.Start(
                scaled,
                {std::min(cover.width, scaled.width), std::min(cover.height, scaled.height)}, true)
          : px.Allocate(scaled.width, scaled.height);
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
    // A band at a time, so that a file whose data ends above the part (its
    // header claiming more) stops there rather than decoding nothing to the end.
    for (JDIMENSION left_out = static_cast<JDIMENSION>(crop.top);
         left_out > 0 && !job->truncated;) {
      const JDIMENSION skipped = jpeg_skip_scanlines(cinfo, std::min<JDIMENSION>(left_out, 256));
      if (skipped == 0) break;
      left_out -= skipped;
    }
  }
  if (reducing) job->scaled_row.resize(static_cast<size_t>(scaled.width) * 3);
  if (cmyk) job->cmyk_row.resize(static_cast<size_t>(columns) * 4);
  const size_t skip = static_cast<size_t>(crop.left - static_cast<int>(first_column)) * 3;
  const int rows = reducing ? scaled.height : px.height;
  for (int y = 0; y < rows && !job->truncated; ++y) {
    uint8_t* bgr = cropping ? job->crop_row.data() : reducing ? job->scaled_row.data() : px.Row(y);
    JSAMPROW row = cmyk ? job->cmyk_row.data() : bgr;
    jpeg_read_scanlines(cinfo, &row, 1);
    if (cmyk)
      CmykToBgr(job->cmyk_row.data(), bgr, static_cast<int>(columns), cinfo->saw_Adobe_marker);
    if (cropping) std::memcpy(px.Row(y), bgr + skip, static_cast<size_t>(crop.width) * 3);
    if (reducing) job->reducer.AddRow(y, bgr);
  }
  if (job->truncated) {
    std::snprintf(job->message, sizeof job->message, "JPEG file is truncated");
    std::longjmp(job->jump, 1);
  }
  if (reducing) px = job->reducer.Finish();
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
  return RunCatching(
      job.get(), RunJpeg, [](JpegJob* j) { jpeg_destroy_decompress(&j->cinfo); }, out, error);
}

}  // namespace picture
