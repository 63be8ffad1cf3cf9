#include "core/monitors.h"

#include "core/placement.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace monitors {

std::vector<size_t> Order(const std::vector<Monitor>& monitors) {
  std::vector<size_t> order(monitors.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const Monitor &x = monitors[a], &y = monitors[b];
    if (x.primary != y.primary) return x.primary;
    if (x.rect.left != y.rect.left) return x.rect.left < y.rect.left;
    return x.rect.top < y.rect.top;
  });
  return order;
}

std::vector<int> Entries(size_t count, int first, int list_size,
                         const std::function<int(int)>& after,
                         const std::function<bool(int)>& usable) {
  std::vector<int> out;
  if (count == 0) return out;
  out.push_back(first);
  int at = first;
  // One round of the list at most, so a list of pages never loops forever.
  auto take = [&](bool again) {
    for (int tries = 0; tries < list_size; ++tries) {
      at = after(at);
      if (at >= 0 && usable(at) && (again || std::find(out.begin(), out.end(), at) == out.end())) {
        out.push_back(at);
        return true;
      }
    }
    return false;
  };
  // An entry another monitor shows already is passed over (the order in force
  // may come back to one, as a shuffled round does at its end), unless the
  // list has no other.
  while (out.size() < count)
    if (!take(false) && !take(true)) out.push_back(first);
  return out;
}

picture::Rect Bounds(const std::vector<Monitor>& monitors) {
  if (monitors.empty()) return {};
  int left = monitors[0].rect.left, top = monitors[0].rect.top;
  int right = left + monitors[0].rect.width, bottom = top + monitors[0].rect.height;
  for (const Monitor& m : monitors) {
    left = std::min(left, m.rect.left);
    top = std::min(top, m.rect.top);
    right = std::max(right, m.rect.left + m.rect.width);
    bottom = std::max(bottom, m.rect.top + m.rect.height);
  }
  return {left, top, right - left, bottom - top};
}

std::vector<picture::Pixels> SpannedParts(const picture::Pixels& held,
                                          const std::vector<Monitor>& monitors,
                                          const uint8_t* background) {
  const picture::Rect bounds = Bounds(monitors);
  const place::Scaled fill =
      place::FillScreen({held.width, held.height}, {bounds.width, bounds.height});
  std::vector<picture::Pixels> parts;
  for (const Monitor& m : monitors) {
    // The picture where it lies on the bounds, seen from this monitor's corner.
    const place::Scaled at{fill.left - (m.rect.left - bounds.left),
                           fill.top - (m.rect.top - bounds.top), fill.width, fill.height};
    parts.push_back(place::Compose(held, {m.rect.width, m.rect.height}, at, background));
  }
  return parts;
}

picture::Pixels VirtualScreen(const std::vector<Monitor>& monitors,
                              const std::vector<picture::Pixels>& shown,
                              const uint8_t* background) {
  if (monitors.empty() || monitors.size() != shown.size()) return {};
  // The primary lies at the origin, so the bounds hold it.
  const picture::Rect bounds = Bounds(monitors);
  picture::Pixels out;
  if (!out.Allocate(bounds.width, bounds.height)) return {};
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) std::memcpy(out.Row(y) + x * 3, background, 3);
  // Screen point (x, y) shows the bitmap's (x mod width, y mod height).
  auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
  for (size_t i = 0; i < monitors.size(); ++i) {
    const picture::Rect& r = monitors[i].rect;
    const picture::Pixels& p = shown[i];
    for (int y = 0; y < std::min(r.height, p.height); ++y) {
      uint8_t* row = out.Row(wrap(r.top + y, out.height));
      const uint8_t* from = p.Row(y);
      for (int x = 0; x < std::min(r.width, p.width); ++x)
        std::memcpy(row + static_cast<size_t>(wrap(r.left + x, out.width)) * 3, from + x * 3, 3);
    }
  }
  return out;
}

}  // namespace monitors
