// What every implementation of the list interface must do alike, so that the
// list routines tested on a plain vector behave the same on the list control.
// A test file instantiates the suite with a type that holds one empty list:
//   struct Maker { WallpaperStrings& List(); };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Name, StringListContract, Maker);
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/string_list.h"

template <class Maker>
class StringListContract : public testing::Test {
 protected:
  Maker maker_;
  WallpaperStrings& list_ = maker_.List();

  std::vector<std::string> Items() const { return list_.ToVector(); }
};
TYPED_TEST_SUITE_P(StringListContract);

TYPED_TEST_P(StringListContract, KeepsEntriesByteForByteInTheirOrder) {
  WallpaperStrings& l = this->list_;
  EXPECT_TRUE(l.Empty());
  EXPECT_EQ(l.ItemIndex(), -1);
  const std::vector<std::string> items = {"c:\\b.jpg", "C:\\Фото\\ёлка.JPG", "",
                                          "d:\\" + std::string(3000, 'x') + ".bmp",
                                          "c:\\b.jpg"};  // a repeat is the list's business
  for (const auto& s : items) l.Add(s);
  EXPECT_EQ(this->Items(), items);
  EXPECT_EQ(l.Get(1), "C:\\Фото\\ёлка.JPG");
  l.Delete(0);
  EXPECT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Get(0), "C:\\Фото\\ёлка.JPG");
  l.Assign({"x", "y"});
  EXPECT_EQ(this->Items(), (std::vector<std::string>{"x", "y"}));
  l.Clear();
  EXPECT_TRUE(l.Empty());
  EXPECT_EQ(l.ItemIndex(), -1);
}

TYPED_TEST_P(StringListContract, TheIndexIsAlwaysAValidPosition) {
  WallpaperStrings& l = this->list_;
  l.Assign({"a", "b", "c"});
  l.SetItemIndex(2);
  EXPECT_EQ(l.ItemIndex(), 2);
  for (int wrong : {-1, 3, 100}) {
    l.SetItemIndex(wrong);
    EXPECT_EQ(l.ItemIndex(), 2) << wrong;
  }
  l.Delete(2);  // the current entry goes: the index stays inside the list
  EXPECT_GE(l.ItemIndex(), 0);
  EXPECT_LT(l.ItemIndex(), l.Count());
  l.Delete(0);
  l.Delete(0);
  EXPECT_EQ(l.ItemIndex(), -1);
}

TYPED_TEST_P(StringListContract, ASortedListOrdersWithoutCaseAndPlacesNewEntries) {
  WallpaperStrings& l = this->list_;
  l.Assign({"c", "Б", "A", "в", "b", "а"});
  l.SetSelected(1, true);
  l.SetItemIndex(4);
  l.SetSorted(true);
  EXPECT_TRUE(l.Sorted());
  EXPECT_EQ(this->Items(), (std::vector<std::string>{"A", "b", "c", "а", "Б", "в"}));
  EXPECT_EQ(l.ItemIndex(), 4);  // the index number stays; its entry may change
  for (int i = 0; i < l.Count(); ++i) EXPECT_FALSE(l.Selected(i)) << i;
  l.Add("B2");
  l.Add("г");
  EXPECT_EQ(this->Items(), (std::vector<std::string>{"A", "b", "B2", "c", "а", "Б", "в", "г"}));
  // Added together, into the emptied list and then onto it: as one Add after
  // another, equal ones as they came.
  l.Clear();
  l.AddAll({"c", "B", "A", "b", "а"});
  EXPECT_EQ(this->Items(), (std::vector<std::string>{"A", "B", "b", "c", "а"}));
  l.AddAll({"b2", "0"});
  EXPECT_EQ(this->Items(), (std::vector<std::string>{"0", "A", "B", "b", "b2", "c", "а"}));
  l.SetSorted(false);
  l.Add("0");
  EXPECT_EQ(l.Get(l.Count() - 1), "0");  // unsorted again: at the end
}

TYPED_TEST_P(StringListContract, MarksAreKeptPerEntryUntilTheOrderChanges) {
  WallpaperStrings& l = this->list_;
  l.Assign({"a", "b", "c", "d"});
  l.SetSelected(1, true);
  l.SetSelected(3, true);
  EXPECT_EQ((std::vector<bool>{l.Selected(0), l.Selected(1), l.Selected(2), l.Selected(3)}),
            (std::vector<bool>{false, true, false, true}));
  l.SetSelected(3, false);
  EXPECT_FALSE(l.Selected(3));
  l.SetSorted(false);  // no change of order, but marks still clear
  EXPECT_FALSE(l.Selected(1));
}

TYPED_TEST_P(StringListContract, UpdatesNestAndChangeNothingOfTheContents) {
  WallpaperStrings& l = this->list_;
  {
    ListUpdate outer(l);
    l.Add("a");
    {
      ListUpdate inner(l);
      l.Add("b");
    }
    EXPECT_EQ(l.Count(), 2);  // read back inside an update
    l.Add("c");
  }
  EXPECT_EQ(this->Items(), (std::vector<std::string>{"a", "b", "c"}));
}

REGISTER_TYPED_TEST_SUITE_P(StringListContract, KeepsEntriesByteForByteInTheirOrder,
                            TheIndexIsAlwaysAValidPosition,
                            ASortedListOrdersWithoutCaseAndPlacesNewEntries,
                            MarksAreKeptPerEntryUntilTheOrderChanges,
                            UpdatesNestAndChangeNothingOfTheContents);
