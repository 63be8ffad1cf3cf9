// Adding files: drops with a real drop handle, and the picture dialog's command.
#include <future>

#include "form_fixture.h"
#include "process_util.h"
#include "list/adding.h"
#include "platform/dialogs.h"
#include "vector_string_list.h"

#include <shlobj.h>

#include <cctype>
#include <cstring>

namespace {

using Strings = std::vector<std::string>;

// Replaces the picture dialog with a hook, so Button1Click runs the form's own code without a
// dialog on screen. A test sets choose and too_many beforehand, then reads back dialogs, options
// and filter.
class Adding : public FormTest {
 protected:
  Strings choose;         // what the picture dialog returns; empty for Cancel
  bool too_many = false;  // the dialog could not hand over every chosen name
  int dialogs = 0;
  DWORD options = 0;
  std::string filter;

  void SetUp() override {
    FormTest::SetUp();
    // The hook is static and holds this fixture's pointer, so TearDown must clear it before the
    // fixture goes. An empty choose returns false, which the form sees as Cancel.
    FileDialog::execute_hook = [this](FileDialog& d) {
      ++dialogs;
      options = d.Options;
      filter = d.Filter;
      d.Files = choose;
      if (!choose.empty()) d.FileName = choose.front();
      d.TooMany = too_many;
      return !choose.empty();
    };
  }
  void TearDown() override {
    FileDialog::execute_hook = nullptr;
    FormTest::TearDown();
  }
  void Drop(const Strings& paths) { Send(MakeDrop(paths)); }
  // Until a dropped folder's walk has ended and its pictures are listed.
  bool WalkEnded() {
    // The test runs on the form's own thread, so messages queued for the form are handled only
    // when pumped here.
    return testutil::WaitFor([&] {
      Application::Get().ProcessMessages();
      return !form->Walking();
    });
  }
  // For names that the ANSI code page cannot hold.
  void Drop(const std::vector<std::wstring>& paths) { Send(MakeDrop(paths)); }
  void Send(HDROP drop) {
    // SendMessageW returns only after the form has handled the drop, so the list can be checked at
    // once. Only a folder's walk goes on afterwards; WalkEnded waits for that.
    SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  }
  // The preview's size stands for its identity, so tests using it give each picture different
  // dimensions.
  std::string Shown() const {
    return std::to_string(form->Image1.picture.Width()) + "x" +
           std::to_string(form->Image1.picture.Height());
  }
};

}  // namespace

TEST_F(Adding, DropsTakeTheSixExtensionsInOrderAndSkipWhatTheListHolds) {
  std::string x = Pic("x.bmp");
  WriteIni(FileList({x}));
  Start("/AUTORUN");
  std::string a = Pic("a.JPG"), b = Pic("b.png"), c = Pic("c.Html"), cyr = Pic("Фото ёлки.jpeg");
  CreateDirectoryA((dir / "pics.jpg").c_str(), nullptr);
  // A file without an extension, inside a folder whose name ends in .jpg: only the file's own name
  // may decide.
  std::string no_ext = Pic("pics.jpg\\sea");
  std::string folder = dir / "album.gif";
  CreateDirectoryA(folder.c_str(), nullptr);

  Drop({a, b, c});
  EXPECT_EQ(Entries(), (Strings{x, a, c}));
  std::string other_case = x;
  for (char& ch : other_case) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  Drop({other_case, no_ext, folder, cyr});
  EXPECT_EQ(Entries(), (Strings{x, a, c, cyr}))
      << "another case of a held path, a dot only in a folder, and a folder are left out";
  EXPECT_EQ(form->ListBox1.ItemIndex(), 0) << "a drop sets no current entry";
}

TEST_F(Adding, ADroppedFolderThatBecomesTheFirstEntryStays) {
  Start("/AUTORUN");
  // Clearing makes the dropped folder entry 0. Its .gif name passes the extension check, and the
  // pruning that removed such a folder further down the list in the test above does not reach it
  // here.
  form->ListBox1.Clear();
  std::string folder = dir / "album.gif";
  CreateDirectoryA(folder.c_str(), nullptr);
  Drop({folder});
  EXPECT_EQ(Entries(), Strings{folder}) << "the pruning pass never looks at the first entry";
}

TEST_F(Adding, DropsOntoTheSystemWallpaperEntry) {
  Start("/AUTORUN");  // the list holds only the system wallpaper entry
  const std::string sys = form->SystemWallpaperPath();
  std::string early = Pic("0-early.jpg"), late = Pic("zz-late.jpg");
  Drop({late});
  EXPECT_EQ(Entries(), (Strings{sys, late})) << "unsorted: it stays first";

  // The placeholder where it sorts after `early`.
  form->SysWallpaperDir = dir / "zz";
  const std::string late_sys = form->SystemWallpaperPath();
  form->ListBox1.Assign({late_sys});
  form->CheckBox2.SetChecked(true);  // sorted
  Drop({early});
  EXPECT_EQ(Entries(), Strings{early}) << "sorted before it, the pruning pass removes it";

  // A picture of the user's that only shares the placeholder's name is kept,
  // and a list of it alone is no placeholder to drop at a close.
  CreateDirectoryA((dir / "a").c_str(), nullptr);
  const std::string own = Pic("a\\Wallpaper1.bmp");
  Drop({own});
  EXPECT_EQ(Entries(), (Strings{early, own}));
  form->ListBox1.Assign({own});
  form->Close();
  EXPECT_NE(ReadIni().find("[FileList]\r\n0=" + own + "\r\n"), std::string::npos) << ReadIni();
}

TEST_F(Adding, ANameBeyondTheCodePageIsSavedAsItselfWhereTheFileCanHoldIt) {
  // Listed by its short name; a Unicode settings file gets its own name, as
  // it holds names written by hand; an 8-bit one the short name, as before.
  const std::wstring wide_cjk = WidePath(dir.path()) + L"\\\u58C1\u7EB8.bmp";
  ASSERT_TRUE(MoveFileW(WidePath(Pic("tmp.bmp")).c_str(), wide_cjk.c_str()));
  const std::string a = Pic("a.jpg");
  for (const std::string& mark : {std::string("\xEF\xBB\xBF"), std::string()}) {
    SCOPED_TRACE(mark.empty() ? "8-bit" : "UTF-8");
    mutex = testutil::UniqueName("VM_TEST");
    WriteIni(mark + "[OPTIONS]\r\nInterval=5\r\n" + FileList({a}));
    Start("/AUTORUN");
    Drop(std::vector<std::wstring>{wide_cjk});
    const Strings got = Entries();
    ASSERT_EQ(got.size(), 2u);
    form->Close();
    const std::string saved = ReadIni();
    const std::string want = mark.empty() ? got[1] : FromWide(wide_cjk, CP_UTF8);
    EXPECT_NE(saved.find("1=" + want + "\r\n"), std::string::npos) << saved;
    form.reset();
    Application::Get().CancelTerminate();
  }
}

TEST_F(Adding, DeviceNamesAreListedFromNowhere) {
  // On Windows 10 these names open devices, whatever extension follows.
  const std::string a = Pic("a.jpg");
  const Strings devices = {dir / "CON.jpg", dir / "nul.bmp", dir / "COM1.jpg", dir / "LPT1.gif",
                           dir / "Aux.bmp"};
  std::string section = "[FileList]\r\n";
  for (size_t i = 0; i < devices.size(); ++i)
    section += std::to_string(i) + "=" + devices[i] + "\r\n";
  WriteIni(section + "9=" + a + "\r\n");
  Start("/AUTORUN");
  EXPECT_EQ(Entries(), Strings{a}) << "from the settings file, the first entry too";
  Drop(devices);
  EXPECT_EQ(Entries(), Strings{a}) << "dropped";
  choose = devices;
  form->Button1Click();
  EXPECT_EQ(Entries(), Strings{a}) << "chosen in the dialog";
}

TEST_F(Adding, TheDialogAddsWhatTheListLacksAndMakesTheFirstCurrent) {
  std::string a = Jpeg("a.jpg", 20, 10), b = Jpeg("b.jpg", 30, 10), png = Pic("c.png");
  WriteIni(FileList({a, b}));
  Start("/AUTORUN");
  // Starts on the second entry, so that the move to the first one shows.
  form->ListBox1.SetItemIndex(1);
  choose = {b, a};
  form->Button1Click();
  EXPECT_EQ(options,
            DWORD{OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING});
  EXPECT_EQ(filter,
            "Все поддерживаемые типы (*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html)|"
            "*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html|Все файлы|*.*");
  EXPECT_EQ(Entries(), (Strings{a, b})) << "nothing new";
  // The first entry of the list, not the first one chosen: b was chosen first but stands at index
  // 1.
  EXPECT_EQ(form->ListBox1.ItemIndex(), 0);
  EXPECT_EQ(Shown(), "20x10") << "the preview is refreshed";

  choose = {png, png, b};  // any file through "Все файлы"; a repeat once
  form->Button1Click();
  EXPECT_EQ(Entries(), (Strings{a, b, png}));
}

TEST_F(Adding, ClearingFirstStaysWhenTheDialogIsCancelled) {
  std::string a = Jpeg("a.jpg", 20, 10), b = Jpeg("b.jpg", 30, 10);
  WriteIni(FileList({a, b}));
  Start("/AUTORUN");
  form->ShowMainWindow();
  const std::string hint = form->Hint.Get(form->ListBox1.Handle());
  // This box empties the list before the dialog has answered, so a cancel cannot bring the entries
  // back. The hint, read beforehand, would change if the preview were refreshed.
  form->CheckBox3.SetChecked(true);
  form->Button1Click();  // cancelled
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(form->Hint.Get(form->ListBox1.Handle()), hint) << "no preview refresh";
}

TEST_F(Adding, ThePlaceholderGoesEvenWhenTheDialogIsCancelled) {
  Start("/AUTORUN");
  ASSERT_EQ(Entries(), Strings{form->SystemWallpaperPath()});
  // choose is empty, so this is a cancel; the lone system wallpaper entry is removed all the same.
  form->Button1Click();
  EXPECT_TRUE(Entries().empty());
}

TEST_F(Adding, DroppedNamesOutsideTheCodePageAreListedByTheirShortNames) {
  const std::string x = Pic("x.bmp"), kept = Pic("Фото ёлки.jpg");  // kept as they are
  WriteIni(FileList({x}));
  Start("/AUTORUN");
  const std::wstring folder = WidePath(dir.path()) + L"\\";
  const struct {
    std::wstring name;
    bool listed;
  } cases[] = {
      {L"\u58C1\u7EB8.bmp", true},                                // Chinese
      {L"\u03B8\u03AC\u03BB\u03B1\u03C3\u03C3\u03B1.gif", true},  // Greek
      {L"caf\u00E9 cr\u00E8me.jpg", true},  // accented Latin, not in code page 1251
      {L"\u9875.html", true},               // a page: its short name ends in .HTM
      {L"\U0001F304 sunrise.jpeg", false},  // cut to .JPE it would be no picture: left out
  };
  std::vector<std::wstring> dropped = {WidePath(kept)};
  for (const auto& c : cases) {
    dropped.push_back(folder + c.name);
    // Pic takes a narrow name, so the file is made under a plain one and then renamed to the wide
    // one.
    ASSERT_TRUE(MoveFileW(WidePath(Pic("tmp.bmp")).c_str(), dropped.back().c_str()));
  }
  Drop(dropped);

  const Strings got = Entries();
  std::string listed;
  for (const auto& e : got) listed += e + "\n";
  ASSERT_EQ(got.size(), 6u) << listed;
  EXPECT_EQ(got[0], x);
  EXPECT_EQ(got[1], kept);
  // Entries 0 and 1 are x and kept. The index moves on only for listed cases, so the one left out
  // does not shift the comparison.
  size_t at = 2;
  for (const auto& c : cases) {
    if (!c.listed) continue;
    const std::string& entry = got[at++];
    wchar_t full[MAX_PATH] = L"";
    // Expands the short name back to the long one. On failure the buffer stays empty and the
    // comparison below fails.
    GetLongPathNameW(WidePath(entry).c_str(), full, MAX_PATH);
    EXPECT_EQ(std::wstring(full), folder + c.name)
        << entry;  // the same file, by a name the page holds
  }
  form->SaveSettings();
  const std::string ini_text = testutil::ReadBytes(FromWide(form->SettingsPath(), CP_ACP));
  // Each entry must reach the settings file byte for byte, with no character replaced on the way.
  for (const auto& entry : got) EXPECT_NE(ini_text.find(entry), std::string::npos) << entry;
}

TEST_F(Adding, WithFoldersOnADroppedFolderAddsThePicturesInsideItInTheListsOrder) {
  std::string x = Pic("x.bmp");
  const std::string album = dir / "Album";
  // CreateDirectoryA makes one level at a time, so parents come before their children. The folder
  // "empty.jpg" has a picture's extension but holds nothing, and must add no entry.
  for (const char* sub : {"", "\\b-sub", "\\b-sub\\deeper", "\\A-sub", "\\empty.jpg"})
    CreateDirectoryA((album + sub).c_str(), nullptr);
  const std::string b2 = Pic("Album\\b-sub\\deeper\\2.GIF"), b1 = Pic("Album\\b-sub\\1.jpg"),
                    a = Pic("Album\\A-sub\\z.bmp"), top = Pic("Album\\top.HTM");
  Pic("Album\\notes.txt");
  Pic("Album\\b-sub\\photo.png");
  struct Case {
    const char* extras;
    bool sorted;
    // Pictures from the folder follow their full paths without regard to case: A-sub, b-sub\1.jpg,
    // b-sub\deeper, then top.HTM. Unsorted, they go after x; sorted, x comes last because "Album"
    // precedes it.
    Strings want;
  } cases[] = {
      {"", false, {x, b1}},  // off: a folder is left out, as ever
      {"[Extras]\r\nFolders=1\r\n", false, {x, a, b1, b2, top}},
      {"[Extras]\r\nFolders=yes\r\n", true, {a, b1, b2, top, x}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extras);
    WriteIni(std::string(c.extras) + "[OPTIONS]\r\nSort=" + (c.sorted ? "1" : "0") + "\r\n" +
             FileList({x}));
    mutex = testutil::UniqueName("VM_TEST");  // each its own first instance
    Start("/AUTORUN");
    Drop({album, b1});  // the folder, then a file it holds: no duplicate
    ASSERT_TRUE(WalkEnded());
    EXPECT_EQ(Entries(), c.want);
    form.reset();
    // The cases share one Application, so a pending termination must be cancelled before the next
    // form starts.
    Application::Get().CancelTerminate();
  }
}

TEST_F(Adding, MoreNamesThanTheDialogCanHandOverAreToldAndTheListKept) {
  const std::string a = Pic("a.bmp"), b = Pic("b.bmp");
  WriteIni(FileList({a, b}));
  Start("/AUTORUN");
  // choose stays empty, so the hook returns false with TooMany set: the form has to look at
  // TooMany even when the dialog reports no choice.
  too_many = true;
  form->Button1Click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("ни один не добавлен"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(Entries(), (Strings{a, b}));
}

TEST_F(Adding, AFolderIsWalkedBesideTheWindowAndEscapeOrCancelStopsItKeepingWhatWasFound) {
  const std::string x = Pic("x.bmp"), album = dir / "Album";
  CreateDirectoryA(album.c_str(), nullptr);
  Strings inside;
  for (int i = 0; i < 300; ++i) inside.push_back(Pic("Album\\p" + std::to_string(i) + ".jpg"));
  const struct {
    const char* how;
    // Escape in a dialog arrives as WM_COMMAND with IDCANCEL, so sending that message needs no
    // keyboard input.
    std::function<void(TForm1&)> stop;
  } cases[] = {
      {"Escape", [](TForm1& f) { SendMessageW(f.Handle(), WM_COMMAND, IDCANCEL, 0); }},
      {"Отмена", [](TForm1& f) { f.Button10Click(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    WriteIni("[Extras]\r\nFolders=1\r\n" + FileList({x}));
    mutex = testutil::UniqueName("VM_TEST");
    // The walk halts at its hundredth file until the test lets it go on.
    std::promise<void> reached, go;
    // std::function needs copyable captures, and a plain future can only be moved; hence the
    // shared one.
    std::shared_future<void> gone_on = go.get_future().share();
    // The form is built by hand because the walked callback has to be in its configuration before
    // Create.
    FormConfig config = Config("/AUTORUN");
    config.walked = [&reached, gone_on](size_t seen) {
      // Exactly the hundredth call signals; setting the promise a second time would throw.
      if (seen != 100) return;
      reached.set_value();
      gone_on.wait();
    };
    form = std::make_unique<TForm1>(config);
    Form1 = form.get();
    form->Create();
    Drop({album});
    EXPECT_TRUE(form->Walking()) << "the drop came back before the walk ended";
    EXPECT_EQ(Entries(), Strings{x});
    // A time limit, so that a walk that never gets to its hundredth file fails the test instead of
    // hanging it.
    ASSERT_EQ(reached.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // The walk is still held at this point, so this is the status text of a walk in progress.
    EXPECT_TRUE(testutil::WaitFor([&] {
      Application::Get().ProcessMessages();
      return form->Label3.Text().find("300") != std::string::npos;
    })) << form->Label3.Text();
    // The stop must come before the walk is released. The other way round it could run on past the
    // hundredth file, and the count of 101, x and a hundred pictures, would vary.
    c.stop(*form);
    go.set_value();
    ASSERT_TRUE(WalkEnded());
    const Strings got = Entries();
    EXPECT_EQ(got.size(), 101u) << "the pictures found before the stop";
    EXPECT_EQ(got[0], x);
    // Checks membership only, so the test does not depend on which hundred files the walk meets
    // first.
    for (size_t i = 1; i < got.size(); ++i)
      EXPECT_NE(std::find(inside.begin(), inside.end(), got[i]), inside.end()) << got[i];
    EXPECT_EQ(form->Label3.Text().find("300"), std::string::npos) << "the status line given back";
    form.reset();
    Application::Get().CancelTerminate();
  }
}

TEST_F(Adding, ADropOntoALongListIsCheckedBesideTheWindowAndPrunedAsThePlainPassPrunesIt) {
  // A photo library's worth of entries: a third name files that are gone,
  // the rest fifty pictures over and over (the pass keeps duplicates).
  std::vector<std::string> pictures;
  for (int i = 0; i < 50; ++i) pictures.push_back(Pic("f" + std::to_string(i) + ".bmp"));
  std::string ini = "[FileList]\r\n";
  for (int i = 0; i < 100000; ++i)
    ini += std::to_string(i) + "=" +
           (i % 3 == 0 ? dir / ("gone" + std::to_string(i) + ".bmp") : pictures[i % 50]) + "\r\n";
  WriteIni(ini);
  Start("/AUTORUN");
  ASSERT_GT(form->ListBox1.Count(), TForm1::kCheckAside);
  // Gone since the start, and found by the drop's pass: every entry of five
  // of the pictures, and the one dropped after them.
  for (int i = 0; i < 5; ++i) DeleteFileA(pictures[i].c_str());
  const std::string dropped = Pic("new.bmp");
  VectorStringList plain;
  plain.Assign(Entries());
  listops::DropFiles(
      plain, 2, [&](int i) { return i == 0 ? dropped : pictures[0]; }, form->PruningRule());
  Drop(Strings{dropped, pictures[0]});
  EXPECT_TRUE(form->Walking()) << "the drop waited for the checks";
  ASSERT_TRUE(WalkEnded());
  EXPECT_EQ(Entries(), plain.ToVector());
  EXPECT_LT(plain.Count(), 100000 * 2 / 3 - 4000) << "the fixture prunes nothing";

  // The list changed while its files were checked: every entry after the
  // first moved up by one, and a gone file listed at the end. The pass must
  // take the list as it is then, not the answers of the one checked.
  const std::string later = Pic("later.bmp");
  DeleteFileA(pictures[5].c_str());
  Drop(Strings{later, pictures[0]});
  ASSERT_TRUE(form->Walking());
  form->ListBox1.Delete(1);
  form->ListBox1.Add(dir / "gone-meanwhile.bmp");
  plain.Assign(Entries());
  listops::DropFiles(
      plain, 2, [&](int i) { return i == 0 ? later : pictures[0]; }, form->PruningRule());
  ASSERT_TRUE(WalkEnded());
  EXPECT_EQ(Entries(), plain.ToVector());
  EXPECT_EQ(plain.ToVector().back(), later);
}

TEST_F(Adding, AWalkedDropIsAddedASliceAtATimeAndTakesTheListAsItStandsBetweenSlices) {
  // A long list (checked beside the window), its drop added one item a slice.
  Strings pictures, listed;
  for (int i = 0; i < 20; ++i) pictures.push_back(Pic("p" + std::to_string(i) + ".bmp"));
  for (int i = 0; i < 3000; ++i)
    listed.push_back(i % 4 == 0 ? dir / ("gone" + std::to_string(i) + ".bmp") : pictures[i % 20]);
  std::string ini = "[FileList]\r\n";
  for (size_t i = 0; i < listed.size(); ++i) ini += std::to_string(i) + "=" + listed[i] + "\r\n";
  WriteIni(ini);
  FormConfig config = Config("/AUTORUN");
  config.drop_slice = std::chrono::milliseconds(0);
  form = std::make_unique<TForm1>(config);
  Form1 = form.get();
  form->Create();
  ASSERT_GT(form->ListBox1.Count(), TForm1::kCheckAside);
  // One message at a time, until `done`: a slice is one message.
  auto pump_until = [&](const std::function<bool()>& done) {
    return testutil::WaitFor([&] {
      MSG m;
      if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
      return done();
    });
  };
  auto listed_now = [&](const std::string& p) {
    const Strings e = Entries();
    return std::find(e.begin(), e.end(), p) != e.end();
  };
  auto plain_drop = [&](VectorStringList& l, const Strings& items) {
    listops::DropFiles(
        l, static_cast<int>(items.size()), [&](int i) { return items[static_cast<size_t>(i)]; },
        form->PruningRule());
  };

  // Between the first slice and the second, an entry is deleted by hand, a
  // gone file listed, and a listed picture's file deleted: the rest is a drop
  // of its own onto the list as it then stands.
  const Strings drop = {Pic("new1.bmp"), pictures[3], Pic("new2.bmp"), Pic("new3.bmp")};
  VectorStringList plain;
  plain.Assign(Entries());
  plain_drop(plain, {drop[0]});
  Drop(drop);
  ASSERT_TRUE(pump_until([&] { return listed_now(drop[0]); }));
  EXPECT_TRUE(form->Walking()) << "the whole drop added at once";
  EXPECT_FALSE(listed_now(drop[2]));
  form->ListBox1.Delete(1);
  form->ListBox1.Add(dir / "gone-meanwhile.bmp");
  DeleteFileA(pictures[5].c_str());
  plain.Assign(Entries());
  plain_drop(plain, {drop.begin() + 1, drop.end()});
  ASSERT_TRUE(WalkEnded());
  EXPECT_EQ(Entries(), plain.ToVector());
  EXPECT_EQ(plain.ToVector().back(), drop.back());

  // A close between slices saves the drop whole.
  const Strings last = {Pic("last1.bmp"), Pic("last2.bmp"), Pic("last3.bmp")};
  plain.Assign(Entries());
  plain_drop(plain, last);
  Drop(last);
  ASSERT_TRUE(pump_until([&] { return listed_now(last[0]); }));
  ASSERT_TRUE(form->Walking());
  form->Close();
  EXPECT_EQ(Entries(), plain.ToVector());
  EXPECT_NE(ReadIni().find("=" + last.back() + "\r\n"), std::string::npos);
}
