// Loading and saving list files through the dialogs, and restoring the list the
// settings file keeps.
#include "form_fixture.h"
#include "core/utf16.h"
#include "platform/dialogs.h"

namespace {

// Each test sets `choose`, clicks a button of the form, then checks the entries, the bytes on disk
// and the message boxes. While `choose` is empty, the dialogs count as cancelled.
class ListFiles : public FormTest {
 protected:
  // What the next dialog returns: a path, or "" for Cancel; and the dialogs seen.
  DialogAnswers dialogs;
  // References into `dialogs`, which must stay declared above them: members are initialised in
  // order of declaration.
  std::string& choose = dialogs.choose;
  std::vector<FileDialog*>& shown = dialogs.shown;

  // The settings go to disk before the form starts, because the form takes its first list from
  // them.
  void StartWith(std::initializer_list<std::string> entries) {
    WriteIni(FileList(entries));
    Start("/AUTORUN");
  }
  std::string ListFile(const std::string& name, const std::string& text) {
    std::string p = dir / name;
    testutil::WriteBytes(p, text);
    return p;
  }
};

using Strings = std::vector<std::string>;

// On a volume that makes no short names Windows gives the long path back here, and a name beyond
// the code page would then not survive the conversion to CP_ACP.
std::wstring GetShortPath(const std::wstring& path) {
  wchar_t buf[MAX_PATH] = L"";
  GetShortPathNameW(path.c_str(), buf, MAX_PATH);
  return buf;
}

}  // namespace

TEST_F(ListFiles, TheDialogsHaveTheirFiltersAndOptions) {
  StartWith({Pic("a.bmp")});
  Click(form->Button2);
  Click(form->Button3);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->kind(), FileDialog::Kind::kOpen);
  EXPECT_EQ(shown[0]->Filter, "Текстовые документы (*.txt)|*.txt|Все файлы|*.*");
  EXPECT_EQ(shown[0]->Options,
            DWORD{OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING});
  EXPECT_EQ(shown[0]->DefaultExt, "");
  EXPECT_EQ(shown[1]->kind(), FileDialog::Kind::kSave);
  EXPECT_EQ(shown[1]->Filter, "Текстовые документы (*.txt)|*.txt");
  EXPECT_EQ(shown[1]->Options, DWORD{OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING});
  EXPECT_EQ(shown[1]->DefaultExt, "txt");
  EXPECT_EQ(Entries(), Strings{Pic("a.bmp")}) << "cancelled: nothing changes";
}

// The first file gives four entries: CR LF and a lone LF both end a line, the blank line stays as
// an empty entry, and "last" counts without a line end. They go in before a and b, so a is listed
// twice.
TEST_F(ListFiles, LoadPutsTheFileFirstAndKeepsOrDropsTheListByTheOption) {
  std::string a = Pic("a.bmp"), b = Pic("b.bmp");
  StartWith({a, b});
  choose = ListFile("list.txt", "C:\\x.jpg\r\n\r\n" + a + "\nlast");
  Click(form->Button2);
  EXPECT_EQ(Entries(), (Strings{"C:\\x.jpg", "", a, "last", a, b}))
      << "no pruning and no duplicate test";
  EXPECT_EQ(form->ListBox1.ItemIndex(), 0);

  form->CheckBox3.SetChecked(true);
  // A lone CR ends a line too, and the one at the end of the file adds no empty entry after "q".
  choose = ListFile("two.txt", "p\rq\r");
  Click(form->Button2);
  EXPECT_EQ(Entries(), (Strings{"p", "q"}));
  choose = ListFile("empty.txt", "");
  Click(form->Button2);
  EXPECT_TRUE(Entries().empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ListFiles, LoadReadsTheEncodingsNotepadSaves) {
  const std::string a = Pic("a.bmp"), photo = Pic("Фото.jpg");
  // A name beyond the code page: listed by its short name, as a drop lists it.
  const std::wstring wide_cjk = WidePath(dir.path()) + L"\\\u58C1\u7EB8.bmp";
  // The picture is made under a plain name and then renamed through the wide call, since a narrow
  // path cannot hold these characters.
  ASSERT_TRUE(MoveFileW(WidePath(Pic("tmp.bmp")).c_str(), wide_cjk.c_str()));
  // Five lines, of which four become entries: the blank one is kept, while NUL.bmp, a device name
  // to Windows, is left out.
  const std::string text =
      FromWide(WidePath(a), CP_UTF8) + "\r\n" + FromWide(WidePath(photo), CP_UTF8) + "\r\n\r\n" +
      FromWide(wide_cjk, CP_UTF8) + "\r\n" + FromWide(WidePath(dir / "NUL.bmp"), CP_UTF8) + "\r\n";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8", text},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + text},
      {"UTF-16 LE with a mark", "\xFF\xFE" + utf16::Utf8ToLe(text)},
      {"UTF-16 BE with a mark", "\xFE\xFF" + utf16::Utf8ToBe(text)},
      {"UTF-16 LE without one", utf16::Utf8ToLe(text)},
  };
  StartWith({});
  // With this option on, each load replaces the list, so no case sees the entries of the one
  // before.
  form->CheckBox3.SetChecked(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    choose = ListFile("list.txt", c.bytes);
    Click(form->Button2);
    const Strings got = Entries();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], a);
    EXPECT_EQ(got[1], photo);
    EXPECT_EQ(got[2], "");
    EXPECT_TRUE(testutil::Exists(got[3])) << got[3];
    EXPECT_EQ(GetFileAttributesW(WidePath(got[3]).c_str()), GetFileAttributesW(wide_cjk.c_str()));
    wchar_t long_name[MAX_PATH] = L"";
    // The listed name differs from the one in the file, so it is expanded to show that both mean
    // the same picture. Every part of the path is expanded, so the test folder's own path must
    // already be in its long form.
    GetLongPathNameW(WidePath(got[3]).c_str(), long_name, MAX_PATH);
    EXPECT_EQ(std::wstring(long_name), wide_cjk);
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ListFiles, SaveWritesUtf8WhereAPicturesOwnNameIsBeyondTheCodePage) {
  const std::string a = Pic("a.bmp");
  const std::wstring wide_cjk = WidePath(dir.path()) + L"\\\u58C1\u7EB8.bmp";
  ASSERT_TRUE(MoveFileW(WidePath(Pic("tmp.bmp")).c_str(), wide_cjk.c_str()));
  StartWith({a});
  // The list holds narrow strings, so the picture goes in by its short name; the save is expected
  // to write the long one.
  form->ListBox1.Add(FromWide(GetShortPath(wide_cjk), CP_ACP));
  const Strings listed = Entries();
  choose = dir / "saved.txt";
  Click(form->Button3);
  EXPECT_EQ(testutil::ReadBytes(choose), "\xEF\xBB\xBF" + FromWide(WidePath(a), CP_UTF8) + "\r\n" +
                                             FromWide(wide_cjk, CP_UTF8) + "\r\n");
  form->CheckBox3.SetChecked(true);
  Click(form->Button2);
  EXPECT_EQ(Entries(), listed) << "loaded back as it was listed";
}

// CheckBox3 is not ticked here, yet the old entry goes: a list of nothing but the system wallpaper
// is not kept behind the loaded one.
TEST_F(ListFiles, LoadingIntoTheSystemWallpaperEntryAloneDropsIt) {
  Start("/AUTORUN");  // no settings: the list holds only the system wallpaper entry
  ASSERT_EQ(Entries(), Strings{form->SystemWallpaperPath()});
  choose = ListFile("empty.txt", "");
  Click(form->Button2);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(ListFiles, AFileHeldForWritingReachesTheErrorBoxAndTheListStays) {
  std::string a = Pic("a.bmp");
  StartWith({a});
  choose = ListFile("busy.txt", "x\r\n");
  // This handle shares both reading and writing, so the load fails only because its own open does
  // not put up with a writer.
  HANDLE writer = CreateFileA(choose.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  Click(form->Button2);
  // Closed before the checks, as a failed ASSERT leaves the test at once and would keep the file
  // open.
  CloseHandle(writer);
  ASSERT_EQ(boxes.size(), 1u);
  // `rfind` with position 0 can match only at the start, so this tests the beginning of the
  // message. The system's reason after it depends on the language of Windows, hence only the
  // length is compared below.
  EXPECT_EQ(boxes[0].text.rfind("Cannot open file \"" + choose + "\". ", 0), 0u) << boxes[0].text;
  EXPECT_GT(boxes[0].text.size(), ("Cannot open file \"" + choose + "\". ").size())
      << "with the system's reason";
  EXPECT_EQ(boxes[0].caption, "Veldmuro");
  EXPECT_EQ(Entries(), Strings{a});
}

TEST_F(ListFiles, SaveWritesEveryEntryWithCrLfAndReadsBack) {
  std::string a = Pic("a.bmp"), b = Pic("Фото ёлки.bmp");
  StartWith({a, b});
  // An empty last entry is saved as a bare CR LF, and must come back as an entry instead of being
  // taken for the end of the file.
  form->ListBox1.Add("");
  choose = dir / "saved.txt";
  Click(form->Button3);
  // All these names fit the code page, so the bytes are the entries as they stand, with no mark
  // and no UTF-8.
  EXPECT_EQ(testutil::ReadBytes(choose), a + "\r\n" + b + "\r\n\r\n");
  form->CheckBox3.SetChecked(true);
  Click(form->Button2);
  EXPECT_EQ(Entries(), (Strings{a, b, ""}));

  form->ListBox1.Clear();
  Click(form->Button3);
  EXPECT_TRUE(testutil::Exists(choose));
  EXPECT_EQ(testutil::ReadBytes(choose), "") << "an empty list gives zero bytes";
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ListFiles, AFailedSaveSaysSoAndLeavesTheOldFileWhole) {
  std::string a = Pic("a.bmp");
  StartWith({a});
  choose = ListFile("kept.txt", "old list\r\n");
  // Another program has the file open and lets nobody replace it.
  HANDLE holder = CreateFileA(choose.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
  // The holder shares reading only, so Windows refuses others writing, deleting or renaming over
  // the file until it is closed.
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  Click(form->Button3);
  CloseHandle(holder);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Cannot create file \"" + choose + "\". ", 0), 0u) << boxes[0].text;
  EXPECT_EQ(testutil::ReadBytes(choose), "old list\r\n");
  EXPECT_FALSE(testutil::Exists(choose + ".new")) << "nothing left beside it";

  choose = dir / "no such folder\\list.txt";
  Click(form->Button3);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text.rfind("Cannot create file \"" + choose + "\". ", 0), 0u) << boxes[1].text;
  EXPECT_EQ(Entries(), Strings{a});
}

TEST_F(ListFiles, RestoreBringsBackTheSavedListPruned) {
  std::string a = dir / "A-missing.bmp", b = dir / "B-missing.bmp", c = Pic("C.bmp");
  StartWith({c});
  // The settings are rewritten after the start, so a and b can come only from reading the file
  // again at the click. Neither exists: a stays as the first entry, b is dropped.
  WriteIni(FileList({a, b, c}));
  form->ListBox1.Clear();
  Click(form->Button10);
  EXPECT_EQ(Entries(), (Strings{a, c})) << "the first entry is never pruned";
  EXPECT_EQ(form->ListBox1.ItemIndex(), 0);
  EXPECT_TRUE(boxes.empty());

  Click(form->Button10);  // a list with entries: nothing changes
  EXPECT_EQ(Entries(), (Strings{a, c}));
}

TEST_F(ListFiles, RestoreWithNothingToRestore) {
  Start("/AUTORUN");
  form->ListBox1.Clear();
  Click(form->Button10);  // no settings file: nothing visible
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(Entries().empty());

  // Unlike a missing settings file, one without a usable list brings up the message: no section at
  // all, an empty section, or one whose numbered keys have no value.
  for (const std::string& ini :
       {std::string("[OPTIONS]\r\nSort=0\r\n"), std::string("[FileList]\r\n"),
        std::string("[FileList]\r\n0=\r\n2=\r\nname=x\r\n")}) {
    WriteIni(ini);
    boxes.clear();
    Click(form->Button10);
    ASSERT_EQ(boxes.size(), 1u) << ini;
    EXPECT_EQ(boxes[0].text, "Ранее автоматически сохранённого списка нет.");
    EXPECT_TRUE(Entries().empty());
  }
}
