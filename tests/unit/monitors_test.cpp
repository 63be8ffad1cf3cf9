#include "core/monitors.h"
#include "core/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "picture_fixtures.h"

using monitors::Monitor;
using picture::Size;
using place::Placement;

namespace {

std::array<int, 3> At(const picture::Pixels& p, int x, int y) {
  const uint8_t* q = p.Row(y) + x * 3;
  return {q[0], q[1], q[2]};
}

// A picture of four solid quarters, so that every point of it tells where it is.
picture::Pixels Quarters(int w, int h) {
  picture::Pixels p;
  p.Allocate(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* q = p.Row(y) + x * 3;
      q[0] = x < w / 2 ? 40 : 200, q[1] = y < h / 2 ? 60 : 220, q[2] = 10;
    }
  return p;
}

const uint8_t kBackground[3] = {1, 2, 3};

}  // namespace

TEST(Monitors, EachTakesTheEntriesAfterThePrimarysInTheirOrder) {
  const Monitor primary{{0, 0, 1920, 1080}, true}, right{{1920, 0, 1280, 1024}},
      left{{-1280, 0, 1280, 1024}}, above{{0, -900, 1600, 900}},
      above_right{{1920, -900, 800, 600}};
  auto next = [](int n) { return [n](int i) { return (i + 1) % n; }; };
  auto all = [](int) { return true; };
  struct Case {
    const char* name;
    std::vector<Monitor> layout;
    std::vector<size_t> order;
    int first, list;
    std::function<bool(int)> usable;
    std::vector<int> want;
  } cases[] = {
      {"one", {primary}, {0}, 2, 5, all, {2}},
      {"primary and right", {right, primary}, {1, 0}, 2, 5, all, {2, 3}},
      {"left of the primary comes first after it",
       {primary, right, left},
       {0, 2, 1},
       4,
       5,
       all,
       {4, 0, 1}},
      {"level: top to bottom", {above_right, primary, right}, {1, 0, 2}, 0, 5, all, {0, 1, 2}},
      {"above the primary, left to right", {above, primary, left}, {1, 2, 0}, 1, 5, all, {1, 2, 3}},
      {"pages and missing files left out",
       {primary, right, left},
       {0, 2, 1},
       1,
       5,
       [](int i) { return i != 2 && i != 3; },
       {1, 4, 0}},
      {"a short list comes round again", {primary, right, left}, {0, 2, 1}, 1, 2, all, {1, 0, 1}},
      {"nothing else usable: the primary's",
       {primary, right},
       {0, 1},
       0,
       3,
       [](int i) { return i == 0; },
       {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(monitors::Order(c.layout), c.order);
    EXPECT_EQ(monitors::Entries(c.layout.size(), c.first, c.list, next(c.list), c.usable), c.want);
  }
  // The end of a shuffled round: its last entry, then the list's order, which
  // comes back to the primary's entry; the one after that shows instead.
  const std::vector<int> coming = {1};
  size_t taken = 0;
  auto round_end = [&](int i) { return taken < coming.size() ? coming[taken++] : (i + 1) % 6; };
  EXPECT_EQ(monitors::Entries(3, 2, 6, round_end, all), (std::vector<int>{2, 1, 3}));
}

TEST(Monitors, TheStyleIndexChoosesThePlacementAndStretchOnlyShapesAStretchedOne) {
  using extras::Stretch;
  const struct {
    int style;
    Stretch stretch;
    Placement want;
  } cases[] = {
      {0, Stretch::kFill, Placement::kCentred},
      {1, Stretch::kFit, Placement::kTiled},
      {2, Stretch::kStretch, Placement::kStretched},
      {2, Stretch::kFill, Placement::kFill},
      {2, Stretch::kFit, Placement::kFit},
      {2, Stretch::kSpan, Placement::kFill},  // on each screen
      {0, Stretch::kSpan, Placement::kCentred},
      // No style chosen, or one past the selector's: centred, as the desktop's
      // placement values have it.
      {-1, Stretch::kFill, Placement::kCentred},
      {5, Stretch::kStretch, Placement::kCentred},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(place::PlacementOf(c.style, c.stretch), c.want)
        << c.style << " " << static_cast<int>(c.stretch);
    EXPECT_EQ(place::Spanned(c.style, c.stretch), c.style == 2 && c.stretch == Stretch::kSpan);
  }
}

TEST(Monitors, ASpannedPictureCoversTheBoundsAndEachMonitorShowsItsOwnPart) {
  // A 2:1 picture in four quarters (red, green above; blue, white below).
  const picture::Pixels picture = fixtures::MakeQuarters(200, 100);
  const uint8_t grey[3] = {128, 128, 128};
  constexpr uint32_t red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000, white = 0xFFFFFF;
  struct Point {
    size_t monitor;
    int x, y;  // on that monitor
    uint32_t want;
  };
  const struct {
    const char* name;
    std::vector<Monitor> layout;
    picture::Rect bounds;
    std::vector<Point> points;
  } cases[] = {
      // Side by side, 200 x 50: the picture covers it at its own scale, its
      // middle rows 25 to 74 shown; the left monitor its left half.
      {"a monitor left of the primary",
       {{{0, 0, 100, 50}, true}, {{-100, 0, 100, 50}}},
       {-100, 0, 200, 50},
       {{1, 10, 10, red}, {1, 10, 40, blue}, {0, 10, 10, green}, {0, 90, 40, white}}},
      // One above the primary's right half, 150 x 100 in all: scaled to 200 x
      // 100, 25 columns cut each side; the corner no monitor shows is not shown.
      {"a smaller monitor above",
       {{{0, 0, 100, 50}, true}, {{50, -50, 100, 50}}},
       {0, -50, 150, 100},
       {{1, 0, 0, red}, {1, 60, 49, green}, {0, 0, 0, blue}, {0, 99, 49, white}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(monitors::Bounds(c.layout), c.bounds);
    const std::vector<picture::Pixels> parts = monitors::SpannedParts(picture, c.layout, grey);
    ASSERT_EQ(parts.size(), c.layout.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].width, c.layout[i].rect.width);
      EXPECT_EQ(parts[i].height, c.layout[i].rect.height);
    }
    for (const Point& p : c.points)
      EXPECT_TRUE(fixtures::Alike(fixtures::PixelColour(parts[p.monitor], p.x, p.y), p.want, 2))
          << p.monitor << ": " << p.x << "," << p.y;
  }
}

TEST(Monitors, EachPlacementOnAMonitorAndTheVirtualScreenThatTilesThemRight) {
  // Three monitors: the primary, one left of it, and one above and to the right
  // (negative coordinates both ways), each with a picture of its own.
  const std::vector<Monitor> layout = {
      {{0, 0, 320, 240}, true}, {{-200, 40, 200, 150}}, {{320, -100, 160, 120}}};
  const picture::Pixels pictures[] = {Quarters(100, 60), Quarters(400, 100), Quarters(60, 200)};
  for (Placement placement : {Placement::kCentred, Placement::kTiled, Placement::kStretched,
                              Placement::kFill, Placement::kFit}) {
    SCOPED_TRACE(static_cast<int>(placement));
    std::vector<picture::Pixels> shown;
    for (size_t i = 0; i < layout.size(); ++i) {
      const picture::Rect& r = layout[i].rect;
      const Size screen{r.width, r.height};
      // As a decoder delivers it for the placement.
      const picture::Pixels& full = pictures[i];
      picture::Pixels wanted = full;
      if (auto crop = place::CropFor(placement, screen)) {
        const picture::Rect part = picture::CropOf({full.width, full.height}, crop);
        wanted.Allocate(part.width, part.height);
        for (int y = 0; y < part.height; ++y)
          std::memcpy(wanted.Row(y), full.Row(part.top + y) + part.left * 3, part.width * 3);
      }
      shown.push_back(place::Placed(wanted, screen, placement, kBackground));
      ASSERT_EQ(shown.back().width, r.width);
      ASSERT_EQ(shown.back().height, r.height);
      // What the placement puts near the monitor's centre (off the middle, where
      // the quarters meet and scaling blends them) and at its corners.
      const std::array<int, 3> bg{1, 2, 3};
      const Size pic{full.width, full.height};
      for (auto [x, y] : {std::pair{r.width / 2 + r.width / 10, r.height / 2 + r.height / 10},
                          std::pair{1, 1}, std::pair{r.width - 2, 1}, std::pair{1, r.height - 2},
                          std::pair{r.width - 2, r.height - 2}}) {
        std::array<int, 3> want;
        int px = 0, py = 0;
        bool picture_there = true;
        switch (placement) {
          case Placement::kCentred:
            px = x - (r.width - pic.width) / 2, py = y - (r.height - pic.height) / 2;
            picture_there = px >= 0 && py >= 0 && px < pic.width && py < pic.height;
            break;
          case Placement::kTiled:
            px = x % pic.width, py = y % pic.height;
            break;
          case Placement::kStretched:
            px = x * pic.width / r.width, py = y * pic.height / r.height;
            break;
          default: {
            const place::Scaled at = placement == Placement::kFill ? place::FillScreen(pic, screen)
                                                                   : place::FitScreen(pic, screen);
            px = (x - at.left) * pic.width / at.width, py = (y - at.top) * pic.height / at.height;
            picture_there =
                x >= at.left && y >= at.top && x < at.left + at.width && y < at.top + at.height;
          }
        }
        want = picture_there
                   ? At(full, std::clamp(px, 0, pic.width - 1), std::clamp(py, 0, pic.height - 1))
                   : bg;
        EXPECT_EQ(At(shown.back(), x, y), want) << "monitor " << i << " at " << x << "," << y;
      }
    }
    // The virtual screen: 520 x 340; a screen point shows it wrapped from (0, 0).
    const picture::Pixels screen = monitors::VirtualScreen(layout, shown, kBackground);
    ASSERT_EQ(screen.width, 200 + 320 + 160);
    ASSERT_EQ(screen.height, 100 + 240);
    for (size_t i = 0; i < layout.size(); ++i) {
      const picture::Rect& r = layout[i].rect;
      for (auto [x, y] :
           {std::pair{r.width / 2, r.height / 2}, std::pair{0, 0}, std::pair{r.width - 1, 0},
            std::pair{0, r.height - 1}, std::pair{r.width - 1, r.height - 1}}) {
        const int bx = ((r.left + x) % screen.width + screen.width) % screen.width;
        const int by = ((r.top + y) % screen.height + screen.height) % screen.height;
        EXPECT_EQ(At(screen, bx, by), At(shown[i], x, y))
            << "monitor " << i << " at " << x << "," << y;
      }
    }
  }
}
