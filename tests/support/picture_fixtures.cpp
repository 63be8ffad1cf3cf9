/*
 * Builds picture files as byte strings for tests, starting from small synthetic BGR pixel buffers.
 * PNG, WebP and JPEG go through their codec libraries; the GIF encoder draws its own two-colour
 * pattern, and BMP files are laid down field by field. A second group works on finished files: it
 * splices an EXIF block into a JPEG, or overwrites the sizes in a header while the pixel data
 * stays as encoded. The colour helpers read pixels back as numbers with red in the low byte, so a
 * decoded pixel compares directly with an expected corner colour.
 */
#include "picture_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

extern "C" {
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>
#include <webp/encode.h>
}

namespace fixtures {

picture::Pixels MakePixels(int w, int h, const uint8_t* bgr) {
  picture::Pixels px;
  // Allocate refuses sizes it cannot serve; throwing here keeps the loops below from writing
  // through rows that do not exist.
  if (!px.Allocate(w, h)) throw std::runtime_error("bad fixture size");
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = px.Row(y) + x * 3;
      if (bgr) {
        std::memcpy(p, bgr, 3);
      } else {
        // Dividing by w rather than w - 1 stops the ramp just short of 255: with w = 64 the last
        // column gets 63 * 255 / 64 = 251.
        p[0] = static_cast<uint8_t>(x * 255 / w);
        p[1] = static_cast<uint8_t>(y * 255 / h);
        // The XOR of the coordinates changes from pixel to pixel, which puts fine texture on top
        // of the two slow ramps.
        p[2] = static_cast<uint8_t>((x ^ y) & 0xFF);
      }
    }
  return px;
}

picture::Pixels MakeGrainyPixels(int w, int h) {
  picture::Pixels px = MakePixels(w, h);
  // A fixed seed makes the grain the same on every run, so sizes and decoded values can be
  // compared between runs.
  uint32_t state = 12345;
  for (uint8_t& b : px.data) {
    // Unsigned arithmetic wraps modulo 2^32, which this generator relies on. The grain is taken
    // from bit 16 upwards because the low bits of such a generator repeat after short periods.
    state = state * 1103515245u + 12345u;
    // The grain lies between -32 and 31, so the sum can leave the byte range: 250 + 31 = 281 is
    // stored as 255, and 5 - 32 as 0.
    int v = b + static_cast<int>((state >> 16) % 64) - 32;
    b = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  return px;
}

std::string EncodePng(const picture::Pixels& px, PngKind kind, const AlphaAt& alpha) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
  // libpng reports an error by jumping back to this point with a non-zero value; both structs are
  // then freed and the failure leaves as an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG fixture failed");
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
      },
      nullptr);
  // The alpha bit is added to the base colour type: RGB 2 | 4 gives RGBA 6, and gray 0 | 4 gives
  // gray with alpha 4. It must agree with the number of samples pushed per pixel below.
  const int colour =
      (kind.gray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB) | (alpha ? PNG_COLOR_MASK_ALPHA : 0);
  const int bytes = kind.sixteen ? 2 : 1;
  png_set_IHDR(png, info, static_cast<png_uint_32>(px.width), static_cast<png_uint_32>(px.height),
               kind.sixteen ? 16 : 8, colour,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The outer vector gets its full size at once, and the rows must stay alive until
  // png_write_image has read them through the pointers.
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(px.height));
  std::vector<png_bytep> pointers;
  for (int y = 0; y < px.height; ++y) {
    std::vector<uint8_t>& row = rows[static_cast<size_t>(y)];
    for (int x = 0; x < px.width; ++x) {
      const uint8_t* p = px.Row(y) + x * 3;
      // PNG wants red first, while the buffer holds blue first, hence the reversed indices.
      std::vector<uint8_t> samples =
          kind.gray ? std::vector<uint8_t>{p[1]} : std::vector<uint8_t>{p[2], p[1], p[0]};
      if (alpha) samples.push_back(alpha(x, y));
      // 16-bit samples repeat the byte, so they narrow back to it exactly.
      for (uint8_t v : samples)
        for (int b = 0; b < bytes; ++b) row.push_back(v);
    }
    // The pointer is taken only once the row is complete, since an earlier push_back could have
    // moved its storage.
    pointers.push_back(row.data());
  }
  // Handing over all rows together lets libpng make the seven passes of an interlaced picture
  // itself.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string EncodeWebp(const picture::Pixels& px, bool lossless, const AlphaAt& alpha,
                       bool filtered_alpha) {
  std::vector<uint8_t> bgra;
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x) {
      const uint8_t* p = px.Row(y) + x * 3;
      bgra.insert(bgra.end(), {p[0], p[1], p[2], alpha ? alpha(x, y) : uint8_t{255}});
    }
  // The one-call encoders offer no setting for the alpha filter, so this branch uses the
  // configurable interface. It does not look at `lossless`: the config keeps its lossy default.
  if (filtered_alpha) {
    WebPConfig config;
    WebPPicture picture;
    WebPMemoryWriter writer;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture))
      throw std::runtime_error("WebP fixture failed");
    config.quality = 90;
    config.alpha_filtering = 2;
    picture.width = px.width;
    picture.height = px.height;
    // This must be set before the import, which fills either the ARGB plane or the YUV planes
    // depending on it.
    picture.use_argb = 1;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool ok =
        WebPPictureImportBGRA(&picture, bgra.data(), px.width * 4) && WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    std::string out(reinterpret_cast<char*>(writer.mem), writer.size);
    WebPMemoryWriterClear(&writer);
    // Success is tested only after the picture and the writer have been released, so a failed
    // encode leaks neither.
    if (!ok) throw std::runtime_error("WebP fixture failed");
    return out;
  }
  uint8_t* data = nullptr;
  const size_t size =
      lossless ? WebPEncodeLosslessBGRA(bgra.data(), px.width, px.height, px.width * 4, &data)
               : WebPEncodeBGRA(bgra.data(), px.width, px.height, px.width * 4, 90, &data);
  // The one-call encoders signal failure by a size of zero.
  if (size == 0) throw std::runtime_error("WebP fixture failed");
  std::string out(reinterpret_cast<char*>(data), size);
  // The buffer belongs to libwebp's allocator and is released through it once the bytes are
  // copied.
  WebPFree(data);
  return out;
}

picture::Pixels MakeQuarters(int w, int h) {
  picture::Pixels px;
  px.Allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Halves are rounded down, so an odd size gives the extra column or row to the right or
      // lower quarters: w = 5 has columns 0 and 1 on the left and 2 to 4 on the right.
      const bool top = y < h / 2, left = x < w / 2;
      // Blue, green, red.
      const uint8_t red[3] = {0, 0, 255}, green[3] = {0, 255, 0}, blue[3] = {255, 0, 0},
                    white[3] = {255, 255, 255};
      std::memcpy(px.Row(y) + x * 3, top ? (left ? red : green) : (left ? blue : white), 3);
    }
  return px;
}

// Each case lists where the four stored corners end up. For 6, turning clockwise brings the stored
// bottom left (blue) to the top left and the stored top left (red) to the top right, giving blue,
// red, white, green.
std::array<uint32_t, 4> TurnedCorners(int orientation) {
  constexpr uint32_t red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000, white = 0xFFFFFF;
  switch (orientation) {
    case 2:  // mirrored
      return {green, red, white, blue};
    case 3:  // half round
      return {white, blue, green, red};
    case 4:  // flipped
      return {blue, white, red, green};
    case 5:  // transposed
      return {red, blue, green, white};
    case 6:  // a quarter clockwise
      return {blue, red, white, green};
    case 7:  // transversed
      return {white, green, blue, red};
    case 8:  // a quarter anticlockwise
      return {green, white, red, blue};
    // Orientation 1 and values outside 1 to 8 both expect the picture as stored.
    default:
      return {red, green, blue, white};
  }
}

// Channels are compared one by one as signed numbers, and the limit itself still passes: 200
// against 240 is alike at 40, 200 against 241 is not. The top byte plays no part.
bool Alike(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) >
        tolerance)
      return false;
  return true;
}

// Bytes 1, 2, 3 in the buffer (blue, green, red) become 0x010203. The coordinates are not checked
// here, so callers must keep them inside the picture.
uint32_t PixelColour(const picture::Pixels& px, int x, int y) {
  const uint8_t* p = px.Row(y) + x * 3;
  return p[2] | p[1] << 8 | p[0] << 16;
}

uint32_t BmpPixel(const std::string& file, int x, int y) {
  picture::BmpLayout layout;
  std::string error;
  const auto* data = reinterpret_cast<const uint8_t*>(file.data());
  if (!picture::ParseBmp(data, file.size(), file.size(), layout, error)) return 0xFFFFFFFF;
  auto read = [&](uint64_t at, uint8_t* buf, size_t n) {
    // The offset is checked first so that the subtraction cannot wrap below zero; adding `at` and
    // `n` instead could overflow for a huge offset.
    if (at > file.size() || n > file.size() - at) return false;
    std::memcpy(buf, data + at, n);
    return true;
  };
  picture::Decoded d;
  if (!picture::DecodeBmp(layout, read, nullptr, d, error) || x < 0 || y < 0 ||
      x >= d.pixels.width || y >= d.pixels.height)
    return 0xFFFFFFFF;
  return PixelColour(d.pixels, x, y);
}

std::string WithExif(const std::string& jpeg, const std::string& tiff) {
  // The explicit length keeps the two zero bytes, at which a plain C string would end.
  const std::string block = std::string("Exif\0\0", 6) + tiff;
  // The segment length counts its own two bytes but not the marker. A 38-byte TIFF part gives 6 +
  // 38 + 2 = 46, stored as 00 2E, high byte first whatever the TIFF's own order. The field holds
  // 16 bits, so the TIFF part may have at most 65527 bytes.
  const size_t length = block.size() + 2;
  std::string marker = "\xFF\xE1";
  marker += static_cast<char>(length >> 8);
  marker += static_cast<char>(length & 0xFF);
  return jpeg.substr(0, 2) + marker + block + jpeg.substr(2);
}

std::string WithOrientation(const std::string& jpeg, int orientation, bool motorola) {
  std::string tiff;
  auto put16 = [&](int v) {
    const char hi = static_cast<char>(v >> 8 & 0xFF), lo = static_cast<char>(v & 0xFF);
    tiff += motorola ? std::string{hi, lo} : std::string{lo, hi};
  };
  auto put32 = [&](int v) {
    if (motorola)
      put16(v >> 16), put16(v & 0xFFFF);
    else
      put16(v & 0xFFFF), put16(v >> 16);
  };
  tiff += motorola ? "MM" : "II";
  put16(42);
  put32(8);  // the first directory, right after the header
  put16(2);  // two entries: a tag before it, then the Orientation
  // A value of four bytes or fewer sits in the entry itself instead of behind an offset; "Cam"
  // with its terminator just fits.
  put16(0x010F), put16(2), put32(4), tiff += std::string("Cam", 4);  // Make, ASCII
  // A SHORT fills the first two of the four value bytes in either byte order, so it is written as
  // two 16-bit halves. A single put32 would place it in the wrong half for Motorola order.
  put16(0x0112), put16(3), put32(1), put16(orientation), put16(0);
  put32(0);  // no further directory
  return WithExif(jpeg, tiff);
}

std::string EncodeJpeg(const picture::Pixels& px, int quality, bool progressive, bool gray) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // With the standard handler a fatal libjpeg error ends the process; no exception reaches the
  // test.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&c, &out, &out_size);
  c.image_width = static_cast<JDIMENSION>(px.width);
  c.image_height = static_cast<JDIMENSION>(px.height);
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
  // The defaults are derived from the input colour space, so that must be set first. The calls
  // below then override them, and the progressive scan script comes last because it depends on the
  // final colour space.
  jpeg_set_defaults(&c);
  if (gray) jpeg_set_colorspace(&c, JCS_GRAYSCALE);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(px.Row(static_cast<int>(c.next_scanline)));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // The buffer and its size are final only after jpeg_finish_compress. The library allocated it
  // with malloc and does not release it, hence the free below.
  std::string file(reinterpret_cast<char*>(out), out_size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return file;
}

namespace {
// giflib takes a returned count smaller than n as a write error, so the full count is reported
// back.
int Append(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), n);
  return n;
}
}  // namespace

std::string EncodeGif(const GifLayout& s) {
  std::string file;
  int err = 0;
  GifFileType* gif = EGifOpen(&file, Append, &err);
  if (!gif) throw std::runtime_error("EGifOpen");
  GifColorType colors[2] = {{0, 0, 255}, {255, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  // The graphics control extension belongs to GIF89a, and the version is written along with the
  // screen descriptor, so it has to be chosen before that.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, s.w, s.h, 1, 0, s.global_map ? map : nullptr);
  if (s.transparent) {
    // The flag byte says that a transparent index is present, the next two are the delay, and the
    // last is the index, 0. The extension applies to the image that follows it.
    GifByteType gce[4] = {1, 0, 0, 0};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
  }
  EGifPutImageDesc(gif, s.left, s.top, s.fw, s.fh, s.interlaced, s.global_map ? nullptr : map);
  // Red where the right half meets an even row or the left half an odd one:
  // interlaced files carry their rows in pass order, so a misplaced row shows.
  std::vector<GifPixelType> row(static_cast<size_t>(s.fw));
  auto put = [&](int y) {
    // With fw = 4, row 0 comes out as 0 0 1 1 and row 1 as 1 1 0 0.
    for (int x = 0; x < s.fw; ++x) row[static_cast<size_t>(x)] = ((x >= s.fw / 2) != (y % 2 == 1));
    EGifPutLine(gif, row.data(), s.fw);
  };
  if (s.interlaced) {
    // The library does not reorder rows, so they are supplied in pass order: for fh = 3 that is
    // row 0, then 2, then 1, the second pass being empty.
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < s.fh; y += kStep[pass]) put(y);
  } else {
    for (int y = 0; y < s.fh; ++y) put(y);
  }
  GifFreeMapObject(map);
  // Closing writes the trailer through Append, so `file` is complete only after this.
  EGifCloseFile(gif, &err);
  return file;
}

std::string MakeBmp(const BmpKind& k, int w, int h, const std::vector<Colour>& palette,
                    const std::function<uint32_t(int x, int y)>& stored) {
  // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, rounded up to 96, so
  // 12 bytes.
  const size_t stride = ((static_cast<size_t>(w) * k.bits + 31) / 32) * 4;
  const size_t masks = k.compression == 3 ? 12 : 0;
  const size_t offset = 14 + 40 + masks + palette.size() * 4;
  // Zero filling provides the row padding, the header fields not set below and the fourth byte of
  // each palette entry.
  std::string f(offset + stride * h, '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put(2, static_cast<uint32_t>(f.size()), 4);
  put(10, static_cast<uint32_t>(offset), 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
  // A negative height marks rows stored from the top down.
  put(22, static_cast<uint32_t>(k.top_down ? -h : h), 4);
  put(26, 1, 2);
  put(28, static_cast<uint32_t>(k.bits), 2);
  put(30, k.compression, 4);
  put(46, static_cast<uint32_t>(palette.size()), 4);
  for (int c = 0; c < 3 && masks; ++c) put(54 + 4 * c, k.masks[c], 4);
  for (size_t i = 0; i < palette.size(); ++i)
    for (int c = 0; c < 3; ++c) f[14 + 40 + masks + i * 4 + c] = static_cast<char>(palette[i][c]);
  for (int y = 0; y < h; ++y) {
    const size_t row = offset + stride * static_cast<size_t>(k.top_down ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const uint32_t v = stored(x, y);
      if (k.bits >= 8) {
        put(row + static_cast<size_t>(x) * (k.bits / 8), v, k.bits / 8);
      } else {
        const int bit = x * k.bits;
        // The leftmost pixel takes the highest bits: at 4 bits, x = 0 is shifted by 4 and x = 1 by
        // 0. Since pixels are ORed in, `stored` must return a value that fits in `bits`, or it
        // spills into its neighbour.
        f[row + bit / 8] = static_cast<char>(f[row + bit / 8] | v << (8 - k.bits - bit % 8));
      }
    }
  }
  return f;
}

std::string MakeRleBmp(int bits, int w, int h, const std::vector<Colour>& palette,
                       const std::string& packed) {
  std::string f = MakeBmp({"rle", bits, bits == 8 ? 1u : 2u, false, {}}, w, h, palette,
                          [](int, int) { return 0u; });
  // These compressions carry no masks, so this equals the pixel offset MakeBmp has already stored.
  // The zeroed plain pixels are cut off here and replaced by the packed data.
  const size_t offset = 14 + 40 + palette.size() * 4;
  f.resize(offset);
  f += packed;
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
  };
  // The data length has changed, so the file size is rewritten, and the image size, which MakeBmp
  // leaves at zero, is filled in.
  put32(2, static_cast<uint32_t>(f.size()));
  put32(34, static_cast<uint32_t>(packed.size()));
  return f;
}

}  // namespace fixtures

namespace fixtures {

namespace {
void PutBig(std::string& file, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    file[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * (bytes - 1 - i)));
}
void PutLittle(std::string& file, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    file[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}
}  // namespace

std::string LyingAbout(const char* kind, int w, int h) {
  const picture::Pixels px = MakeGrainyPixels(64, 48);
  const std::string k = kind;
  const auto uw = static_cast<uint32_t>(w), uh = static_cast<uint32_t>(h);
  if (k == "jpeg" || k == "progressive jpeg") {
    std::string file = EncodeJpeg(px, 90, k != "jpeg");
    // The frame header (SOF0 or SOF2): length, precision, height, width.
    for (size_t i = 2; i + 9 < file.size(); ++i)
      if (static_cast<uint8_t>(file[i]) == 0xFF && (static_cast<uint8_t>(file[i + 1]) == 0xC0 ||
                                                    static_cast<uint8_t>(file[i + 1]) == 0xC2)) {
        // Two bytes hold the size, so only the low 16 bits survive: a claim of 70000 is stored as
        // 4464.
        PutBig(file, i + 5, uh, 2);
        PutBig(file, i + 7, uw, 2);
        break;
      }
    return file;
  }
  if (k == "gif") {
    std::string file = EncodeGif({.w = 64, .h = 48, .fw = 64, .fh = 48});
    PutLittle(file, 6, uw, 2);  // the logical screen
    PutLittle(file, 8, uh, 2);
    // The search starts behind the 6-byte signature and 7-byte screen descriptor. The colour table
    // there holds only bytes 0 and 255, so the first 2C is the descriptor's own.
    const size_t image = file.find('\x2C', 13);  // the image descriptor
    if (image != std::string::npos) {
      PutLittle(file, image + 5, uw, 2);
      PutLittle(file, image + 7, uh, 2);
    }
    return file;
  }
  if (k == "png") {
    std::string file = EncodePng(px);
    PutBig(file, 16, uw, 4);
    PutBig(file, 20, uh, 4);
    // The chunk checksum covers the type and the 13 data bytes, 17 from offset 12. Without a
    // matching one, a decoder could reject the file for its checksum before looking at the size.
    PutBig(file, 29,
           static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(file.data() + 12), 17)),
           4);
    return file;
  }
  if (k == "webp") {
    std::string file = EncodeWebp(px, false);
    // The key frame's start code, then 14 bits of width and of height.
    const size_t start = file.find("\x9D\x01\x2A");
    if (start != std::string::npos) {
      // The two bits above the 14 are a scaling hint; capping at 16383 keeps them zero.
      PutLittle(file, start + 3, std::min<uint32_t>(uw, 16383), 2);
      PutLittle(file, start + 5, std::min<uint32_t>(uh, 16383), 2);
    }
    return file;
  }
  // A kind that matched none of the names above also ends up here, as a BMP.
  std::string file = picture::EncodeBmp24(px);
  PutLittle(file, 18, uw, 4);
  PutLittle(file, 22, uh, 4);
  return file;
}

}  // namespace fixtures
