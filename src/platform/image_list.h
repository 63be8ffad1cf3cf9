#pragma once
#include <cstdint>

#include "platform/scoped.h"

// The glyphs of the speed buttons, with their transparency mask, and the same
// glyphs for the system's high-contrast schemes.
class ImageList {
 public:
  ImageList() = default;
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;
  void Create(int size);
  // Straight BGRA pixels, size x size, alpha 0 transparent; `contrast` in the
  // high-contrast colours.
  void Add(const uint32_t* bgra, const uint32_t* contrast);
  // The list to draw from now: the high-contrast one while the system's
  // high-contrast setting is on.
  HIMAGELIST Handle() const;
  int Size() const { return size_; }

 private:
  static void AddTo(HIMAGELIST list, int size, const uint32_t* bgra);
  ScopedImageList list_, contrast_;
  int size_ = 0;
};
