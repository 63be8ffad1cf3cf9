#pragma once
#include <cstdint>

#include "platform/scoped.h"

// The glyphs of the speed buttons, with their transparency mask.
class ImageList {
 public:
  ImageList() = default;
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;
  void Create(int size);
  // Straight BGRA pixels, size x size, alpha 0 transparent.
  void Add(const uint32_t* bgra);
  HIMAGELIST Handle() const { return list_.Get(); }
  int Size() const { return size_; }

 private:
  ScopedImageList list_;
  int size_ = 0;
};
