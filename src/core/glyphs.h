// The six 24 x 24 command glyphs, drawn in code: 0 stop, 1 skip back, 2 skip
// forward, 3 play (round glossy blue buttons), 4 ruled sheet, 5 refresh page.
#pragma once
#include <array>
#include <cstdint>

namespace glyphs {

inline constexpr int kSize = 24;
inline constexpr int kCount = 6;

// Straight (not premultiplied) BGRA pixels, rows top-down; alpha 0 is transparent.
using Glyph = std::array<uint32_t, kSize * kSize>;

Glyph Render(int index);

}  // namespace glyphs
