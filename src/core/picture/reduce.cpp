// Pictures made smaller on the way, and resized.
#include "core/picture/reduce.h"

#include <algorithm>
#include <cstdint>

namespace picture {

Size ReducedSize(Size full, const CoverFor& cover_for) {
  if (!cover_for) return full;
  const Size cover = cover_for(full);
  if (cover.width <= 0 || cover.height <= 0) return full;
  // Each side is limited on its own: a 1000x50 picture with a cover of 200x100 becomes 200x50.
  if (cover.width >= full.width && cover.height >= full.height) return full;
  return {std::min(cover.width, full.width), std::min(cover.height, full.height)};
}

bool Reducer::Start(Size source, Size target, bool in_order) {
  // A target larger than the source would leave target pixels no source pixel falls in, and
  // FinishRow would divide by zero. The limit is an eighth of kMaxPixels because each sum takes
  // eight bytes where a channel takes one.
  if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0 ||
      target.width > source.width || target.height > source.height ||
      int64_t{target.width} * target.height > kMaxPixels / 8 ||
      !out_.Allocate(target.width, target.height))
    return false;
  source_ = source;
  target_ = target;
  in_order_ = in_order;
  row_ = -1;
  column_.resize(static_cast<size_t>(source.width));
  per_column_.assign(static_cast<size_t>(target.width), 0);
  per_row_.assign(static_cast<size_t>(target.height), 0);
  for (int x = 0; x < source.width; ++x) {
    // From 10 columns to 4, columns 0 to 9 go to 0 0 0 1 1 2 2 2 3 3, so the counts are 3, 2, 3,
    // 2. The counts differ, which is why they are kept per column.
    column_[static_cast<size_t>(x)] = static_cast<int>(int64_t{x} * target.width / source.width);
    ++per_column_[static_cast<size_t>(column_[static_cast<size_t>(x)])];
  }
  for (int y = 0; y < source.height; ++y)
    ++per_row_[static_cast<size_t>(int64_t{y} * target.height / source.height)];
  sums_.assign(static_cast<size_t>(target.width) * (in_order ? 1 : target.height) * 3, 0);
  return true;
}

void Reducer::AddSpan(int y, int x0, int step, const uint8_t* bgr, int count) {
  if (y < 0 || y >= source_.height || x0 < 0 || step < 1) return;
  // Must stay the same formula as the one that fills per_row_ in Start, or sums and counts would
  // disagree.
  const int ty = static_cast<int>(int64_t{y} * target_.height / source_.height);
  uint64_t* row = sums_.data();
  if (!in_order_) {
    row += static_cast<size_t>(ty) * target_.width * 3;
  } else if (ty != row_) {
    // A new target row means the last one is complete, so it is averaged and its sums are cleared
    // for reuse. Going back to an earlier row would overwrite its finished average.
    if (row_ >= 0) FinishRow(row_, sums_.data());
    std::fill(sums_.begin(), sums_.end(), 0);
    row_ = ty;
  }
  for (int i = 0, x = x0; i < count && x < source_.width; ++i, x += step, bgr += 3) {
    uint64_t* p = row + static_cast<size_t>(column_[static_cast<size_t>(x)]) * 3;
    p[0] += bgr[0];
    p[1] += bgr[1];
    p[2] += bgr[2];
  }
}

void Reducer::FinishRow(int y, const uint64_t* sum) {
  uint8_t* row = out_.Row(y);
  for (int x = 0; x < target_.width; ++x) {
    const uint64_t n =
        uint64_t{per_row_[static_cast<size_t>(y)]} * per_column_[static_cast<size_t>(x)];
    // Adding n / 2 rounds to nearest: a sum of 7 over 2 pixels gives 4, not 3.
    for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<uint8_t>((sum[x * 3 + c] + n / 2) / n);
  }
}

Pixels Reducer::Finish() {
  if (in_order_) {
    // The last target row is still open, since no later row came to close it.
    if (row_ >= 0) FinishRow(row_, sums_.data());
  } else {
    for (int y = 0; y < target_.height; ++y)
      FinishRow(y, sums_.data() + static_cast<size_t>(y) * target_.width * 3);
  }
  sums_ = {};
  return std::move(out_);
}

Pixels Stretched(const Pixels& from, Size full, Rect shown) {
  Pixels out;
  if (!out.Allocate(shown.width, shown.height)) return {};
  auto map = [](int t, int tn, int sn) {
    // Works in 1/256ths of a source pixel. From 2 pixels to 4, t = 1 gives 192 - 128 = 64, a
    // quarter of the way from pixel 0 to pixel 1; t = 0 gives -64, held at 0.
    int64_t v = ((2 * int64_t{t} + 1) * sn * 256) / (2 * int64_t{tn}) - 128;
    return std::clamp<int64_t>(v, 0, (int64_t{sn} - 1) * 256);
  };
  for (int y = 0; y < shown.height; ++y) {
    const int64_t fy = map(shown.top + y, full.height, from.height);
    const int y0 = static_cast<int>(fy >> 8), y1 = std::min(y0 + 1, from.height - 1);
    const int wy = static_cast<int>(fy & 255);
    const uint8_t *r0 = from.Row(y0), *r1 = from.Row(y1);
    uint8_t* o = out.Row(y);
    for (int x = 0; x < shown.width; ++x) {
      const int64_t fx = map(shown.left + x, full.width, from.width);
      const int x0 = static_cast<int>(fx >> 8), x1 = std::min(x0 + 1, from.width - 1);
      const int wx = static_cast<int>(fx & 255);
      for (int c = 0; c < 3; ++c) {
        const int top = r0[x0 * 3 + c] * (256 - wx) + r0[x1 * 3 + c] * wx;
        const int bottom = r1[x0 * 3 + c] * (256 - wx) + r1[x1 * 3 + c] * wx;
        // The two weights multiply to a total of 65536, so the shift by 16 divides it out and
        // 32768 rounds.
        o[x * 3 + c] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
      }
    }
  }
  return out;
}

Pixels Resize(const Pixels& src, Size target) {
  // Shrink first where the target is smaller, so no pixel of the source is
  // skipped, then stretch what is left.
  const Size mid{std::min(src.width, target.width), std::min(src.height, target.height)};
  // Declared outside the block below because `from` may point to it until the end. Going from
  // 100x50 to 50x100, it holds 50x50, which is then stretched in height alone.
  Pixels shrunk;
  const Pixels* from = &src;
  if (mid.width < src.width || mid.height < src.height) {
    Reducer r;
    // Rows are fed top to bottom, so one row of sums is enough. Empty pixels tell the caller of
    // failure.
    if (!r.Start({src.width, src.height}, mid, true)) return {};
    for (int y = 0; y < src.height; ++y) r.AddRow(y, src.Row(y));
    shrunk = r.Finish();
    from = &shrunk;
  }
  if (mid == target) return from == &src ? src : shrunk;
  return Stretched(*from, target, WholeOf(target));
}

}  // namespace picture
