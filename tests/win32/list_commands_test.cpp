// The wallpaper list's commands on the real list control.
#include <algorithm>
#include <functional>
#include <random>
#include <thread>
#include <tuple>

#include <malloc.h>

#include "form_fixture.h"
#include "list/list_routines.h"
#include "vector_string_list.h"

using ListCommands = FormTest;

namespace {
// The entries as the control itself holds them.
std::vector<std::string> Shown(const ListBox& l) {
  std::vector<std::string> out;
  const int n = static_cast<int>(SendMessageW(l.Handle(), LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    std::wstring text(SendMessageW(l.Handle(), LB_GETTEXTLEN, i, 0) + 1, L'\0');
    SendMessageW(l.Handle(), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(wcslen(text.c_str()));
    out.push_back(FromWide(text, CP_ACP));
  }
  return out;
}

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

TEST_F(ListCommands, ALongListLosesItsMarkedEntriesAsOneDeletionAfterAnotherWould) {
  // Past the length where "Удалить" takes the marked entries out together:
  // random lists with duplicates and random marks, sorted and not, against
  // the walk that deletes one after another.
  Start("/AUTORUN");
  ListBox& l = form->ListBox1;
  std::mt19937 random(7);
  for (const bool sorted : {false, true}) {
    for (const int marked_in : {2, 3, 50}) {  // every other entry, a third, a few
      SCOPED_TRACE(testing::Message() << "sorted " << sorted << ", 1 in " << marked_in);
      form->CheckBox2.SetChecked(sorted);
      std::vector<std::string> entries;
      for (int i = 0; i < TForm1::kDeleteAtOnce + 500; ++i)
        entries.push_back("c:\\pictures\\" + std::to_string(random() % 700) + ".jpg");
      l.Assign(entries);
      VectorStringList plain;
      plain.Assign(l.Items());
      for (int i = 0; i < l.Count(); ++i)
        if (random() % marked_in == 0) {
          l.SetSelected(i, true);
          plain.SetSelected(i, true);
        }
      l.SetItemIndex(l.Count() - 1);
      listops::DeleteSelected(plain, nullptr);
      form->Button7Click();
      EXPECT_EQ(Entries(), plain.ToVector());
      EXPECT_EQ(Shown(l), plain.ToVector());
      EXPECT_EQ(l.ItemIndex(), 0);
      EXPECT_TRUE(Marked(l).empty());
      // A sorted list still puts a new entry in its place.
      if (sorted) {
        l.Add("c:\\pictures\\350.5.jpg");
        std::vector<std::string> expected = l.Items();
        ListBox::SortLikeTheList(expected);
        EXPECT_EQ(l.Items(), expected);
      }
    }
  }
}

TEST_F(ListCommands, APruningPassTakesItsEntriesOutAsOneDeletionAfterAnotherWould) {
  // The pass takes out together what it found; the list and the control
  // (its entries, current entry and marks) must be as deleting each in turn
  // leaves them, wherever the current entry stood.
  Start("/AUTORUN");
  ListBox& l = form->ListBox1;
  std::mt19937 random(5);
  auto number = [](const std::string& e) { return std::stoi(e.substr(e.rfind('\\') + 1)); };
  const listops::Pruning pruning{[&](const std::string& e) {
                                   return e.find("pictures") == std::string::npos ||
                                          number(e) % 3 != 0;
                                 },
                                 "c:\\windows\\wallpaper1.bmp"};
  for (const bool sorted : {false, true}) {
    form->CheckBox2.SetChecked(sorted);
    std::vector<std::string> entries;
    for (int i = 0; i < 6000; ++i)  // the first fifty all kept
      entries.push_back("c:\\pictures\\" + std::to_string(i < 50 ? 3 * i + 1 : random() % 4000) +
                        ".jpg");
    entries.push_back("c:\\windows\\wallpaper1.bmp");
    std::vector<int> marks;
    for (int i = 0; i < 6001; ++i)
      if (random() % 4 == 0) marks.push_back(i);
    // The current entry, the view, the anchor of a marking and the marks
    // before every deletion (a list just read), or anywhere, marked all over
    // or not.
    for (const auto& [current, top, marked] :
         std::vector<std::tuple<int, int, bool>>{{0, 0, false},
                                                 {0, 0, true},
                                                 {1, 30, false},
                                                 {0, 2500, false},
                                                 {3, 0, true},
                                                 {3000, 2990, false},
                                                 {5999, 5990, true},
                                                 {6000, 5990, false}}) {
      auto prepare = [&] {
        l.Assign(entries);
        if (marked)
          for (int i : marks) l.SetSelected(i, true);
        else
          for (int i = 0; i < 10; ++i) l.SetSelected(i, true);
        l.SetItemIndex(current);
        SendMessageW(l.Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
        SendMessageW(l.Handle(), LB_SETANCHORINDEX, static_cast<WPARAM>(top), 0);
      };
      prepare();
      SCOPED_TRACE(testing::Message() << "sorted " << sorted << ", current " << current << ", top "
                                      << top << ", marked " << marked);
      auto place = [&l](UINT m) { return SendMessageW(l.Handle(), m, 0, 0); };
      for (int i = 1; i < l.Count();)
        if (pruning.Keeps(l.Get(i)))
          ++i;
        else
          l.Delete(i);
      const std::vector<std::string> one_by_one = l.Items();
      const int index = l.ItemIndex();
      const std::vector<int> were_marked = Marked(l);
      const LRESULT top_then = place(LB_GETTOPINDEX), anchor_then = place(LB_GETANCHORINDEX);
      prepare();
      listops::CleanList(l, pruning);
      EXPECT_EQ(l.Items(), one_by_one);
      EXPECT_EQ(Shown(l), one_by_one);
      EXPECT_EQ(l.ItemIndex(), index);
      EXPECT_EQ(Marked(l), were_marked);
      EXPECT_EQ(place(LB_GETTOPINDEX), top_then);
      EXPECT_EQ(place(LB_GETANCHORINDEX), anchor_then);
      EXPECT_LT(one_by_one.size(), 4700u) << "the fixture prunes little";
    }
  }
}

TEST_F(ListCommands, ALongListFilledAgainIsCountedInTheStatusLineAndTheLineGivenBack) {
  Start("/AUTORUN");
  ShowWindow(form->Handle(), SW_SHOWNOACTIVATE);  // a hidden window's line is not counted
  ListBox& l = form->ListBox1;
  std::vector<std::string> entries;
  for (int i = 0; i < 20000; ++i) entries.push_back("c:\\pictures\\" + std::to_string(i) + ".jpg");
  l.Assign(entries);
  const std::string before = form->Label3.Text();
  std::vector<std::string> told;
  const auto shown = l.onFilling;
  l.fill_told_every = 0;  // told at every 1,024 entries, however fast they go in
  l.onFilling = [&](size_t filled, size_t of) {
    shown(filled, of);
    told.push_back(form->Label3.Text());
  };
  for (const auto& [what, command] : std::vector<std::pair<const char*, std::function<void()>>>{
           {"reversed", [&] { form->Button9Click(); }},
           {"sorted", [&] { form->CheckBox2.SetChecked(true), form->CheckBox2Click(); }}}) {
    SCOPED_TRACE(what);
    told.clear();
    command();
    ASSERT_GE(told.size(), 3u);
    // After the program's title, as the status line shows its texts.
    EXPECT_NE(told.front().find("Заполнение списка: 0 из 20000"), std::string::npos);
    EXPECT_NE(told[1].find("Заполнение списка: 1024 из 20000"), std::string::npos);
    EXPECT_EQ(told.back(), before) << "the status line given back";
  }
  // A short list's refill is over before it could be read.
  l.Assign(std::vector<std::string>(entries.begin(), entries.begin() + TForm1::kCheckAside));
  told.clear();
  form->Button9Click();
  EXPECT_EQ(std::count(told.begin(), told.end(), before), static_cast<long>(told.size()));
}

TEST_F(ListCommands, ALongListIsSortedAndReversedAsOneEntryAfterAnotherWouldBe) {
  // Long enough that its sort keys are made on two threads, in letter cases
  // and with duplicates: sorting on orders it as adding each to a sorted list
  // does, and "Реверс" turns that order round.
  Start("/AUTORUN");
  ListBox& l = form->ListBox1;
  std::mt19937 random(11);
  std::vector<std::string> entries;
  for (int i = 0; i < 5000; ++i)
    entries.push_back(std::string("c:\\") + (random() % 2 ? "Фото" : "фото") + "\\" +
                      std::to_string(random() % 3000) + ".jpg");
  l.Clear();
  form->CheckBox2.SetChecked(true);
  for (const std::string& e : entries) l.Add(e);
  const std::vector<std::string> one_by_one = l.Items();
  form->CheckBox2.SetChecked(false);
  l.Assign(entries);
  form->CheckBox2.SetChecked(true);  // runs CheckBox2Click
  EXPECT_EQ(l.Items(), one_by_one);
  EXPECT_EQ(Shown(l), one_by_one);
  form->Button9Click();
  EXPECT_EQ(Shown(l), std::vector<std::string>(one_by_one.rbegin(), one_by_one.rend()));
  EXPECT_EQ(l.ItemIndex(), 0);
}

TEST_F(ListCommands, ASortedListPlacesNewEntriesRightWhileFarMoreComeAndGoThanItHolds) {
  // The keys of a whole list and of single additions, while entries are
  // deleted one at a time and marked together, many times what the list
  // holds: each entry added still finds its place among those that stayed.
  Start("/AUTORUN");
  ListBox& l = form->ListBox1;
  std::mt19937 random(3);
  auto name = [&random] {
    return std::string("c:\\") + (random() % 2 ? "Фото" : "фото") + "\\" +
           std::to_string(random() % 100000) + ".jpg";
  };
  std::vector<std::string> entries;
  for (int i = 0; i < 3000; ++i) entries.push_back(name());
  l.SetSorted(false);
  l.Assign(entries);
  l.SetSorted(true);
  for (int round = 0; round < 40; ++round) {
    for (int k = 0; k < 300; ++k) l.Add(name());
    for (int k = 0; k < 250; ++k) l.Delete(static_cast<int>(random() % l.Count()));
    if (round % 8 == 7) {
      for (int i = 0; i < l.Count(); i += 3) l.SetSelected(i, true);
      l.DeleteMarked();
    }
    std::vector<std::string> sorted = l.Items();
    ListBox::SortLikeTheList(sorted);
    ASSERT_EQ(l.Items(), sorted) << "round " << round;
  }
  EXPECT_EQ(Shown(l), l.Items());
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

TEST(SortKeys, MadeOnThreadsThatThenEndLeaveTheHeapWhole) {
  // A dropped folder's walk and a long list's keys order names on threads of
  // their own, which end once done; longer and longer names, as a folder's.
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i)
    names.push_back("C:\\Фото\\" + std::to_string(i * 7919 % 60) + std::string(i * 3, 'x') +
                    ".JPG");
  for (int round = 0; round < 300; ++round) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([names]() mutable { ListBox::SortLikeTheList(names); });
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(_heapchk(), _HEAPOK) << "round " << round;
    ASSERT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr)) << "round " << round;
  }
}

TEST(SortKeys, ALongListIsInCompareStringsOrderEqualOnesAsTheyCame) {
  // Long enough for its keys to be made on two threads; many names equal but
  // for letter case (Latin and Cyrillic) in both halves, and names too long
  // for the buffers a key is made through, one pair of them equal but for case.
  std::mt19937 random(11);
  const char* const letters[] = {"a", "A", "b", "B", "\xE0", "\xC0", "\xE1", "\xC1"};  // а А б Б
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    std::string name = "C:\\";
    for (int k = 0; k < 3; ++k) name += letters[random() % 8];
    names.push_back(name + "\\" + std::to_string(random() % 10) + ".jpg");
  }
  names[10] = "C:\\" + std::string(1500, '\xFF') + ".jpg";  // я
  names[1600] = "C:\\" + std::string(1501, '\xFF') + ".jpg";
  names[2999] = "C:\\" + std::string(1500, '\xDF') + ".jpg";  // Я
  auto before = [](const std::string& a, const std::string& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, WidePath(a).c_str(), -1,
                          WidePath(b).c_str(), -1) == CSTR_LESS_THAN;
  };
  // One insertion after another, each after the equal ones before it.
  std::vector<std::string> expected;
  for (const std::string& name : names)
    expected.insert(std::upper_bound(expected.begin(), expected.end(), name, before), name);
  std::vector<std::string> sorted = names;
  ListBox::SortLikeTheList(sorted);
  EXPECT_EQ(sorted, expected);
}
