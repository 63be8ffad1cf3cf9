// Which decoder a picture takes, and the decoders over a file's bytes in
// memory: no windows.h, so they run (and are fuzzed) natively. A format is
// added by its own file here and one line in Decode's dispatch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/picture/pixels.h"

namespace picture {

enum class Format { kUnknown, kBmp, kIco, kWmf, kEmf, kJpeg, kGif, kPng, kWebp, kHeic, kAvif };

// The formats the program takes only when the user turns them on.
struct ExtraFormats {
  bool png = false;
  bool webp = false;
  bool heic = false;  // .heic, .heif, .hif
  bool avif = false;
  bool operator==(const ExtraFormats&) const = default;
};

// By the extension alone (ExtractFileExt, compared lower-cased): png, webp,
// heic (heif, hif) and avif only where `extra` turns them on; anything else,
// htm and html included, is kUnknown.
Format FormatOf(std::string_view path, ExtraFormats extra = {});

// Whether the program decodes pictures of `format` itself (a plain BMP, JPEG,
// GIF, PNG, WebP, HEIF, AVIF); icons and metafiles only the system draws.
inline bool Decodable(Format format) {
  return format == Format::kBmp || format == Format::kJpeg || format == Format::kGif ||
         format == Format::kPng || format == Format::kWebp || format == Format::kHeic ||
         format == Format::kAvif;
}

// HEIF or AVIF: libheif's, the one kind that may hold a dynamic desktop's
// schedule and that Windows shows only with codecs of its own.
inline bool Heif(Format format) {
  return format == Format::kHeic || format == Format::kAvif;
}

// Whether the program takes pictures of `format` only where the user turns it on.
inline bool Extra(Format format) {
  return format == Format::kPng || format == Format::kWebp || Heif(format);
}

// A whole JPEG, GIF, PNG, WebP, HEIF or AVIF file by `format`, reduced for `cover_for` where
// it can be, or only the part `crop_for` asks; any other format is refused with
// a reason.
// For HEIF and AVIF, `heif_index` names which of the file's top-level pictures
// (a dynamic desktop's schedule chooses), -1 the primary one.
bool Decode(Format format, std::string_view file, const CoverFor& cover_for, Decoded& out,
            std::string& error, bool coverage = false, Background background = {},
            const CropFor& crop_for = nullptr, bool upright = false, int heif_index = -1);

// The smallest of libjpeg's scales n/8 (n = 1..8) whose result is still at least
// `cover` in both directions; 8 when `cover` is empty or larger than the picture.
int JpegScaleFor(Size picture, Size cover);

// JPEG through libjpeg. With `cover_for`, the DCT scaling reduces the picture to
// the smallest scale that still covers what it asks; `size` stays the full one.
// On failure returns false with a reason in `error` and leaves `out` as it was.
// With `crop_for`, only the rows and columns of the part are decoded.
// With `upright`, a photo shows turned as its EXIF Orientation tag says: the
// cover, the part, `size` and the pixels are those of the turned picture.
bool DecodeJpeg(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
                std::string& error, const CropFor& crop_for = nullptr, bool upright = false);

// The first frame of a GIF through giflib, on the logical screen's canvas. With
// `cover_for`, a canvas larger than the cover is reduced to it line by line, so
// the whole canvas is never held.
// With `coverage`, a picture with a transparent colour also gives what it covers.
bool DecodeGif(const uint8_t* data, size_t size, Decoded& out, std::string& error,
               const CoverFor& cover_for = nullptr, bool coverage = false,
               Background background = {}, const CropFor& crop_for = nullptr);

// PNG through libpng, rows (and an interlaced picture's passes) reduced on the
// way to what `cover_for` asks, so a large picture is never held whole. Alpha
// and a transparent colour are laid over `background`; with `coverage` the
// transparency is given as well.
bool DecodePng(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
               std::string& error, bool coverage = false, Background background = {},
               const CropFor& crop_for = nullptr);

// A still WebP (lossy or lossless) through libwebp, scaled while decoding to
// what `cover_for` asks. Alpha as for PNG. An animation is refused.
bool DecodeWebp(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
                std::string& error, bool coverage = false, Background background = {},
                const CropFor& crop_for = nullptr);

// The primary picture of a HEIF or AVIF file through libheif (libde265 for
// HEVC, dav1d for AV1): turned, mirrored and cropped as the file's own
// properties say (its EXIF is never applied on top), a grid's tiles joined,
// more than 8 bits per sample reduced to 8, monochrome as grey. Alpha as for
// PNG. The picture is decoded whole (libheif gives no less) and its rows then
// go through the reducer or into the part. A file with no still picture is
// refused. With `index`, the file's top-level picture of that index instead,
// where it has one (the primary where not).
bool DecodeHeif(const uint8_t* data, size_t size, const CoverFor& cover_for, Decoded& out,
                std::string& error, bool coverage = false, Background background = {},
                const CropFor& crop_for = nullptr, int index = -1);

// The XMP packet a HEIF or AVIF file's primary picture carries; "" where it
// carries none or the file cannot be read.
std::string HeifXmp(const uint8_t* data, size_t size);

}  // namespace picture
