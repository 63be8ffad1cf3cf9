/*
 * Decodes JPEG and GIF data held in memory into 24-bit BGR pixels, checks bitmap headers and
 * writes 24-bit bitmaps. Decode routes to the JPEG or GIF decoder, and both get their buffer from
 * Pixels::Allocate, which enforces the size limit. A decoder builds its result privately and moves
 * it to the caller's only on success; on failure it returns false with a reason. JPEG errors
 * arrive by longjmp, GIF errors as return codes.
 */
#include "platform/picture_decode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/text.h"

extern "C" {
#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
}

namespace picture {

Format FormatOf(std::string_view path) {
  std::string ext(text::ExtractFileExt(path));
  // Lowers ASCII letters only, so the result does not depend on the locale: .JPG matches .jpg.
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (ext == ".bmp") return Format::kBmp;
  if (ext == ".ico") return Format::kIco;
  if (ext == ".wmf") return Format::kWmf;
  if (ext == ".emf") return Format::kEmf;
  if (ext == ".jpg" || ext == ".jpeg") return Format::kJpeg;
  if (ext == ".gif") return Format::kGif;
  return Format::kUnknown;
}

// The product is taken in 64 bits so that it cannot overflow before the limit is tested. Rows are
// padded to a multiple of four bytes: 5 pixels are 15 bytes and get a stride of 16. A refused size
// leaves the object as it was.
bool Pixels::Allocate(int w, int h) {
  if (w <= 0 || h <= 0 || int64_t{w} * h > kMaxPixels) return false;
  width = w;
  height = h;
  stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  data.assign(stride * static_cast<size_t>(h), 0);
  return true;
}

// Finds the smallest n/8 scale that still covers the wanted size in both directions. For a 4000 x
// 3000 picture and a cover of 1000 x 700, n = 1 gives 500 x 375, too small, and n = 2 gives 1000 x
// 750, so the answer is 2. An empty cover, or one larger than the picture, gives 8, the full size.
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
  Decoded result;
  // Kept here and not in RunJpeg, because a longjmp out of that function would skip the vector's
  // destructor.
  std::vector<uint8_t> cmyk_row;
};

// The message is formatted before the jump, while the error state is still there, and DecodeJpeg
// copies it out.
void JpegFail(j_common_ptr c) {
  auto* job = reinterpret_cast<JpegJob*>(c->client_data);
  c->err->format_message(c, job->message);
  std::longjmp(job->jump, 1);
}

// Warnings are not printed; a file that ends early counts as broken, because
// libjpeg would otherwise hand back a picture padded with grey.
void JpegWarn(j_common_ptr c, int level) {
  auto* job = reinterpret_cast<JpegJob*>(c->client_data);
  // A negative level marks a warning. The flag is only set here, and RunJpeg looks at it after
  // each row.
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) job->truncated = true;
}

// Works on inverted values, where 255 means no ink, and complements the others first. Each colour
// is then scaled by black: inverted 255, 128, 0, 255 gives red 255, green 128, blue 0, and a black
// value of 0 gives 0 throughout.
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
  job->result.size = {static_cast<int>(cinfo->image_width), static_cast<int>(cinfo->image_height)};
  // The callback needs the full size, so it can only be asked once the header is read. Without a
  // callback the empty size selects full scale.
  Size cover = *job->cover_for ? (*job->cover_for)(job->result.size) : Size{};
  cinfo->scale_num = static_cast<unsigned>(JpegScaleFor(job->result.size, cover));
  cinfo->scale_denom = 8;
  bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  // libjpeg turns YCCK into CMYK but does not take CMYK on to RGB, so those files go through
  // CmykToBgr row by row. Others are written straight into the pixel rows as BGR.
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  // Works out the reduced size before decoding starts, so the limit in Allocate applies to what
  // will be held, not to the full picture.
  jpeg_calc_output_dimensions(cinfo);
  Pixels& px = job->result.pixels;
  if (!px.Allocate(static_cast<int>(cinfo->output_width), static_cast<int>(cinfo->output_height))) {
    std::snprintf(job->message, sizeof job->message, "Picture too large (%ux%u)",
                  cinfo->image_width, cinfo->image_height);
    std::longjmp(job->jump, 1);
  }
  if (cmyk) job->cmyk_row.resize(static_cast<size_t>(px.width) * 4);
  jpeg_start_decompress(cinfo);
  while (cinfo->output_scanline < cinfo->output_height) {
    int y = static_cast<int>(cinfo->output_scanline);
    JSAMPROW row = cmyk ? job->cmyk_row.data() : px.Row(y);
    jpeg_read_scanlines(cinfo, &row, 1);
    if (cmyk) CmykToBgr(job->cmyk_row.data(), px.Row(y), px.width, cinfo->saw_Adobe_marker);
    // libjpeg would keep supplying filler rows, so reading stops at the first sign of the early
    // end.
    if (job->truncated) break;
  }
  if (job->truncated) {
    std::snprintf(job->message, sizeof job->message, "JPEG file is truncated");
    std::longjmp(job->jump, 1);
  }
  jpeg_finish_decompress(cinfo);
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
                std::string& error) {
  auto job = std::make_unique<JpegJob>();
  job->data = data;
  job->size = size;
  job->cover_for = &cover_for;
  job->cinfo.err = jpeg_std_error(&job->mgr);
  job->mgr.error_exit = JpegFail;
  job->mgr.emit_message = JpegWarn;
  // Set before RunJpeg, since creating the decompressor can already fail and JpegFail finds the
  // job through this pointer.
  job->cinfo.client_data = job.get();
  if (size == 0) {
    error = "Empty JPEG file";
    return false;
  }
  // Gives 0 on the first pass and 1 when JpegFail or RunJpeg jumps back. The jump runs no
  // destructors, so RunJpeg's frame must hold no object that needs one.
  if (setjmp(job->jump)) {
    jpeg_destroy_decompress(&job->cinfo);
    error = job->message;
    return false;
  }
  RunJpeg(job.get());
  jpeg_destroy_decompress(&job->cinfo);
  out = std::move(job->result);
  return true;
}

namespace {

// The unread rest of the caller's data, which must outlive the GIF handle.
struct GifSource {
  const uint8_t* p;
  size_t left;
};

// Hands over at most what is left. A short count at the end of the data is how giflib learns that
// the file stops early.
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

// Draws the image whose descriptor was just read onto the canvas.
bool DrawGifFrame(GifFileType* gif, int transparent, Pixels& canvas, std::string& error) {
  const GifImageDesc& d = gif->Image;
  // The frame's own colour table takes precedence over the one shared by the file.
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
  auto put_line = [&](int y) {
    int cy = d.Top + y;
    if (cy < 0 || cy >= canvas.height) return;
    uint8_t* row = canvas.Row(cy);
    for (int x = 0; x < d.Width; ++x) {
      int cx = d.Left + x, idx = line[static_cast<size_t>(x)];
      // A frame may reach beyond the canvas, so each pixel is clipped. Transparent pixels and
      // indexes past the colour table leave the canvas as it was.
      if (cx < 0 || cx >= canvas.width || idx == transparent || idx >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[idx];
      uint8_t* p = row + cx * 3;
      p[0] = c.Blue, p[1] = c.Green, p[2] = c.Red;
    }
  };
  // Interlaced rows come in four passes. For a height of 10 they are 0 and 8, then 4, then 2 and
  // 6, then 1, 3, 5, 7 and 9.
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  int passes = d.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    int start = d.Interlace ? kStart[pass] : 0, step = d.Interlace ? kStep[pass] : 1;
    for (int y = start; y < d.Height; y += step) {
      // Rows outside the canvas are read too, because the compressed data can only be decoded in
      // sequence.
      if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) {
        error = GifReason(gif->Error);
        return false;
      }
      put_line(y);
    }
  }
  return true;
}

}  // namespace

bool DecodeGif(const uint8_t* data, size_t size, Decoded& out, std::string& error) {
  GifSource src{data, size};
  int code = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, GifRead, &code));
  if (!gif) {
    error = GifReason(code);
    return false;
  }
  Decoded result;
  result.size = {gif->SWidth, gif->SHeight};
  if (!result.pixels.Allocate(gif->SWidth, gif->SHeight)) {
    error = "GIF has a bad size";
    return false;
  }
  // Transparent and uncovered parts show white, as on a blank page.
  std::fill(result.pixels.data.begin(), result.pixels.data.end(), uint8_t{255});
  // No colour index is negative, so -1 means that nothing is transparent.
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
      // The first byte is the block's length. Bit 0 of the flags says whether the fourth data byte
      // names a transparent index, and a later block replaces an earlier one's setting.
      if (ext_code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
        transparent = (ext[1] & 1) ? ext[4] : -1;
      // The remaining sub-blocks must be read through, or the next record would be looked for in
      // the middle of this one.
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
      if (!DrawGifFrame(gif.get(), transparent, result.pixels, error)) return false;
      // Stops at the first image, so an animation shows as its first frame, drawn at its place on
      // the full canvas.
      out = std::move(result);
      return true;
    }
  }
}

bool Decode(Format format, std::string_view file, const CoverFor& cover_for, Decoded& out,
            std::string& error) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  if (format == Format::kJpeg) return DecodeJpeg(bytes, file.size(), cover_for, out, error);
  if (format == Format::kGif) return DecodeGif(bytes, file.size(), out, error);
  error = "Not a JPEG or GIF picture";
  return false;
}

// Checks a bitmap's header and length without decoding it, and gives its size with a positive
// height. The first test guarantees 26 bytes, enough for the short header; the longer one is read
// only when 54 are there.
bool CheckBmp(const uint8_t* data, size_t size, Size& out, std::string& error) {
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(data[at] | data[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') {
    error = "Not a bitmap";
    return false;
  }
  const uint32_t offset = u32(10), header = u32(14);
  int64_t w, h;
  uint32_t bpp, compression = 0, image_size = 0;
  if (header == 12) {  // the old OS/2 header
    w = u16(18), h = static_cast<int16_t>(u16(20)), bpp = u16(24);
  } else if (header >= 40 && size >= 14 + 40) {
    w = static_cast<int32_t>(u32(18)), h = static_cast<int32_t>(u32(22)), bpp = u16(28);
    compression = u32(30), image_size = u32(34);
  } else {
    error = "Bitmap header is damaged";
    return false;
  }
  // A negative height means rows stored top-down. In 64 bits even the lowest 32-bit value can be
  // negated.
  const int64_t rows = h < 0 ? -h : h;
  if (w <= 0 || rows == 0 || w * rows > kMaxPixels || bpp == 0 || bpp > 32 || offset > size) {
    error = "Bitmap header is damaged";
    return false;
  }
  const bool rle = compression == 1 || compression == 2;  // BI_RLE8, BI_RLE4
  // Uncompressed rows are padded to 32 bits: 5 pixels at 24 bits take 16 bytes. Run-length data
  // has no length that follows from the dimensions, so the header's figure is used.
  const int64_t needed = rle ? image_size : ((w * bpp + 31) / 32) * 4 * rows;
  if (static_cast<int64_t>(size - offset) < needed) {
    error = "Bitmap file is truncated";
    return false;
  }
  out = {static_cast<int>(w), static_cast<int>(rows)};
  return true;
}

// Copies rows whole, which works because the stride of Pixels is already the four-byte padding a
// bitmap file uses. Header fields not written stay zero, which for compression means none.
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
  // Rows go in reverse order. For 5 x 2 pixels the stride is 16 and the file 86 bytes, with row 0
  // at offset 70 and row 1 at 54.
  for (int y = 0; y < px.height; ++y)
    std::memcpy(&file[header + px.stride * static_cast<size_t>(px.height - 1 - y)], px.Row(y),
                px.stride);
  return file;
}

}  // namespace picture
