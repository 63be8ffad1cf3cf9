/*
 * Checks that dropping files onto a picture list gives the same result by every route. A naive
 * loop serves as the model, and the batch drop, the drop applied in slices and the pruning pass
 * with files asked beforehand are compared with it on equal copies of one list. File existence is
 * a callback over an in-memory set, so no case touches the disk and queries can be counted. Fixed
 * tables pin the expected results, which also catches the model and the fast drop being wrong in
 * the same way. The last test covers which short file names may stand in for long ones.
 */
#include "vector_string_list.h"
#include "list/adding.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "core/text.h"

namespace {

using Strings = std::vector<std::string>;

// The drop as a plain loop: a full membership scan and a full pruning pass for
// every item. The fast drop must leave the list exactly as this does.
void PlainDrop(StringList& list, const Strings& paths, const listops::Pruning& pruning) {
  for (const std::string& p : paths) {
    // Membership is judged by the UpperCaseCyr form, so c:\P\X.BMP is not added beside C:\p\x.bmp.
    if (listops::AcceptedForDrop(p) && !ListContains(p, list)) list.Add(p);
    // The pass runs for refused and repeated paths too, so even a drop that adds nothing prunes
    // the list once per item. An empty drop prunes nothing.
    listops::CleanList(list, pruning);
  }
}

void FastDrop(StringList& list, const Strings& paths, const listops::Pruning& pruning) {
  // No extra formats are passed, which matches the plain loop's AcceptedForDrop(p). The two must
  // use the same formats or their results stop being comparable.
  listops::DropFiles(
      list, static_cast<int>(paths.size()), [&](int i) { return paths[static_cast<size_t>(i)]; },
      pruning);
}

// The placeholder's path in these tests.
constexpr char kPlaceholder[] = "C:\\d0\\wallpaper1.bmp";

VectorStringList MakeList(const Strings& items, bool sorted) {
  VectorStringList l;
  // The order compares the same folded form that ListContains uses, so paths differing only in
  // case rank as equal. It is set before sorting is turned on, and sorting before the entries go
  // in, so that Add places each entry as it comes.
  l.SetLess([](const std::string& a, const std::string& b) {
    return text::UpperCaseCyr(a) < text::UpperCaseCyr(b);
  });
  l.SetSorted(sorted);
  // Entries go in without a membership check, so a starting list may hold repeats.
  for (const auto& s : items) l.Add(s);
  return l;
}

}  // namespace

TEST(Drop, TheCasesThatMatter) {
  // Lookup in this set is exact, case included, unlike the list's own membership test. A path has
  // to be spelled here just as the list will hold it.
  std::set<std::string> files = {"C:\\p\\a.JPG",
                                 "C:\\p\\c.Html",
                                 "C:\\p\\b.png",
                                 "C:\\p\\x.bmp",
                                 "C:\\0.gif",
                                 "C:\\p\\Фото.jpg",
                                 "D:\\Photos\\Wallpaper1.bmp"};
  // Left out of the set on purpose: the entry stays while it is first and goes once something
  // stands before it. In the sorted case C:\0.gif sorts ahead of C:\Users because '0' is below
  // 'U', the system entry moves to position 1, and the pass drops it.
  const std::string sys = "C:\\Users\\u\\AppData\\Local\\Microsoft\\WALLPAPER1.BMP";
  const listops::Pruning exists{[&](const std::string& p) { return files.count(p) > 0; }, sys};
  // The first entry is kept without its file being found, which is why dir.jpg, absent from the
  // set, survives when dropped on an empty list but not behind x.bmp.
  struct Case {
    const char* name;
    Strings list;
    bool sorted;
    Strings drop;
    Strings want;
  } cases[] = {
      {"accepted ones in order, others ignored",
       {"C:\\p\\x.bmp"},
       false,
       {"C:\\p\\a.JPG", "C:\\p\\b.png", "C:\\p\\c.Html"},
       {"C:\\p\\x.bmp", "C:\\p\\a.JPG", "C:\\p\\c.Html"}},
      {"already there in another case",
       {"C:\\p\\x.bmp"},
       false,
       {"c:\\P\\X.BMP"},
       {"C:\\p\\x.bmp"}},
      {"system entry stays first unsorted", {sys}, false, {"C:\\p\\x.bmp"}, {sys, "C:\\p\\x.bmp"}},
      {"a file sorting before it pushes it out", {sys}, true, {"C:\\0.gif"}, {"C:\\0.gif"}},
      {"a picture of the user's named like the placeholder",
       {"C:\\p\\x.bmp"},
       false,
       {"D:\\Photos\\Wallpaper1.bmp"},
       {"C:\\p\\x.bmp", "D:\\Photos\\Wallpaper1.bmp"}},
      {"only dot in a folder", {}, false, {"C:\\pics.jpg\\sea"}, {}},
      {"a folder named like a picture, not first",
       {"C:\\p\\x.bmp"},
       false,
       {"C:\\p\\dir.jpg"},
       {"C:\\p\\x.bmp"}},
      {"a folder named like a picture, first", {}, false, {"C:\\p\\dir.jpg"}, {"C:\\p\\dir.jpg"}},
      {"Cyrillic path", {}, false, {"C:\\p\\Фото.jpg", "C:\\p\\ФОТО.JPG"}, {"C:\\p\\Фото.jpg"}},
      {"the same path twice in one drop",
       {},
       false,
       {"C:\\p\\x.bmp", "C:\\p\\x.bmp"},
       {"C:\\p\\x.bmp"}},
  };
  for (const Case& c : cases) {
    VectorStringList fast = MakeList(c.list, c.sorted), plain = MakeList(c.list, c.sorted);
    FastDrop(fast, c.drop, exists);
    PlainDrop(plain, c.drop, exists);
    EXPECT_EQ(fast.ToVector(), c.want) << c.name;
    EXPECT_EQ(plain.ToVector(), c.want) << c.name << " (plain)";
  }
}

TEST(Drop, TheExtraFormatsAreTakenOnlyWhenTurnedOn) {
  struct Case {
    const char* path;
    picture::ExtraFormats extra;
    bool taken;
  } cases[] = {
      {"C:\\p\\b.png", {}, false},
      {"C:\\p\\b.webp", {}, false},
      {"C:\\p\\b.PnG", {.png = true}, true},
      {"C:\\p\\b.png", {.webp = true}, false},
      {"C:\\p\\b.WEBP", {.webp = true}, true},
      {"C:\\p\\b.webp", {.png = true}, false},
      {"C:\\p\\b.webp.txt", {.png = true, .webp = true}, false},
      {"C:\\p\\b.jpg", {.png = true, .webp = true}, true},
      {"C:\\p\\IMG_0001.HEIC", {.heic = true}, true},
      {"C:\\p\\b.hif", {.heic = true}, true},
      {"C:\\p\\b.heic", {.avif = true}, false},
      {"C:\\p\\b.avif", {.avif = true}, true},
      {"C:\\p\\b.Avif", {.png = true, .webp = true, .heic = true}, false},
  };
  for (const Case& c : cases) {
    // The rule is tested alone and then through a real drop, to show that the formats reach it
    // there as well. The callback reports every file as present, so a count of 0 means the path
    // was refused and not pruned.
    EXPECT_EQ(listops::AcceptedForDrop(c.path, c.extra), c.taken) << c.path;
    VectorStringList list;
    listops::DropFiles(
        list, 1, [&](int) { return std::string(c.path); },
        {[](const std::string&) { return true; }, kPlaceholder}, c.extra);
    EXPECT_EQ(list.Count(), c.taken ? 1 : 0) << c.path;
  }
}

TEST(Drop, MatchesThePlainLoopOnRandomListsAndDrops) {
  // The fixed seed gives the same rounds on every run of a build, so the round number in a failure
  // is enough to find the case again.
  std::mt19937 rng(7);
  const Strings exts = {".jpg", ".JPEG", ".bmp", ".gif", ".html", ".htm", ".png", ""};
  auto random_path = [&] {
    // Six letters, three folders and eight endings keep the choice small, so that repeats within a
    // drop and against the list come up often. One name in ten is wallpaper1, which in d0 with
    // .bmp is the placeholder's own path, and a quarter of the paths are upper-cased to make pairs
    // that differ only in case.
    std::string name = std::string(1, static_cast<char>('a' + rng() % 6));
    if (rng() % 10 == 0) name = "wallpaper1";
    std::string p = "C:\\d" + std::to_string(rng() % 3) + "\\" + name + exts[rng() % exts.size()];
    if (rng() % 4 == 0) p = text::UpperCaseCyr(p);
    return p;
  };
  for (int round = 0; round < 400; ++round) {
    std::set<std::string> files;
    // About two thirds of 30 tries add a path, so both present and missing files turn up in the
    // lists and drops.
    for (int i = 0; i < 30; ++i)
      if (rng() % 3) files.insert(random_path());
    // Pictures named like the placeholder in other folders are pictures.
    const listops::Pruning exists{[&](const std::string& p) { return files.count(p) > 0; },
                                  kPlaceholder};
    Strings list, drop;
    for (int i = static_cast<int>(rng() % 8); i > 0; --i) list.push_back(random_path());
    for (int i = static_cast<int>(rng() % 10); i > 0; --i) drop.push_back(random_path());
    bool sorted = rng() % 2;
    VectorStringList fast = MakeList(list, sorted), plain = MakeList(list, sorted);
    VectorStringList prepared = MakeList(list, sorted), cleaned = MakeList(list, sorted),
                     answered = MakeList(list, sorted);
    FastDrop(fast, drop, exists);
    PlainDrop(plain, drop, exists);
    ASSERT_EQ(fast.ToVector(), plain.ToVector()) << "round " << round;
    // Applied a few items at a time, as a window applies a long drop between
    // its messages: with the list's files asked beforehand, as a long list's
    // drop asks them beside the window, and without.
    auto sliced = [&](VectorStringList& l, listops::AddingSession::Prepared* ahead) {
      listops::Dropping dropping(l, drop, exists, {}, ahead);
      for (;;) {
        // Each step gets a budget of 0 to 3: with 2 the callback says true, true, false. A budget
        // of 0 checks that a step told to stop at its first question still leaves the drop in a
        // state the next step can continue.
        size_t more = rng() % 4;
        if (dropping.Step([&] { return more-- > 0; })) break;
      }
    };
    const Strings before = prepared.ToVector();
    // Asked from position 0, since in a sorted list a new entry can land ahead of the first one,
    // whose file then matters. The snapshot is taken before the drop, so the answers match the
    // list's positions at its start.
    const std::vector<char> answers = listops::AskAll(before, 0, exists.exists);
    // Holds a pointer to the answers, so they have to outlive the sliced drop that uses them.
    listops::AddingSession::Prepared ahead{&answers,
                                           listops::AddingSession::KeysShared(before, drop)};
    sliced(prepared, &ahead);
    ASSERT_EQ(prepared.ToVector(), plain.ToVector()) << "round " << round;
    VectorStringList unprepared = MakeList(list, sorted);
    sliced(unprepared, nullptr);
    ASSERT_EQ(unprepared.ToVector(), plain.ToVector()) << "round " << round;
    // And the pruning pass alone, its files asked at once beforehand.
    listops::CleanList(cleaned, exists);
    // Asked from position 1, because this pass adds nothing and the first entry therefore stays
    // first. The answers are collected before CleanList starts to remove entries and shift the
    // positions.
    const std::vector<char> asked = listops::AskAll(answered.ToVector(), 1, exists.exists);
    listops::CleanList(answered, exists, &asked);
    ASSERT_EQ(answered.ToVector(), cleaned.ToVector()) << "round " << round;
  }
}

TEST(Drop, EachEntrysFileIsQueriedOncePerDrop) {
  Strings list;
  for (int i = 0; i < 200; ++i) list.push_back("C:\\l\\" + std::to_string(i) + ".jpg");
  VectorStringList l = MakeList(list, false);
  int queries = 0;
  // Every file is reported present, so nothing is pruned and the count depends only on how often
  // the session asks.
  listops::AddingSession session(l, {[&](const std::string&) {
                                       ++queries;
                                       return true;
                                     },
                                     kPlaceholder});
  for (int i = 0; i < 50; ++i) {
    std::string p = "C:\\d\\" + std::to_string(i) + ".bmp";
    session.AddNew(p);
    session.Prune();
  }
  EXPECT_EQ(l.Count(), 250);
  // The first of the 200 entries is not asked about, which leaves 199, plus 50 new ones: 249.
  // Asking about all but the first entry on every pass would take 199 + k queries at pass k, 11225
  // over the 50 passes.
  EXPECT_EQ(queries, 199 + 50) << "the list once, then each new entry once";
}

// Short names keep at most three characters of the extension, so .html comes back as .HTM, which
// still counts as the same kind, while .jpeg comes back as .JPE and is refused. In B1~1.GIF\x the
// dot belongs to a folder, so the file itself has no extension to match .gif.
TEST(ShortNames, KeepTheKindOfFileOrAreRefused) {
  const struct {
    const char* long_ext;
    const char* short_path;
    bool keeps;
  } cases[] = {
      {".jpg", "C:\\A\\B1~1.JPG", true},   {".BMP", "C:\\A\\B1~1.bmp", true},
      {".html", "C:\\A\\B1~1.HTM", true},  {".htm", "C:\\A\\B1~1.HTM", true},
      {".jpeg", "C:\\A\\B1~1.JPE", false}, {".gif", "C:\\A\\B1~1.GIF\\x", false},
      {"", "C:\\A\\B1~1", true},           {".gif", "C:\\A\\B1~1.JPG", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(listops::ShortNameKeepsKind(c.long_ext, c.short_path), c.keeps)
        << c.long_ext << " " << c.short_path;
}
