// What the decoders share: a file's bytes read in turn, a library's fatal
// errors caught, where decoded rows go, and alpha laid over a background.
#pragma once
#include <algorithm>
#include <utility>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/picture/pixels.h"
#include "core/picture/reduce.h"

namespace picture {

inline constexpr char kOutOfMemory[] = "Out of memory";

// A file's bytes in memory, handed to a library as it reads them.
struct ByteSource {
  const uint8_t* at;
  size_t left;
  // Up to `n` bytes into `out`; how many there were.
  size_t Take(uint8_t* out, size_t n) {
    const size_t k = std::min(n, left);
    std::memcpy(out, at, k);
    at += k;
    left -= k;
    return k;
  }
};

// libjpeg and libpng report a fatal error through a function that must not
// return: it writes the reason into `job->message` and jumps to `job->jump`,
// set here, so `run` keeps all it touches in `job`, never in a frame the jump
// passes over. Memory running out on the way fails the same way.
template <typename Job>
bool Caught(Job* job, void (*run)(Job*)) {
  if (setjmp(job->jump)) return false;
  try {
    run(job);
  } catch (const std::bad_alloc&) {
    std::snprintf(job->message, sizeof job->message, "%s", kOutOfMemory);
    return false;
  }
  return true;
}

// `run` as Caught has it, then `release` frees the library's own memory
// whichever way it went; `out` gets the job's picture, or `error` the reason.
template <typename Job, typename Release>
bool RunCatching(Job* job, void (*run)(Job*), Release release, Decoded& out, std::string& error) {
  const bool ok = Caught(job, run);
  release(job);
  if (!ok) {
    error = job->message;
    return false;
  }
  out = std::move(job->result);
  return true;
}

// Where the decoded rows of a picture of `full` go: into the picture itself, or,
// when the cover asks for less, through a reducer, so that the whole picture is
// never held; or, for a part of it, only that part's pixels. Rows come one at a
// time, in any order.
class RowSink {
 public:
  // False when the result cannot be held.
  // `in_order`: rows come top to bottom or bottom to top, whole.
  bool Start(Size full, const CoverFor& cover_for, const CropFor& crop_for = nullptr,
             bool in_order = false) {
    crop_ = CropOf(full, crop_for);
    cropping_ = crop_ != WholeOf(full);
    const Size target = cropping_ ? full : ReducedSize(full, cover_for);
    reduce_ = target != full;
    if (reduce_ || cropping_) scratch_.resize(static_cast<size_t>(full.width) * 3);
    if (cropping_) return pixels_.Allocate(crop_.width, crop_.height);
    if (!reduce_) return pixels_.Allocate(full.width, full.height);
    return reducer_.Start(full, target, in_order);
  }
  // Where source row y is to be written: full.width pixels, blue, green, red.
  uint8_t* Row(int y) { return reduce_ || cropping_ ? scratch_.data() : pixels_.Row(y); }
  // Row y has been written.
  void Done(int y) {
    if (reduce_) reducer_.AddRow(y, scratch_.data());
    if (cropping_ && Wanted(y))
      std::memcpy(pixels_.Row(y - crop_.top), scratch_.data() + static_cast<size_t>(crop_.left) * 3,
                  static_cast<size_t>(crop_.width) * 3);
  }
  // `count` pixels of row y at columns x0, x0 + step, ...
  void Span(int y, int x0, int step, const uint8_t* bgr, int count) {
    if (reduce_) return reducer_.AddSpan(y, x0, step, bgr, count);
    if (!Wanted(y)) return;
    uint8_t* row = pixels_.Row(y - crop_.top);
    for (int i = 0, x = x0; i < count && x < crop_.left + crop_.width; ++i, x += step, bgr += 3)
      if (x >= crop_.left) std::memcpy(row + static_cast<size_t>(x - crop_.left) * 3, bgr, 3);
  }
  // The last source row anything is wanted from: a decoder may stop after it.
  int LastRow() const { return crop_.top + crop_.height - 1; }
  Pixels Finish() { return reduce_ ? reducer_.Finish() : std::move(pixels_); }

 private:
  bool Wanted(int y) const { return y >= crop_.top && y < crop_.top + crop_.height; }
  bool reduce_ = false, cropping_ = false;
  Rect crop_;
  Pixels pixels_;
  Reducer reducer_;
  std::vector<uint8_t> scratch_;
};

// `count` pixels of blue, green, red and alpha laid over `background`, and, with
// `cover`, how much of each they cover.
inline void LayOver(const uint8_t* bgra, int count, const Background& background, uint8_t* bgr,
                    uint8_t* cover) {
  for (int i = 0; i < count; ++i, bgra += 4, bgr += 3) {
    const int a = bgra[3];
    for (int c = 0; c < 3; ++c)
      bgr[c] = static_cast<uint8_t>((bgra[c] * a + background.bgr[c] * (255 - a) + 127) / 255);
    if (cover) {
      std::memset(cover, a, 3);
      cover += 3;
    }
  }
}

}  // namespace picture
