/*
 * Keeps each glyph in two image lists, one in ordinary and one in high-contrast colours, and
 * chooses between them at every Handle call. Create comes before Add, since it makes both lists
 * and sets the size by which Add reads the pixels.
 */
#include "platform/image_list.h"

#include <vector>

#include "platform/libraries.h"

void ImageList::Create(int size) {
  size_ = size;
  list_.Reset(comctl::ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 6, 2));
  contrast_.Reset(comctl::ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 6, 2));
}

HIMAGELIST ImageList::Handle() const {
  return HighContrast() ? contrast_.Get() : list_.Get();
}

void ImageList::Add(const uint32_t* bgra, const uint32_t* contrast) {
  AddTo(list_.Get(), size_, bgra);
  AddTo(contrast_.Get(), size_, contrast);
}

void ImageList::AddTo(HIMAGELIST list, int size, const uint32_t* bgra) {
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB};
  void* bits = nullptr;
  ScopedBitmap colour(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!colour) return;
  // The list wants premultiplied colour beside the alpha.
  auto* out = static_cast<uint32_t*>(bits);
  // CreateBitmap takes rows padded to 16 bits: a size of 20 gives (35 / 16) * 2 = 4 bytes, not 3.
  const int mask_stride = ((size + 15) / 16) * 2;  // monochrome rows are whole words
  std::vector<uint8_t> mask_bits(static_cast<size_t>(mask_stride * size), 0);
  for (int i = 0; i < size * size; ++i) {
    uint32_t p = bgra[i], a = p >> 24;
    // Rounded to nearest: 200 at alpha 128 gives 25727 / 255 = 100. A channel of 255 gives the
    // alpha itself, so none exceeds it.
    auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
    out[i] = pm(p & 0xFF) | pm((p >> 8) & 0xFF) << 8 | pm((p >> 16) & 0xFF) << 16 | a << 24;
    if (a < 128)
      mask_bits[static_cast<size_t>((i / size) * mask_stride + (i % size) / 8)] |=
          static_cast<uint8_t>(0x80 >> (i % 8));
  }
  ScopedBitmap mask(CreateBitmap(size, size, 1, 1, mask_bits.data()));
  comctl::ImageList_Add(list, colour.Get(), mask.Get());
}
