/*
 * Sizes the buffer that decoded pixels go into and settles which part of a picture is delivered.
 */
#include "core/picture/pixels.h"

#include <algorithm>
#include <cstdint>

namespace picture {

bool Pixels::Allocate(int w, int h) {
  if (w <= 0 || h <= 0 || int64_t{w} * h > kMaxPixels) return false;
  width = w;
  height = h;
  // Rounds up to a multiple of four: 5 pixels take 15 bytes, stored as 16.
  stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  data.assign(stride * static_cast<size_t>(h), 0);
  return true;
}

Rect CropOf(Size full, const CropFor& crop_for) {
  const Rect whole = WholeOf(full);
  if (!crop_for) return whole;
  const Rect r = crop_for(full);
  const int left = std::clamp(r.left, 0, full.width), top = std::clamp(r.top, 0, full.height);
  // Added in 64 bits, as left + width may pass an int. A left of -10 and width of 30 give 0 to 20.
  const int right = std::clamp(int64_t{r.left} + std::max(r.width, 0), int64_t{left},
                               int64_t{full.width}),
            bottom = std::clamp(int64_t{r.top} + std::max(r.height, 0), int64_t{top},
                                int64_t{full.height});
  if (right == left || bottom == top) return whole;
  return {left, top, right - left, bottom - top};
}

}  // namespace picture
