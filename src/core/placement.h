// Where a picture goes on a screen: the placement the style selector asks,
// the desktop's values for it, and the geometry of centring, tiling,
// stretching, filling and fitting. Portable.
#pragma once
#include <cstdint>

#include "core/extras.h"
#include "core/picture/pixels.h"

namespace place {

using picture::Pixels;
using picture::Rect;
using picture::Size;

// How a picture lies on a monitor.
enum class Placement { kCentred, kTiled, kStretched, kFill, kFit };

// The placement the style selector's index asks: 1 tiled, 2 stretched, filled
// or fitted as `stretch` says, any other (none chosen is -1) centred, as the
// desktop's placement values have it. Span is fill on each screen.
Placement PlacementOf(int style, extras::Stretch stretch);

// Whether one picture spans all monitors: the third placement with `stretch`
// span.
inline bool Spanned(int style, extras::Stretch stretch) {
  return style == 2 && stretch == extras::Stretch::kSpan;
}

// The desktop's own values for a placement, read by the system's painter
// (TileWallpaper, WallpaperStyle); fill and fit as the desktop of Windows 7
// and later knows them, and span as 8 and later (7 reads it too).
struct DesktopValues {
  const char* tile;
  const char* style;
};
DesktopValues ValuesOf(Placement placement);
inline constexpr DesktopValues kSpanValues = {"0", "22"};

// What a screen of `most` shows of a picture of `full`, no larger than it in
// either direction: the middle where the picture is centred on it (an odd
// margin leaves the extra pixel on the right or at the bottom), the top-left
// corner where it is tiled from that corner.
Rect MiddlePart(Size full, Size most);
Rect CornerPart(Size full, Size most);

// Where a picture of `picture` lies on a screen of `screen` scaled to fill it
// (covering it, the proportions kept, the overflow beyond its edges) or to fit
// it (wholly on it, the proportions kept, bars beside it): its scaled size, and
// its top-left corner from the screen's, negative where it overflows. An odd
// margin puts the extra pixel on the right or at the bottom.
struct Scaled {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Scaled&) const = default;
};
Scaled FillScreen(Size picture, Size screen);
Scaled FitScreen(Size picture, Size screen);

// A bitmap of the screen's size with `pixels` on it as `at` says (a Scaled for
// the pixels' own size), `background` (blue, green, red) where they are not.
// Only what shows is ever scaled.
Pixels Compose(const Pixels& pixels, Size screen, const Scaled& at, const uint8_t* background);

// What a decoder is to deliver of a picture for a monitor of `screen`: the
// middle or the corner it shows (centred, tiled), or the picture reduced to
// cover its scaled size (stretched, fill, fit).
picture::CropFor CropFor(Placement placement, Size screen);
picture::CoverFor CoverFor(Placement placement, Size screen);

// What a monitor of `screen` shows of `pixels`, decoded as CropFor and CoverFor
// ask: centred, tiled from the monitor's corner, stretched, filled or fitted;
// `background` (blue, green, red) where the picture does not cover it.
Pixels Placed(const Pixels& pixels, Size screen, Placement placement, const uint8_t* background);

}  // namespace place
