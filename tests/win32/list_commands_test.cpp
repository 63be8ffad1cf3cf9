// The wallpaper list's commands on the real list control.
#include "form_fixture.h"

using ListCommands = FormTest;

namespace {
// The marks are apart from ItemIndex, the current entry: an entry can be current without being
// marked.
std::vector<int> Marked(const ListBox& l) {
  std::vector<int> m;
  for (int i = 0; i < l.Count(); ++i)
    if (l.Selected(i)) m.push_back(i);
  return m;
}
}  // namespace

TEST_F(ListCommands, NextAndPreviousWrapAndUnmarkOnlyTheEntryLeft) {
  std::string a = Pic("a.jpg"), b = Pic("b.jpg"), c = Pic("c.jpg");
  WriteIni(FileList({a, b, c}));
  Start("/AUTORUN");
  ListBox& l = form->ListBox1;
  l.SetItemIndex(2);
  l.SetSelected(0, true);
  l.SetSelected(2, true);
  // From 2, the last of three, Next wraps to 0; the mark set on 0 beforehand must survive.
  EXPECT_EQ(form->SelectNext(), a);
  EXPECT_EQ(l.ItemIndex(), 0);
  EXPECT_EQ(Marked(l), std::vector<int>{0});  // the entry left (2) lost its mark
  EXPECT_EQ(form->SelectPrev(), c);
  EXPECT_EQ(l.ItemIndex(), 2);
  EXPECT_EQ(form->SelectPrev(), b);
  EXPECT_EQ(l.ItemIndex(), 1);
}

TEST_F(ListCommands, EmptyListStopsAutoChange) {
  Start("/AUTORUN");
  form->Working = true;
  form->Timer1.SetEnabled(true);
  form->Button8Click();  // "Очистить"
  EXPECT_EQ(form->ListBox1.Count(), 0);
  EXPECT_FALSE(form->Working);
  EXPECT_FALSE(form->Timer1.Enabled());
  // Switched on again by hand, to show that SelectNext stops the changing by itself when it finds
  // no entries.
  form->Working = true;
  EXPECT_EQ(form->SelectNext(), "");
  EXPECT_FALSE(form->Working);
  EXPECT_EQ(form->SelectPrev(), "");
}

TEST_F(ListCommands, DeleteMarkedEntries) {
  std::string a = Pic("a.jpg"), b = Pic("b.jpg"), c = Pic("c.jpg"), d = Pic("d.jpg");
  WriteIni(FileList({a, b, c, d}));
  Start("/AUTORUN");
  ListBox& l = form->ListBox1;
  // The current entry, d, is not marked and must stay: deletion goes by the marks alone.
  // Afterwards the current entry is the first, not d at its new place.
  l.SetItemIndex(3);
  l.SetSelected(1, true);
  l.SetSelected(2, true);
  form->Button7Click();
  EXPECT_EQ(Entries(), (std::vector<std::string>{a, d}));
  EXPECT_EQ(l.ItemIndex(), 0);
  for (int i = 0; i < l.Count(); ++i) l.SetSelected(i, true);
  form->Working = true;
  form->Button7Click();
  EXPECT_EQ(l.Count(), 0);
  EXPECT_FALSE(form->Working);
}

TEST_F(ListCommands, SortingAndReversal) {
  std::string b = Pic("b.jpg"), a = Pic("a.jpg"), c = Pic("C.jpg");
  WriteIni(FileList({b, c, a}));
  Start("/AUTORUN");
  ListBox& l = form->ListBox1;
  l.SetItemIndex(1);
  l.SetSelected(0, true);
  form->CheckBox2.SetChecked(true);  // runs CheckBox2Click
  // C.jpg comes last, so case is ignored; by character codes the capital would come first.
  EXPECT_EQ(Entries(), (std::vector<std::string>{a, b, c}));
  // Number 1 was C.jpg before sorting and is b.jpg now.
  EXPECT_EQ(l.ItemIndex(), 1);  // the number is kept
  EXPECT_TRUE(Marked(l).empty());
  std::string a2 = Pic("a2.jpg");
  l.Add(a2);  // takes its sorted place
  EXPECT_EQ(Entries(), (std::vector<std::string>{a, a2, b, c}));

  form->Button9Click();  // "Реверс"
  // Reversal has to end sorting, since a sorted list would put later additions in ascending
  // places.
  EXPECT_FALSE(form->CheckBox2.Checked());
  EXPECT_FALSE(l.Sorted());
  EXPECT_EQ(Entries(), (std::vector<std::string>{c, b, a2, a}));
  EXPECT_EQ(l.ItemIndex(), 0);
  EXPECT_TRUE(Marked(l).empty());
  l.Add(Pic("0.jpg"));  // unsorted again: at the end
  // Sorted, 0.jpg would have come first.
  EXPECT_EQ(l.Get(4), dir / "0.jpg");
}
