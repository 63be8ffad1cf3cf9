// BMP: its headers checked, its pixels read a band at a time, and written.
#include "core/picture/bmp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/picture/rows.h"

namespace picture {

// The layout is built aside and moved to `out` at the very end, so a refusal leaves `out` as it
// was. `size` bounds what may be read from `data`, while the pixel data, which need not be there,
// is only checked against `file_size`.
bool ParseBmp(const uint8_t* data, size_t size, uint64_t file_size, BmpLayout& out,
              std::string& error) {
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(data[at] | data[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  // 26 bytes are the file header and the smallest picture header, enough for each read up to the
  // check for the 40-byte kind.
  if (size < 14 + 12 || file_size < 14 + 12 || data[0] != 'B' || data[1] != 'M') {
    error = "Not a bitmap";
    return false;
  }
  const uint32_t offset = u32(10), header = u32(14);
  int64_t w, h;
  uint32_t bpp, compression = 0, image_size = 0, colours = 0;
  if (header == 12) {  // the old OS/2 header
    // The old header has 16-bit fields: the width unsigned, the height signed.
    w = u16(18), h = static_cast<int16_t>(u16(20)), bpp = u16(24);
  } else if (header >= 40 && size >= 14 + 40) {
    w = static_cast<int32_t>(u32(18)), h = static_cast<int32_t>(u32(22)), bpp = u16(28);
    compression = u32(30), image_size = u32(34), colours = u32(46);
  } else {
    error = "Bitmap header is damaged";
    return false;
  }
  // A negative height marks rows stored top-down. In 64 bits even the lowest 32-bit value can be
  // negated, and the product below cannot overflow.
  const int64_t rows = h < 0 ? -h : h;
  if (w <= 0 || rows == 0 || w * rows > kMaxPixels || bpp == 0 || bpp > 32 || offset > file_size) {
    error = "Bitmap header is damaged";
    return false;
  }
  const bool rle = compression == 1 || compression == 2;  // BI_RLE8, BI_RLE4
  // Stored rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes.
  const int64_t stride = ((w * bpp + 31) / 32) * 4;
  // Run-length rows have no fixed length, so the header's own byte count must serve.
  const int64_t needed = rle ? image_size : stride * rows;
  if (static_cast<int64_t>(file_size - offset) < needed) {
    error = "Bitmap file is truncated";
    return false;
  }
  BmpLayout l;
  l.size = {static_cast<int>(w), static_cast<int>(rows)};
  l.top_down = h < 0;
  l.bits = static_cast<int>(bpp);
  l.compression = compression;
  l.offset = offset;
  l.stride = static_cast<size_t>(stride);
  l.packed = rle ? image_size : 0;
  // Colours for the plain kinds that need them; what the file lacks stays black.
  // In 64 bits: a header size near 4 GiB must not wrap a 32-bit offset round
  // to before the buffer.
  uint64_t at = uint64_t{14} + header;
  if (compression == 3 && size >= 14 + 40 + 12) {
    for (int c = 0; c < 3; ++c) l.masks[c] = u32(14 + 40 + 4 * c);
    // After a 40-byte header the masks stand between it and the palette. A longer header holds
    // them itself at the same place, so `at` is already past them.
    if (header == 40) at += 12;
  } else if (bpp == 16) {
    // Without masks of its own a 16-bit pixel has five bits per channel, the top bit unused.
    l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
  } else if (bpp == 32) {
    l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF;
  }
  if (bpp <= 8) {
    // Palette entries take three bytes after the old header and four after the others; only blue,
    // green and red are kept.
    const size_t entry = header == 12 ? 3 : 4;
    // A count of zero, or one too large for the bit depth, gives the full table: 256 entries at 8
    // bits.
    size_t count = colours && colours < (1u << bpp) ? colours : (size_t{1} << bpp);
    l.palette.assign(count * 3, 0);
    // Stops at the end of the bytes at hand or where the pixel data begins, whichever comes first.
    for (size_t i = 0; i < count && at + entry * (i + 1) <= std::min<uint64_t>(size, offset); ++i)
      std::memcpy(&l.palette[i * 3], data + static_cast<size_t>(at + entry * i), 3);
  }
  out = std::move(l);
  return true;
}

// ParseBmp lets other compressions and odd bit depths through, so this must be asked before
// decoding, as DecodeBmp does.
bool BmpLayout::ReadHere() const {
  if (compression == 0)
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  if (compression == 1 || compression == 2) return bits == (compression == 1 ? 8 : 4);
  return compression == 3 && (bits == 16 || bits == 32);
}

namespace {

// One colour channel of a packed pixel, widened to eight bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  // Shifts the mask down to its lowest set bit: 0x03E0 gives shift 5 and max 31. A zero mask
  // returns early, as the search for a set bit would never end.
  explicit Channel(uint32_t m) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    max = m >> shift;
  }
  uint8_t Of(uint32_t v) const {
    // Scales so that the channel's largest value becomes 255: with max 31, 16 gives 16 * 255 / 31
    // = 131. A channel without a mask stays 0.
    return max ? static_cast<uint8_t>(((v & mask) >> shift) * 255 / max) : 0;
  }
};

void BmpRowToBgr(const BmpLayout& l, const uint8_t* in, uint8_t* out, const Channel (&ch)[3]) {
  const int w = l.size.width;
  const size_t colours = l.palette.size() / 3;
  switch (l.bits) {
    case 24:
      std::memcpy(out, in, static_cast<size_t>(w) * 3);
      return;
    case 16:
    case 32:
      for (int x = 0; x < w; ++x, out += 3) {
        uint32_t v =
            l.bits == 16
                ? static_cast<uint32_t>(in[2 * x] | in[2 * x + 1] << 8)
                : static_cast<uint32_t>(in[4 * x] | in[4 * x + 1] << 8 | in[4 * x + 2] << 16 |
                                        static_cast<uint32_t>(in[4 * x + 3]) << 24);
        // The masks are held red, green, blue, while the output is blue, green, red.
        out[0] = ch[2].Of(v), out[1] = ch[1].Of(v), out[2] = ch[0].Of(v);
      }
      return;
    default:  // 1, 4 or 8 bits: palette indices, most significant bits first
      for (int x = 0; x < w; ++x, out += 3) {
        const int bit = x * l.bits;
        // At 4 bits, x = 1 starts at bit 4, so the shift is 8 - 4 - 4 = 0 and the low half is
        // taken; x = 0 takes the high half.
        const size_t idx = (in[bit / 8] >> (8 - l.bits - bit % 8)) & ((1u << l.bits) - 1);
        // An index beyond a short palette shows black instead of reading past the table.
        if (idx < colours)
          std::memcpy(out, &l.palette[idx * 3], 3);
        else
          out[0] = out[1] = out[2] = 0;
      }
  }
}

// The bytes of run-length data, a block at a time; zero past their end.
class PackedBytes {
 public:
  // Keeps a reference to `read`, which must outlive this object.
  PackedBytes(const ReadAt& read, uint64_t offset, uint64_t size)
      : read_(read), at_(offset), left_(size) {}
  bool Next(uint8_t& b) {
    if (next_ == block_.size()) {
      if (left_ == 0) return false;
      // At most 64 KB are held at once, however large the packed data is.
      block_.resize(static_cast<size_t>(std::min<uint64_t>(left_, 1 << 16)));
      if (!read_(at_, block_.data(), block_.size())) {
        failed_ = true;
        left_ = 0;
        return false;
      }
      at_ += block_.size(), left_ -= block_.size(), next_ = 0;
    }
    b = block_[next_++];
    return true;
  }
  uint8_t Next() {
    uint8_t b = 0;
    Next(b);
    return b;
  }
  bool Failed() const { return failed_; }

 private:
  const ReadAt& read_;
  uint64_t at_, left_;
  std::vector<uint8_t> block_;
  size_t next_ = 0;
  bool failed_ = false;
};

// Run-length BMP data (4 or 8 bits) into rows of palette indices, stored row
// by stored row, each handed to `done` once no more can reach it. What the
// data never sets (after an early end of line or bitmap, or a jump) is index 0;
// what lies past the picture's edge is dropped.
template <typename Done>
bool UnpackRle(const BmpLayout& l, PackedBytes& in, Done done) {
  const int w = l.size.width, rows = l.size.height;
  const bool four = l.compression == 2;
  int x = 0, stored = 0;
  std::vector<uint8_t> row(static_cast<size_t>(w), 0);
  auto next_row = [&] {
    // The row is handed over before it is cleared, and the same buffer serves the next one, so
    // `done` must use it within the call.
    done(stored++, row.data());
    std::fill(row.begin(), row.end(), uint8_t{0});
    x = 0;
  };
  auto put = [&](uint8_t index) {
    // Indices beyond the right edge are dropped but still consumed from the data, so the codes
    // after them stay in step.
    if (x < w) row[static_cast<size_t>(x++)] = index;
  };
  uint8_t count = 0;
  while (stored < rows && in.Next(count)) {
    const uint8_t value = in.Next();
    if (count > 0) {  // a run: one index, or two alternating
      // In the 4-bit kind a count of 5 with value 0x1A gives 1, 10, 1, 10, 1.
      for (int i = 0; i < count; ++i)
        put(four ? static_cast<uint8_t>(i % 2 ? value & 15 : value >> 4) : value);
    } else if (value == 0) {
      next_row();
    } else if (value == 1) {
      break;
    } else if (value == 2) {  // a jump right and up
      // The two bytes are read in this order, right then up. The column is saved first because
      // next_row sets x back to 0.
      const int dx = in.Next(), dy = in.Next(), from = x;
      for (int i = 0; i < dy && stored < rows; ++i) next_row();
      x = std::min(from + dx, w);
    } else {  // literal indices, padded to a whole word
      // `value` is at least 3 here. Five 4-bit indices take 3 bytes, an odd number, so one padding
      // byte is skipped after them.
      const int bytes = four ? (value + 1) / 2 : value;
      for (int i = 0, b = 0; i < value; ++i) {
        if (!four || i % 2 == 0) b = in.Next();
        put(four ? static_cast<uint8_t>(i % 2 ? b & 15 : b >> 4) : static_cast<uint8_t>(b));
      }
      if (bytes % 2) in.Next();
    }
  }
  // Checked before the remaining rows are filled, so that a failed read is not passed off as a
  // picture that ended early.
  if (in.Failed()) return false;
  while (stored < rows) next_row();
  return true;
}

}  // namespace

bool DecodeBmp(const BmpLayout& l, const ReadAt& read, const CoverFor& cover_for, Decoded& out,
               std::string& error, const CropFor& crop_for) {
  if (!l.ReadHere()) {
    error = "Bitmap kind not read here";
    return false;
  }
  // Filled aside and moved to `out` only on success, so a failure halfway does not hand over a
  // partial picture.
  Decoded result;
  result.size = l.size;
  RowSink sink;
  if (!sink.Start(l.size, cover_for, crop_for, true)) {
    error = "Picture too large";
    return false;
  }
  if (l.compression == 1 || l.compression == 2) {
    // Run-length data holds no row's place: it is read through, every row.
    BmpLayout indices = l;
    // UnpackRle gives one whole byte per index, for the 4-bit kind too, so the row converter must
    // see 8 bits. The channels below only fill its parameter, since palette rows do not use them.
    indices.bits = 8;
    const Channel none[3] = {Channel(0), Channel(0), Channel(0)};
    PackedBytes in(read, l.offset, l.packed);
    const bool read_all = UnpackRle(l, in, [&](int stored, const uint8_t* index) {
      const int y = l.top_down ? stored : l.size.height - 1 - stored;
      BmpRowToBgr(indices, index, sink.Row(y), none);
      sink.Done(y);
    });
    if (!read_all) {
      error = "Bitmap file cannot be read";
      return false;
    }
    result.pixels = sink.Finish();
    out = std::move(result);
    return true;
  }
  const Channel ch[3] = {Channel(l.masks[0]), Channel(l.masks[1]), Channel(l.masks[2])};
  // About 1 MiB per band, and at least one row: a stride of 5760 bytes gives 182 rows.
  const int rows_per_band = static_cast<int>(std::max<size_t>(1, (size_t{1} << 20) / l.stride));
  std::vector<uint8_t> band;
  // Only the stored rows of the part wanted are read.
  const Rect part = CropOf(l.size, crop_for);
  // In a bottom-up file of 100 rows, a part at top 10 and 20 high lies in stored rows 70 to 89.
  // Stored row 70 is shown row 29, the part's last.
  const int from = l.top_down ? part.top : l.size.height - part.top - part.height;
  const int to = from + part.height;
  for (int first = from; first < to; first += rows_per_band) {
    const int n = std::min(rows_per_band, to - first);
    band.resize(l.stride * static_cast<size_t>(n));
    if (!read(l.offset + l.stride * static_cast<uint64_t>(first), band.data(), band.size())) {
      error = "Bitmap file cannot be read";
      return false;
    }
    for (int i = 0; i < n; ++i) {
      const int stored = first + i;
      const int y = l.top_down ? stored : l.size.height - 1 - stored;
      BmpRowToBgr(l, band.data() + l.stride * static_cast<size_t>(i), sink.Row(y), ch);
      sink.Done(y);
    }
  }
  result.pixels = sink.Finish();
  out = std::move(result);
  return true;
}

// Rows are copied with their whole stride, and a reader works the row length out from the width.
// So `px` must have rows of width * 3 bytes rounded up to a multiple of four.
std::string EncodeBmp24(const Pixels& px) {
  const uint32_t header = 14 + 40;
  const uint32_t image = static_cast<uint32_t>(px.stride * static_cast<size_t>(px.height));
  // The zero fill also supplies the fields not set below, among them compression, where 0 means
  // plain.
  std::string file(header + image, '\0');
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&file[at], &v, 2); };
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
  file[0] = 'B', file[1] = 'M';
  put32(2, header + image);
  put32(10, header);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(px.width));
  put32(22, static_cast<uint32_t>(px.height));  // positive: rows bottom-up
  put16(26, 1);
  put16(28, 24);
  put32(34, image);
  for (int y = 0; y < px.height; ++y)
    std::memcpy(&file[header + px.stride * static_cast<size_t>(px.height - 1 - y)], px.Row(y),
                px.stride);
  return file;
}

}  // namespace picture
