/*
 * Checks the preview's placement arithmetic and its two texts as plain functions, with no window
 * involved.
 */
#include "core/preview_rules.h"

#include <gtest/gtest.h>

using preview::Placement;

TEST(PreviewFit, ShrinksKeepingAspectNeverEnlargesAndCentres) {
  struct Case {
    const char* name;
    // Results are left, top, width, height, all truncated. 1024x768 takes the full width 267, so
    // its height is 267 * 768 / 1024 = 200 and its top (236 - 200) / 2 = 18. 1000x900 would be 240
    // high at that width, over 236, so the height decides and the width falls to 262.
    picture::Size picture, area;
    Placement want;
  } cases[] = {
      {"4:3 photo in the expanded pane", {1024, 768}, {267, 236}, {0, 18, 267, 200}},
      {"square", {500, 500}, {267, 236}, {15, 0, 236, 236}},
      {"tall", {300, 1000}, {267, 236}, {98, 0, 70, 236}},
      {"wide, then too tall", {1000, 900}, {267, 236}, {2, 0, 262, 236}},
      {"tall, then too wide", {240, 250}, {100, 200}, {0, 48, 100, 104}},
      {"only taller than the area", {100, 300}, {267, 236}, {94, 0, 78, 236}},
      {"fits: own size, centred", {100, 50}, {267, 236}, {83, 93, 100, 50}},
      {"exactly the area", {267, 236}, {267, 236}, {0, 0, 267, 236}},
      {"odd margins truncate", {10, 10}, {15, 15}, {2, 2, 10, 10}},
      {"empty picture", {0, 0}, {267, 236}, {133, 118, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(preview::Fit(c.picture, c.area), c.want) << c.name;
}

TEST(PreviewTexts, StatusAndTitle) {
  // The index counts from zero, the text from one: 2 of 10 reads "3/10".
  EXPECT_EQ(preview::StatusText(2, 10, "C:\\Мои рисунки\\sea.jpg", {1024, 768}),
            "3/10 - sea.jpg [1024x768]");
  EXPECT_EQ(preview::StatusText(0, 1, "D:only.gif", {1, 2}), "1/1 - only.gif [1x2]");

  // The status joins the title only below a height of 90.
  struct Case {
    int height;
    const char* want;
  } cases[] = {
      {89, "Veldmuro v1.2 By Quenorth - 1/1 - a.bmp [1x1]"},
      {20, "Veldmuro v1.2 By Quenorth - 1/1 - a.bmp [1x1]"},
      {90, "Veldmuro v1.2 By Quenorth"},
      {390, "Veldmuro v1.2 By Quenorth"},
  };
  for (const Case& c : cases) EXPECT_EQ(preview::TitleText(c.height, "1/1 - a.bmp [1x1]"), c.want);
}
