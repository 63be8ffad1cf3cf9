#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "vector_string_list.h"
#include "list/list_routines.h"

using namespace listops;

namespace {
// A file system of named files; everything else is missing (folders included).
struct FakeFs {
  std::set<std::string> files;
  int queries = 0;
  FileExistsFn fn() {
    return [this](const std::string& p) {
      ++queries;
      return !p.empty() && files.count(p) > 0;
    };
  }
};

std::vector<std::string> Items(const StringList& l) {
  return l.ToVector();
}
}  // namespace

TEST(ListContains, CaseInsensitiveByUpperCaseCyr) {
  VectorStringList empty;
  EXPECT_FALSE(ListContains("a", empty));
  VectorStringList l({"c:\\pics\\a.JPG", "c:\\фото\\ёлка.jpg"});
  EXPECT_TRUE(ListContains("C:\\Pics\\A.jpg", l));
  EXPECT_TRUE(ListContains("C:\\ФОТО\\ёЛКА.JPG", l));
  EXPECT_FALSE(ListContains("c:\\фото\\Ёлка.jpg", l));  // ё against Ё differ
  EXPECT_FALSE(ListContains("c:\\pics\\a.JP", l));
}

namespace {
constexpr char kPlaceholder[] = "C:\\Users\\x\\AppData\\Local\\Microsoft\\WALLPAPER1.BMP";
}  // namespace

TEST(CleanList, PrunesFromTheSecondEntryOn) {
  FakeFs fs;
  fs.files = {"D:\\d.jpg", "E:\\x\\wallpaper1.bmp",
              "c:\\users\\x\\appdata\\local\\microsoft\\Wallpaper1.bmp"};
  // A, B, C and F missing; D exists; so does E, a picture of the user's named
  // like the placeholder; the placeholder itself, in another letter case, goes.
  VectorStringList l({"A:\\a.jpg", "B:\\b.jpg", "C:\\c.jpg", "D:\\d.jpg", "E:\\x\\wallpaper1.bmp",
                      "c:\\users\\x\\appdata\\local\\microsoft\\Wallpaper1.bmp", "F:\\f.jpg"});
  CleanList(l, {fs.fn(), kPlaceholder});
  EXPECT_EQ(Items(l),
            (std::vector<std::string>{"A:\\a.jpg", "D:\\d.jpg", "E:\\x\\wallpaper1.bmp"}));
  EXPECT_EQ(fs.queries, 6);  // each examined entry exactly once, the first never
}

TEST(CleanList, EdgeCases) {
  FakeFs fs;
  fs.files = {"c:\\ok.jpg"};
  VectorStringList one({"c:\\missing.jpg"});
  CleanList(one, {fs.fn(), kPlaceholder});
  EXPECT_EQ(one.Count(), 1);

  // Folders and empty entries are not files; the placeholder first stays.
  VectorStringList l({kPlaceholder, "", "c:\\folder.jpg", "c:\\ok.jpg", kPlaceholder});
  fs.files.insert(kPlaceholder);
  CleanList(l, {fs.fn(), kPlaceholder});
  EXPECT_EQ(Items(l), (std::vector<std::string>{kPlaceholder, "c:\\ok.jpg"}));

  // A failure ends the pass silently, keeping the removals so far.
  VectorStringList f({"a", "b", "c", "d"});
  int calls = 0;
  CleanList(f, {[&](const std::string&) -> bool {
                  if (++calls == 2) throw std::runtime_error("io");
                  return false;
                },
                kPlaceholder});
  EXPECT_EQ(Items(f), (std::vector<std::string>{"a", "c", "d"}));
}

TEST(RemovePlaceholder, OnlyTheLonePlaceholderItself) {
  VectorStringList lone({"c:\\USERS\\x\\AppData\\Local\\Microsoft\\wallpaper1.bmp"});
  RemovePlaceholder(lone, kPlaceholder);
  EXPECT_EQ(lone.Count(), 0);
  VectorStringList two({kPlaceholder, kPlaceholder});
  RemovePlaceholder(two, kPlaceholder);
  EXPECT_EQ(two.Count(), 2);
  // A picture of the user's that shares the placeholder's name is a picture.
  for (const char* other : {"D:\\Photos\\Wallpaper1.bmp", "D:\\Wallpaper2.bmp"}) {
    VectorStringList l({other});
    RemovePlaceholder(l, kPlaceholder);
    EXPECT_EQ(l.Count(), 1) << other;
  }
}

TEST(ReverseList, ReversesAndLeavesFirstCurrentUnmarked) {
  VectorStringList l({"a", "b", "c"});
  l.SetItemIndex(2);
  l.SetSelected(1, true);
  ReverseList(l);
  EXPECT_EQ(Items(l), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(l.ItemIndex(), 0);
  EXPECT_FALSE(l.Selected(1));
  VectorStringList empty;
  ReverseList(empty);
  EXPECT_EQ(empty.ItemIndex(), -1);
}

TEST(DeleteSelected, DeletesMarkedEntriesAndRereadsTheList) {
  VectorStringList l({"a", "b", "c", "d"});
  l.SetSelected(1, true);
  l.SetSelected(2, true);
  l.SetItemIndex(3);
  DeleteSelected(l, nullptr);
  EXPECT_EQ(Items(l), (std::vector<std::string>{"a", "d"}));
  EXPECT_EQ(l.ItemIndex(), 0);

  // Nothing marked: nothing deleted, first entry current.
  VectorStringList n({"a", "b"});
  n.SetItemIndex(1);
  DeleteSelected(n, nullptr);
  EXPECT_EQ(n.Count(), 2);
  EXPECT_EQ(n.ItemIndex(), 0);

  // Events run between deletions may empty the list: the walk stops safely.
  VectorStringList e({"a", "b", "c"});
  for (int i = 0; i < 3; ++i) e.SetSelected(i, true);
  DeleteSelected(e, [&] { e.Clear(); });
  EXPECT_EQ(e.Count(), 0);

  // ... or mark an entry not yet passed (a timer tick moving on): it goes too.
  VectorStringList t({"a", "b", "c", "d"});
  t.SetSelected(0, true);
  bool ticked = false;
  DeleteSelected(t, [&] {
    if (!ticked) t.SetSelected(2, true);
    ticked = true;
  });
  EXPECT_EQ(Items(t), (std::vector<std::string>{"b", "c"}));
}

TEST(Navigation, WrapsAroundBothWays) {
  EXPECT_EQ(NextIndex(0, 3), 1);
  EXPECT_EQ(NextIndex(2, 3), 0);
  EXPECT_EQ(PrevIndex(0, 3), 2);
  EXPECT_EQ(PrevIndex(2, 3), 1);
  EXPECT_EQ(NextIndex(0, 1), 0);
  EXPECT_EQ(PrevIndex(0, 1), 0);
}

TEST(SortedList, FlagRules) {
  VectorStringList l({"c", "A", "b"});
  l.SetItemIndex(1);
  l.SetSelected(0, true);
  l.SetSorted(true);
  EXPECT_EQ(Items(l), (std::vector<std::string>{"A", "b", "c"}));
  EXPECT_EQ(l.ItemIndex(), 1);  // the number is kept
  EXPECT_FALSE(l.Selected(0));  // marks cleared
  l.Add("B2");
  EXPECT_EQ(Items(l), (std::vector<std::string>{"A", "b", "B2", "c"}));
  l.SetSorted(false);
  l.Add("0");
  EXPECT_EQ(l.Get(4), "0");
}

TEST(AskAll, ToldItsProgressTheAnswersAreTheSame) {
  // A long list and a short one: with the progress told on the calling
  // thread, the same answers as without, and counts that only grow up to the
  // number asked. On the long list the last entry's question waits until
  // some progress has been told, so a telling meanwhile is certain.
  for (const int n : {400, 3}) {
    SCOPED_TRACE(n);
    std::vector<std::string> entries;
    for (int i = 0; i < n; ++i) entries.push_back(std::to_string(i));
    std::mutex m;
    std::condition_variable told_cv;
    bool told_once = false;
    const FileExistsFn exists = [&](const std::string& e) {
      if (n > 100 && std::stoi(e) == n - 1) {
        std::unique_lock lock(m);
        told_cv.wait_for(lock, std::chrono::seconds(10), [&] { return told_once; });
      }
      return std::stoi(e) % 3 != 0;
    };
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<size_t> told;
    bool elsewhere = false;
    const std::vector<char> with = AskAll(
        entries, 1, exists, nullptr, nullptr,
        [&](size_t asked) {
          elsewhere |= std::this_thread::get_id() != caller;
          told.push_back(asked);
          {
            const std::lock_guard lock(m);
            told_once = true;
          }
          told_cv.notify_all();
        },
        std::chrono::milliseconds(10));
    EXPECT_EQ(with, AskAll(entries, 1, exists));
    EXPECT_EQ(with[0], kUnasked);
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    if (!told.empty()) EXPECT_LE(told.back(), entries.size() - 1);
    if (n > 100) EXPECT_FALSE(told.empty()) << "told while the last question waited";
  }
}
