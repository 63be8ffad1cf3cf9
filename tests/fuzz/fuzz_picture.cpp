// The picture decoders on any bytes: a file decodes or is refused with a reason,
// and what decodes has the pixels its size promises.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/orientation.h"
#include "core/picture/bmp.h"
#include "core/picture/decode.h"
#include "core/placement.h"

using picture::Decoded;
using picture::Size;

namespace {

void Check(bool ok, const Decoded& d, const std::string& error) {
  if (!ok) {
    if (error.empty()) std::abort();
    return;
  }
  const auto& p = d.pixels;
  if (p.width <= 0 || p.height <= 0 || p.stride < static_cast<size_t>(p.width) * 3 ||
      p.data.size() < p.stride * static_cast<size_t>(p.height))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    Decoded d;
    std::string error;
    Check(picture::DecodeJpeg(
              data, size,
              [](Size) {
                return Size{7, 5};
              },
              d, error),
          d, error);
  }
  {
    Decoded d;
    std::string error;
    Check(picture::DecodeJpeg(data, size, nullptr, d, error), d, error);
  }
  // A photo turned as its EXIF block says, whole, reduced and in part.
  const int orientation = picture::JpegOrientation(data, size);
  if (orientation < 1 || orientation > 8) std::abort();
  for (const bool part : {false, true}) {
    Decoded d;
    std::string error;
    const bool ok = picture::DecodeJpeg(
        data, size,
        [](Size) {
          return Size{7, 5};
        },
        d, error,
        part ? picture::CropFor([](Size full) {
          return place::MiddlePart(full, {full.width / 2 + 1, full.height / 3 + 1});
        })
             : nullptr,
        true);
    Check(ok, d, error);
    if (ok && part &&
        (d.pixels.width > d.size.width / 2 + 1 || d.pixels.height > d.size.height / 3 + 1))
      std::abort();  // the part is one of the turned photo
  }
  {
    Decoded d;
    std::string error;
    Check(picture::DecodeGif(data, size, d, error), d, error);
  }
  {
    Decoded d;
    std::string error;
    Check(picture::DecodeGif(data, size, d, error, [](Size) { return Size{5, 3}; }), d, error);
  }
  // PNG, WebP and HEIF (AVIF takes the same way), whole and reduced, with and without what they
  // cover. A whole picture only where it is small: a header may claim gigabytes in a few bytes, and
  // zeroing them would leave the fuzzer no time for anything else.
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const picture::CoverFor small_whole = [](Size full) {
    return int64_t{full.width} * full.height <= (1 << 16) ? full : Size{64, 64};
  };
  for (picture::Format format :
       {picture::Format::kPng, picture::Format::kWebp, picture::Format::kHeic})
    for (const picture::CoverFor& cover : {small_whole, picture::CoverFor([](Size) {
                                             return Size{6, 4};
                                           })}) {
      Decoded d;
      std::string error;
      const bool ok = picture::Decode(format, file, cover, d, error, true);
      Check(ok, d, error);
      if (ok && !d.coverage.data.empty() &&
          (d.coverage.width != d.pixels.width || d.coverage.height != d.pixels.height))
        std::abort();  // what a picture covers is given at its pixels' size
    }
  // A part of each picture, as the desktop's converter asks for what shows.
  for (picture::Format format : {picture::Format::kJpeg, picture::Format::kGif,
                                 picture::Format::kPng, picture::Format::kWebp}) {
    Decoded d;
    std::string error;
    const picture::CropFor part = [](Size full) {
      return place::MiddlePart(full, {full.width / 3 + 1, full.height / 4 + 1});
    };
    const bool ok = picture::Decode(format, file, nullptr, d, error, true, {}, part);
    Check(ok, d, error);
    if (ok && (d.pixels.width > d.size.width / 3 + 1 || d.pixels.height > d.size.height / 4 + 1))
      std::abort();  // never more than the part
  }
  {
    std::string error;
    picture::BmpLayout layout;
    const bool parsed = picture::ParseBmp(data, size, size, layout, error);
    if (!parsed && error.empty()) std::abort();  // every refusal says why
    if (parsed && layout.ReadHere()) {
      auto read = [&](uint64_t at, uint8_t* buf, size_t n) {
        if (at > size || n > size - at) return false;
        std::memcpy(buf, data + at, n);
        return true;
      };
      for (const picture::CoverFor& cover : {picture::CoverFor(), picture::CoverFor([](Size) {
                                               return Size{3, 2};
                                             })}) {
        Decoded d;
        std::string e;
        Check(picture::DecodeBmp(layout, read, cover, d, e), d, e);
      }
    }
  }
  return 0;
}
