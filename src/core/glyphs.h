// The six 24 x 24 command glyphs, drawn in code: round glossy blue buttons for
// stop, skip back, skip forward and play, a ruled sheet and a refresh page.
#pragma once
#include <array>
#include <cstdint>

namespace glyphs {

inline constexpr int kSize = 24;

// The glyphs in the order of the image list that holds them.
enum Index : int { kStop, kSkipBack, kSkipForward, kPlay, kSheet, kRefresh, kCount };

// Straight (not premultiplied) BGRA pixels, rows top-down; alpha 0 is transparent.
using Glyph = std::array<uint32_t, kSize * kSize>;

Glyph Render(int index);

// The glyph in two colours of the system's, for its high-contrast schemes: its
// light parts (the symbols on the buttons, the sheet) in `paper`, the rest in
// `ink`, as opaque or transparent as before. Colours as 0xRRGGBB.
Glyph InTwoColours(const Glyph& glyph, uint32_t ink, uint32_t paper);

}  // namespace glyphs
