/*
 * Checks where layout::Dock puts the parts of a window and what glyphs::Render draws into its 24
 * by 24 pictures. Pixels are read as 0xAARRGGBB through small helpers, and the drawing tests
 * sample single points or count pixels instead of comparing with stored pictures. InTwoColours
 * takes a rendered glyph and is held against it pixel by pixel.
 */
#include <gtest/gtest.h>

#include "core/glyphs.h"
#include "core/layout.h"

using layout::Box;

// A box is left, top, width, height. The parts fill the window without gaps: 89 + 238 + 61 is the
// height 388, and 105 + 249 + 3 + 269 is the width 626.
TEST(MainLayout, DocksInTheWindowsOrder) {
  layout::Frame f = layout::Dock(626, 388, layout::kListWidth);
  EXPECT_EQ(f.panel2, (Box{0, 0, 626, 89}));
  EXPECT_EQ(f.panel1, (Box{0, 327, 626, 61}));
  EXPECT_EQ(f.panel3, (Box{0, 89, 105, 238}));
  EXPECT_EQ(f.panel5, (Box{105, 89, 249, 238}));
  EXPECT_EQ(f.splitter1, (Box{354, 89, 3, 238}));
  EXPECT_EQ(f.panel4, (Box{357, 89, 269, 238}));
}

TEST(MainLayout, TheSplitterKeepsBothPanesAtTheirMinimum) {
  // The 105 of panel3 and the splitter's 3 leave 518 for the two panes. With 20 as the least for
  // either, the list stays between 20 and 498, so 600 gives 498 and -50 gives 20.
  struct Case {
    int wanted, list, preview;
  } cases[] = {{249, 249, 269}, {0, 20, 498}, {-50, 20, 498}, {498, 498, 20}, {600, 498, 20}};
  for (const Case& c : cases) {
    layout::Frame f = layout::Dock(626, 388, c.wanted);
    EXPECT_EQ(f.panel5.width, c.list) << c.wanted;
    EXPECT_EQ(f.panel4.width, c.preview) << c.wanted;
    EXPECT_EQ(f.panel4.left + f.panel4.width, 626) << c.wanted;
  }
}

namespace {
int Alpha(uint32_t p) {
  return p >> 24;
}
int Blue(uint32_t p) {
  return p & 0xFF;
}
int Red(uint32_t p) {
  return (p >> 16) & 0xFF;
}
int Green(uint32_t p) {
  return (p >> 8) & 0xFF;
}
uint32_t At(const glyphs::Glyph& g, int x, int y) {
  // Pixels lie row by row, so x and y must both stay within 0 to 23.
  return g[static_cast<size_t>(y * 24 + x)];
}
bool White(uint32_t p) {
  return Red(p) > 230 && Green(p) > 230 && Blue(p) > 230;
}
bool BlueBody(uint32_t p) {
  return Alpha(p) == 255 && Blue(p) > Red(p) + 60;
}
}  // namespace

TEST(Glyphs, RoundButtonsCarryTheirSign) {
  for (int i : {0, 1, 2, 3}) {
    glyphs::Glyph g = glyphs::Render(i);
    EXPECT_EQ(Alpha(At(g, 0, 0)), 0) << i << ": corners are transparent";
    EXPECT_EQ(Alpha(At(g, 23, 23)), 0) << i;
    EXPECT_TRUE(BlueBody(At(g, 12, 21))) << i << ": blue below the sign";
  }
  // Where each sign has white and where it has not.
  EXPECT_TRUE(White(At(glyphs::Render(glyphs::kStop), 9, 15)));      // stop: the square's corner
  EXPECT_TRUE(White(At(glyphs::Render(glyphs::kPlay), 10, 12)));     // play: the triangle's base
  EXPECT_FALSE(White(At(glyphs::Render(glyphs::kPlay), 18, 8)));     // but not beyond its point
  EXPECT_TRUE(White(At(glyphs::Render(glyphs::kSkipBack), 7, 12)));  // skip back: bar on the left
  EXPECT_TRUE(
      White(At(glyphs::Render(glyphs::kSkipForward), 16, 12)));  // skip forward: bar on the right
  EXPECT_FALSE(White(At(glyphs::Render(glyphs::kSkipBack), 16, 12)));
  EXPECT_FALSE(White(At(glyphs::Render(glyphs::kSkipForward), 7, 12)));
}

TEST(Glyphs, SheetAndRefreshPage) {
  glyphs::Glyph sheet = glyphs::Render(glyphs::kSheet), page = glyphs::Render(glyphs::kRefresh);
  EXPECT_TRUE(White(At(sheet, 12, 3)));
  int green_rows = 0;
  // The comparison yields 0 or 1, so this counts the rows of column 12 that are clearly more green
  // than red.
  for (int y = 0; y < 24; ++y) green_rows += Green(At(sheet, 12, y)) > Red(At(sheet, 12, y)) + 60;
  EXPECT_GE(green_rows, 4) << "ruled with green lines";
  int green = 0;
  for (uint32_t p : page) green += Alpha(p) == 255 && Green(p) > Red(p) + 60;
  EXPECT_GT(green, 40) << "two green arrows";
  EXPECT_EQ(Alpha(At(page, 0, 12)), 0);
}

TEST(Glyphs, InTwoColoursKeepsTheShapeAndSetsTheSymbolsApart) {
  constexpr uint32_t kInk = 0xFFFF00, kPaper = 0x000000;  // a high-contrast scheme's
  for (int i = 0; i < glyphs::kCount; ++i) {
    SCOPED_TRACE(i);
    const glyphs::Glyph glyph = glyphs::Render(i);
    const glyphs::Glyph two = glyphs::InTwoColours(glyph, kInk, kPaper);
    size_t ink = 0, paper = 0;
    for (size_t p = 0; p < glyph.size(); ++p) {
      ASSERT_EQ(two[p] >> 24, glyph[p] >> 24) << "as opaque as before, at " << p;
      const uint32_t colour = two[p] & 0xFFFFFF;
      ASSERT_TRUE(colour == kInk || colour == kPaper) << std::hex << colour;
      // Pixels less than half opaque are left out, so the counts below speak only of what shows.
      if (glyph[p] >> 24 < 128) continue;
      ++(colour == kInk ? ink : paper);
    }
    // The button's body and its symbol both still show.
    EXPECT_GT(ink, 20u);
    EXPECT_GT(paper, 10u);
  }
}
