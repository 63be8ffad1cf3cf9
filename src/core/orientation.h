// Photos the right way up: a camera or phone held upright stores the picture
// sideways and says so in the EXIF Orientation tag (1 as stored, 2 mirrored,
// 3 turned half round, 4 flipped, 5 to 8 with width and height swapped).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/picture/pixels.h"

namespace picture {

// The Orientation tag of a JPEG's EXIF block: 1 where there is none, or it is
// broken or out of range.
int JpegOrientation(const uint8_t* data, size_t size);

// Whether the turn swaps width and height.
inline bool Transposes(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

// The size a picture stored at `stored` shows at once turned.
Size Turned(Size stored, int orientation);

// The part of the stored picture that `shown`, a part of the turned one,
// comes from.
Rect StoredPart(Rect shown, Size stored, int orientation);

// `stored` turned as `orientation` says.
Pixels Turn(const Pixels& stored, int orientation);

}  // namespace picture
