// Pictures made smaller on their way from a decoder, and resized.
#pragma once
#include <cstdint>
#include <vector>

#include "core/picture/pixels.h"

namespace picture {

// The size a picture of `full` is reduced to for `cover_for`: the cover where the
// picture is larger in either direction, clipped to the picture; else `full`.
Size ReducedSize(Size full, const CoverFor& cover_for);

// Pixels reduced by area averaging: each source pixel adds to the target pixel
// it falls in, so rows may come in any order (an interlaced GIF) and the source
// is never held whole.
class Reducer {
 public:
  // `target` no larger than `source` in either direction; false when the target
  // cannot be held. With `in_order`, rows come top to bottom or bottom to top,
  // never back, so the sums of one target row at a time are all it holds.
  bool Start(Size source, Size target, bool in_order = false);
  // Row y of the source: source.width pixels, blue, green, red.
  void AddRow(int y, const uint8_t* bgr) { AddSpan(y, 0, 1, bgr, source_.width); }
  // `count` pixels of row y at columns x0, x0 + step, ...: a pass of an
  // interlaced picture.
  void AddSpan(int y, int x0, int step, const uint8_t* bgr, int count);
  // The averaged target; the reducer is spent.
  Pixels Finish();

 private:
  void FinishRow(int ty, const uint64_t* sums);
  Size source_, target_;
  std::vector<int> column_;                     // source x -> target x
  std::vector<uint32_t> per_column_, per_row_;  // source pixels per target column, row
  std::vector<uint64_t> sums_;                  // of every target row, or of `row_` alone in order
  bool in_order_ = false;
  int row_ = -1;
  Pixels out_;
};

// `pixels` at `target`: averaged where it shrinks, interpolated between the four
// nearest pixels where it grows.
Pixels Resize(const Pixels& pixels, Size target);

// The part `shown` of `from` stretched to `full` (no smaller than `from`), by
// the pixels' centres: a target pixel t lies at (t + 0.5) * source / full - 0.5
// in the source, in 1/256ths, between its two nearest pixels.
Pixels Stretched(const Pixels& from, Size full, Rect shown);

}  // namespace picture
