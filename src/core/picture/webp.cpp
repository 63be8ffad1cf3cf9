// WebP through libwebp.
#include "core/picture/decode.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/picture/rows.h"

extern "C" {
#include <webp/decode.h>
}

namespace picture {

namespace {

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

}  // namespace picture
