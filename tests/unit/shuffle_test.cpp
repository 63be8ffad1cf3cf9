#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "core/shuffle.h"

namespace {

// Seeded dice, or ones that always roll the same face (to push the entry just
// shown to the front of a round).
shuffle::Random Seeded(unsigned seed) {
  auto engine = std::make_shared<std::mt19937>(seed);
  return [engine](uint32_t bound) {
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(*engine);
  };
}

}  // namespace

TEST(Shuffle, EachEntryOnceARoundAndNoRoundBeginsWithTheOneJustShown) {
  for (unsigned seed = 0; seed < 200; ++seed) {
    for (int count : {2, 3, 5}) {
      shuffle::Order order(seed % 2 ? Seeded(seed) : [](uint32_t bound) { return bound - 1; });
      int current = 0;
      for (int round = 0; round < 4; ++round) {
        std::set<int> seen;
        for (int i = 0; i < count; ++i) {
          const int next = order.Next(current, count);
          ASSERT_GE(next, 0);
          ASSERT_LT(next, count);
          if (i == 0) ASSERT_NE(next, current) << "seed " << seed << " round " << round;
          seen.insert(next);
          current = next;
        }
        ASSERT_EQ(static_cast<int>(seen.size()), count) << "seed " << seed << " round " << round;
      }
    }
  }
}

TEST(Shuffle, NextNeverGivesThePictureOnTheScreen) {
  // Next, Previous and clicks in the list in a random mix, over many rounds.
  for (unsigned seed = 0; seed < 100; ++seed) {
    for (int count : {2, 5}) {
      shuffle::Order order(seed % 2 ? Seeded(seed) : [](uint32_t bound) { return bound - 1; });
      std::mt19937 user(seed);
      int current = 0;
      for (int step = 0; step < 500; ++step) {
        switch (user() % 4) {
          case 0: {
            const int back = order.Previous(current, count);
            if (back >= 0) current = back;
            break;
          }
          case 1:
            current = static_cast<int>(user() % static_cast<unsigned>(count));  // a click
            break;
          default: {
            const int next = order.Next(current, count);
            ASSERT_NE(next, current) << "seed " << seed << " step " << step;
            current = next;
          }
        }
      }
    }
  }
  // The issue's own walk: two entries, Next, Previous, Next.
  shuffle::Order order(Seeded(1));
  const int first = order.Next(0, 2);
  ASSERT_EQ(order.Previous(first, 2), 0);
  EXPECT_EQ(order.Next(0, 2), 1);
}

TEST(Shuffle, PreviousWalksBackThroughWhatWasShown) {
  shuffle::Order order(Seeded(7));
  std::vector<int> shown{2};
  for (int i = 0; i < 7; ++i) shown.push_back(order.Next(shown.back(), 5));
  for (size_t i = shown.size() - 1; i > 0; --i)
    EXPECT_EQ(order.Previous(shown[i], 5), shown[i - 1]) << i;
  EXPECT_EQ(order.Previous(shown.front(), 5), -1) << "nothing before the first";
  // Moved by other means than the order (a click in the list): the way back
  // starts at the entry moved to.
  const int next = order.Next(1, 5);
  EXPECT_EQ(order.Previous(next, 5), 1);
  EXPECT_EQ(order.Previous(1, 5), -1) << "nothing before where it was moved to";
}

TEST(Shuffle, AChangedListStartsANewRound) {
  shuffle::Order order(Seeded(3));
  int current = 0;
  for (int i = 0; i < 3; ++i) current = order.Next(current, 5);
  // Longer now: the next five cover all six but one, with no repeat.
  std::set<int> seen;
  for (int i = 0; i < 6; ++i) seen.insert(current = order.Next(current, 6));
  EXPECT_EQ(seen.size(), 6u);
  order.Reset();
  EXPECT_EQ(order.Previous(current, 6), -1);
  EXPECT_EQ(order.Next(0, 0), -1);
  EXPECT_EQ(order.Next(0, 1), 0);
}

TEST(Shuffle, WhatIsComingIsWhatNextGives) {
  shuffle::Order order(Seeded(7));
  EXPECT_TRUE(order.Coming(6).empty()) << "no round yet";
  int current = order.Next(0, 6);
  const std::vector<int> coming = order.Coming(6);
  EXPECT_EQ(coming.size(), 5u);
  EXPECT_TRUE(order.Coming(7).empty()) << "a round of another list";
  for (int want : coming) EXPECT_EQ(current = order.Next(current, 6), want);
  EXPECT_TRUE(order.Coming(6).empty()) << "the round is used up";
}
