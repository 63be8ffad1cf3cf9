#include "core/placement.h"

#include <algorithm>
#include <cstring>

#include "core/picture/reduce.h"

namespace place {

Placement PlacementOf(int style, extras::Stretch stretch) {
  if (style == 1) return Placement::kTiled;
  if (style != 2) return Placement::kCentred;
  return stretch == extras::Stretch::kFill || stretch == extras::Stretch::kSpan ? Placement::kFill
         : stretch == extras::Stretch::kFit                                     ? Placement::kFit
                                            : Placement::kStretched;
}

DesktopValues ValuesOf(Placement placement) {
  return {placement == Placement::kTiled ? "1" : "0", placement == Placement::kStretched ? "2"
                                                      : placement == Placement::kFill    ? "10"
                                                      : placement == Placement::kFit     ? "6"
                                                                                         : "0"};
}

Rect CornerPart(Size full, Size most) {
  return {0, 0, std::min(full.width, most.width), std::min(full.height, most.height)};
}

Rect MiddlePart(Size full, Size most) {
  Rect r = CornerPart(full, most);
  r.left = (full.width - r.width) / 2;
  r.top = (full.height - r.height) / 2;
  return r;
}

namespace {
// a * b / c rounded to the nearest, without overflow for picture sizes.
int MulDivRound(int a, int b, int c) {
  return static_cast<int>((int64_t{a} * b * 2 + c) / (int64_t{c} * 2));
}

// Scaled to match the screen in one direction: in height when `by_height`.
Scaled ScaledTo(Size picture, Size screen, bool by_height) {
  Scaled s;
  if (picture.width <= 0 || picture.height <= 0 || screen.width <= 0 || screen.height <= 0)
    return s;
  if (by_height) {
    s.height = screen.height;
    s.width = std::max(1, MulDivRound(picture.width, screen.height, picture.height));
  } else {
    s.width = screen.width;
    s.height = std::max(1, MulDivRound(picture.height, screen.width, picture.width));
  }
  s.left = (screen.width - s.width) / 2;
  s.top = (screen.height - s.height) / 2;
  // The centring offset truncates towards zero: a picture larger by an odd
  // margin loses its extra column or row on the right or at the bottom.
  return s;
}

// Whether the picture is wider than the screen in proportion.
bool Wider(Size picture, Size screen) {
  return int64_t{picture.width} * screen.height > int64_t{picture.height} * screen.width;
}
}  // namespace

Scaled FillScreen(Size picture, Size screen) {
  return ScaledTo(picture, screen, Wider(picture, screen));
}

Scaled FitScreen(Size picture, Size screen) {
  return ScaledTo(picture, screen, !Wider(picture, screen));
}

Pixels Compose(const Pixels& pixels, Size screen, const Scaled& at, const uint8_t* background) {
  Pixels out;
  if (at.width <= 0 || at.height <= 0 || pixels.width <= 0 || pixels.height <= 0 ||
      !out.Allocate(screen.width, screen.height))
    return {};
  // The part of the scaled picture on the screen, and the source pixels it comes from.
  const int x0 = std::max(0, at.left), y0 = std::max(0, at.top);
  const int x1 = std::min(screen.width, at.left + at.width);
  const int y1 = std::min(screen.height, at.top + at.height);
  for (int y = 0; y < screen.height; ++y) {
    uint8_t* row = out.Row(y);
    for (int x = 0; x < screen.width; ++x) std::copy_n(background, 3, row + x * 3);
  }
  if (x0 >= x1 || y0 >= y1) return out;
  const Rect on_screen{x0 - at.left, y0 - at.top, x1 - x0, y1 - y0};
  Pixels shown;
  if (at.width >= pixels.width && at.height >= pixels.height) {
    // Enlarged: each screen pixel from its own point of the source, so a part
    // cut from a small picture lies where the whole would.
    shown = picture::Stretched(pixels, {at.width, at.height}, on_screen);
  } else {
    // Reduced: the source pixels under the screen, averaged down (a part cut
    // to whole source pixels is off by less than a screen pixel). Where all of
    // it shows (stretched, fit) it is scaled as it is, not copied.
    const int sx = static_cast<int>(int64_t{on_screen.left} * pixels.width / at.width);
    const int sy = static_cast<int>(int64_t{on_screen.top} * pixels.height / at.height);
    const int sw =
        std::max(1, static_cast<int>(int64_t{on_screen.width} * pixels.width / at.width));
    const int sh =
        std::max(1, static_cast<int>(int64_t{on_screen.height} * pixels.height / at.height));
    Pixels part;
    const Size kept{std::min(sw, pixels.width - sx), std::min(sh, pixels.height - sy)};
    const bool whole = kept == Size{pixels.width, pixels.height};
    if (!whole && !part.Allocate(kept.width, kept.height)) return {};
    for (int y = 0; !whole && y < part.height; ++y)
      std::copy_n(pixels.Row(sy + y) + sx * 3, part.width * 3, part.Row(y));
    shown = picture::Resize(whole ? pixels : part, {on_screen.width, on_screen.height});
  }
  if (shown.data.empty()) return {};
  for (int y = 0; y < shown.height; ++y)
    std::copy_n(shown.Row(y), shown.width * 3, out.Row(y0 + y) + x0 * 3);
  return out;
}

namespace {

Scaled Where(Placement placement, Size picture, Size screen) {
  if (placement == Placement::kFill) return FillScreen(picture, screen);
  if (placement == Placement::kFit) return FitScreen(picture, screen);
  return {0, 0, screen.width, screen.height};
}

}  // namespace

picture::CropFor CropFor(Placement placement, Size screen) {
  if (placement == Placement::kCentred)
    return [screen](Size full) { return MiddlePart(full, screen); };
  if (placement == Placement::kTiled)
    return [screen](Size full) { return CornerPart(full, screen); };
  return nullptr;
}

picture::CoverFor CoverFor(Placement placement, Size screen) {
  if (placement == Placement::kCentred || placement == Placement::kTiled) return nullptr;
  return [placement, screen](Size full) {
    const Scaled at = Where(placement, full, screen);
    return Size{at.width, at.height};
  };
}

Pixels Placed(const Pixels& pixels, Size screen, Placement placement, const uint8_t* background) {
  const Size held{pixels.width, pixels.height};
  if (placement == Placement::kCentred)
    return Compose(pixels, screen,
                   {(screen.width - held.width) / 2, (screen.height - held.height) / 2, held.width,
                    held.height},
                   background);
  if (placement != Placement::kTiled)
    return Compose(pixels, screen, Where(placement, held, screen), background);
  Pixels out;
  if (held.width <= 0 || held.height <= 0 || !out.Allocate(screen.width, screen.height)) return {};
  for (int y = 0; y < screen.height; ++y) {
    const uint8_t* from = pixels.Row(y % held.height);
    uint8_t* row = out.Row(y);
    for (int x = 0; x < screen.width; x += held.width)
      std::memcpy(row + static_cast<size_t>(x) * 3, from,
                  static_cast<size_t>(std::min(held.width, screen.width - x)) * 3);
  }
  return out;
}

}  // namespace place
