#include "picture_fixtures.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

extern "C" {
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
}

namespace fixtures {

picture::Pixels MakePixels(int w, int h, const uint8_t* bgr) {
  picture::Pixels px;
  if (!px.Allocate(w, h)) throw std::runtime_error("bad fixture size");
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = px.Row(y) + x * 3;
      if (bgr) {
        std::memcpy(p, bgr, 3);
      } else {
        p[0] = static_cast<uint8_t>(x * 255 / w);
        p[1] = static_cast<uint8_t>(y * 255 / h);
        p[2] = static_cast<uint8_t>((x ^ y) & 0xFF);
      }
    }
  return px;
}

picture::Pixels MakeGrainyPixels(int w, int h) {
  picture::Pixels px = MakePixels(w, h);
  uint32_t state = 12345;
  for (uint8_t& b : px.data) {
    state = state * 1103515245u + 12345u;
    int v = b + static_cast<int>((state >> 16) % 64) - 32;
    b = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  return px;
}

std::string EncodePng(const picture::Pixels& px, PngKind kind, const AlphaAt& alpha) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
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
  const int colour =
      (kind.gray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB) | (alpha ? PNG_COLOR_MASK_ALPHA : 0);
  const int bytes = kind.sixteen ? 2 : 1;
  png_set_IHDR(png, info, static_cast<png_uint_32>(px.width), static_cast<png_uint_32>(px.height),
               kind.sixteen ? 16 : 8, colour,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(px.height));
  std::vector<png_bytep> pointers;
  for (int y = 0; y < px.height; ++y) {
    std::vector<uint8_t>& row = rows[static_cast<size_t>(y)];
    for (int x = 0; x < px.width; ++x) {
      const uint8_t* p = px.Row(y) + x * 3;
      std::vector<uint8_t> samples =
          kind.gray ? std::vector<uint8_t>{p[1]} : std::vector<uint8_t>{p[2], p[1], p[0]};
      if (alpha) samples.push_back(alpha(x, y));
      // 16-bit samples repeat the byte, so they narrow back to it exactly.
      for (uint8_t v : samples)
        for (int b = 0; b < bytes; ++b) row.push_back(v);
    }
    pointers.push_back(row.data());
  }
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
    picture.use_argb = 1;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool ok =
        WebPPictureImportBGRA(&picture, bgra.data(), px.width * 4) && WebPEncode(&config, &picture);
    WebPPictureFree(&picture);
    std::string out(reinterpret_cast<char*>(writer.mem), writer.size);
    WebPMemoryWriterClear(&writer);
    if (!ok) throw std::runtime_error("WebP fixture failed");
    return out;
  }
  uint8_t* data = nullptr;
  const size_t size =
      lossless ? WebPEncodeLosslessBGRA(bgra.data(), px.width, px.height, px.width * 4, &data)
               : WebPEncodeBGRA(bgra.data(), px.width, px.height, px.width * 4, 90, &data);
  if (size == 0) throw std::runtime_error("WebP fixture failed");
  std::string out(reinterpret_cast<char*>(data), size);
  WebPFree(data);
  return out;
}

std::string EncodeJpeg(const picture::Pixels& px, int quality, bool progressive, bool gray) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&c, &out, &out_size);
  c.image_width = static_cast<JDIMENSION>(px.width);
  c.image_height = static_cast<JDIMENSION>(px.height);
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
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
  std::string file(reinterpret_cast<char*>(out), out_size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return file;
}

namespace {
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
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, s.w, s.h, 1, 0, s.global_map ? map : nullptr);
  if (s.transparent) {
    GifByteType gce[4] = {1, 0, 0, 0};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
  }
  EGifPutImageDesc(gif, s.left, s.top, s.fw, s.fh, s.interlaced, s.global_map ? nullptr : map);
  // Red where the right half meets an even row or the left half an odd one:
  // interlaced files carry their rows in pass order, so a misplaced row shows.
  std::vector<GifPixelType> row(static_cast<size_t>(s.fw));
  auto put = [&](int y) {
    for (int x = 0; x < s.fw; ++x) row[static_cast<size_t>(x)] = ((x >= s.fw / 2) != (y % 2 == 1));
    EGifPutLine(gif, row.data(), s.fw);
  };
  if (s.interlaced) {
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < s.fh; y += kStep[pass]) put(y);
  } else {
    for (int y = 0; y < s.fh; ++y) put(y);
  }
  GifFreeMapObject(map);
  EGifCloseFile(gif, &err);
  return file;
}

std::string MakeBmp(const BmpKind& k, int w, int h, const std::vector<Colour>& palette,
                    const std::function<uint32_t(int x, int y)>& stored) {
  const size_t stride = ((static_cast<size_t>(w) * k.bits + 31) / 32) * 4;
  const size_t masks = k.compression == 3 ? 12 : 0;
  const size_t offset = 14 + 40 + masks + palette.size() * 4;
  std::string f(offset + stride * h, '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put(2, static_cast<uint32_t>(f.size()), 4);
  put(10, static_cast<uint32_t>(offset), 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(w), 4);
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
  const size_t offset = 14 + 40 + palette.size() * 4;
  f.resize(offset);
  f += packed;
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
  };
  put32(2, static_cast<uint32_t>(f.size()));
  put32(34, static_cast<uint32_t>(packed.size()));
  return f;
}

}  // namespace fixtures
