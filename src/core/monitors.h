// A picture of its own on every monitor: which entry each monitor shows, and
// the bitmap of the whole virtual screen that shows them where the system can
// only tile one picture. Portable.
#pragma once
#include <functional>
#include <vector>

#include "core/picture/pixels.h"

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

// The smallest rectangle holding every monitor, in the primary's coordinates.
picture::Rect Bounds(const std::vector<Monitor>& monitors);

// What each monitor shows of a picture of `held` pixels spanning them all:
// scaled to cover their bounds, its middle kept, each monitor its own part.
std::vector<picture::Pixels> SpannedParts(const picture::Pixels& held,
                                          const std::vector<Monitor>& monitors,
                                          const uint8_t* background);

// One bitmap of the virtual screen that, tiled from the primary monitor's
// corner as the system tiles a wallpaper, puts `shown[i]` (a picture of
// monitor i's size) on monitor i: a monitor left of or above the primary lands
// at the far side of the bitmap, where the tiles that cover it start.
// `background` (blue, green, red) wherever no monitor is.
picture::Pixels VirtualScreen(const std::vector<Monitor>& monitors,
                              const std::vector<picture::Pixels>& shown, const uint8_t* background);

}  // namespace monitors
