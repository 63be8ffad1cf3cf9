// A picture of its own on every monitor: which entry each monitor shows, and
// the bitmap of the whole virtual screen that shows them where the system can
// only tile one picture. Portable.
#pragma once
#include <functional>
#include <vector>

#include "core/extras.h"
#include "core/picture_decode.h"

namespace monitors {

// A monitor's rectangle in virtual-screen coordinates: the primary monitor's
// top-left corner is (0, 0), others may lie at negative ones.
struct Monitor {
  picture::Rect rect;
  bool primary = false;
  bool operator==(const Monitor&) const = default;
};

// The order in which monitors take entries: the primary first, then the others
// from left to right, from top to bottom where they are level.
std::vector<size_t> Order(const std::vector<Monitor>& monitors);

// The entries `count` monitors (in Order) show: `first` on the primary, then
// the entries `after` gives one by one (the order in force), leaving out those
// `usable` refuses (a page, a missing file) and those another monitor shows
// already; a list shorter than the monitors comes round again. Where no other
// entry is usable a monitor shows `first`.
std::vector<int> Entries(size_t count, int first, int list_size,
                         const std::function<int(int)>& after,
                         const std::function<bool(int)>& usable);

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

// The smallest rectangle holding every monitor, in the primary's coordinates.
picture::Rect Bounds(const std::vector<Monitor>& monitors);

// What each monitor shows of a picture of `held` pixels spanning them all:
// scaled to cover their bounds, its middle kept, each monitor its own part.
std::vector<picture::Pixels> SpannedParts(const picture::Pixels& held,
                                          const std::vector<Monitor>& monitors,
                                          const uint8_t* background);

// What a decoder is to deliver of a picture for a monitor of `screen`: the
// middle or the corner it shows (centred, tiled), or the picture reduced to
// cover its scaled size (stretched, fill, fit).
picture::CropFor CropFor(Placement placement, picture::Size screen);
picture::CoverFor CoverFor(Placement placement, picture::Size screen);

// What a monitor of `screen` shows of `pixels`, decoded as CropFor and CoverFor
// ask: centred, tiled from the monitor's corner, stretched, filled or fitted;
// `background` (blue, green, red) where the picture does not cover it.
picture::Pixels Placed(const picture::Pixels& pixels, picture::Size screen, Placement placement,
                       const uint8_t* background);

// One bitmap of the virtual screen that, tiled from the primary monitor's
// corner as the system tiles a wallpaper, puts `shown[i]` (a picture of
// monitor i's size) on monitor i: a monitor left of or above the primary lands
// at the far side of the bitmap, where the tiles that cover it start.
// `background` (blue, green, red) wherever no monitor is.
picture::Pixels VirtualScreen(const std::vector<Monitor>& monitors,
                              const std::vector<picture::Pixels>& shown, const uint8_t* background);

}  // namespace monitors
