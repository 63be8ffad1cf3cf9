// The picture decoders on any bytes: a file decodes or is refused with a reason,
// and what decodes has the pixels its size promises.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/picture_decode.h"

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
  {
    std::string error;
    picture::BmpLayout layout;
    const bool parsed = picture::ParseBmp(data, size, size, layout, error);
    if (!parsed && error.empty()) std::abort();  // every refusal says why
    if (parsed && layout.Plain()) {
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
