// Start-up and shutdown of the main window, in-process.
#include "form_fixture.h"
#include "process_util.h"
#include "core/utf16.h"

#include "system/startup_utils.h"

using Startup = FormTest;
using Shutdown = FormTest;
using SettingsLoad = FormTest;

// The test takes the mutex name itself before Start, so the form finds it in use and gives up.
// Each check below looks at one thing a start would otherwise have changed: the window, the list,
// the interval, the file and the autostart value.
TEST_F(Startup, SecondInstanceEndsWithoutTouchingAnything) {
  IsAlreadyRunning(mutex);  // the first instance
  WriteIni("[OPTIONS]\r\nInterval=5\r\n");
  Start();
  EXPECT_TRUE(Application::Get().Terminated());
  EXPECT_FALSE(Visible());
  EXPECT_EQ(form->ListBox1.Count(), 0);  // nothing read, no placeholder
  // 60 is the interval's default. A 5 here would mean the second instance had gone on to read the
  // file.
  EXPECT_EQ(form->UpDown1.Position(), 60);
  // The form is destroyed before the file is compared, so that a write made on the way out would
  // show as well.
  form.reset();
  EXPECT_EQ(ReadIni(), "[OPTIONS]\r\nInterval=5\r\n");
  EXPECT_EQ(AutoRunValue(), "<none>");
  EXPECT_TRUE(boxes.empty());
}

// The switch has to match as a whole, whatever the case of its letters: "/AUTORUNX" rules out a
// match by prefix, and "AUTORUN" shows that the slash is part of it.
TEST_F(Startup, AutorunSwitchInAnyLatinCaseStartsHidden) {
  struct Case {
    const char* arg;
    bool shown;
  } cases[] = {{"/AUTORUN", false}, {"/autorun", false}, {"/AutoRun", false},
               {"/AUTORUNX", true}, {"AUTORUN", true},   {"", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    // A new mutex name for each pass makes each form a first instance. With a name still held,
    // Start would end as in the test above.
    mutex = testutil::UniqueName("VM_TEST");
    Start(c.arg);
    EXPECT_EQ(Visible(), c.shown);
    EXPECT_EQ(form->InTray, !c.shown);
    form.reset();
  }
}

// With no file to read, the list gets one placeholder entry and the options their defaults. The
// path is compared exactly, capitals included.
TEST_F(Startup, NoSettingsFileGivesTheSystemWallpaperEntry) {
  Start();
  EXPECT_EQ(form->SysWallpaperDir, GetLocalAppDataDir() + "\\Microsoft");
  EXPECT_EQ(Entries(), std::vector<std::string>{form->SysWallpaperDir + "\\WALLPAPER1.BMP"});
  EXPECT_EQ(form->ListBox1.ItemIndex(), 0);
  EXPECT_FALSE(form->Working);
  EXPECT_EQ(form->UpDown1.Position(), 60);
  EXPECT_EQ(form->ComboBox1.ItemIndex(), 0);
}

// With three entries the valid indexes are 0 to 2, so 3 is the first one outside. Values past the
// end, below zero or not numeric all fall back to entry 0 rather than leaving nothing selected.
TEST_F(Startup, LastWallpOutsideTheListSelectsTheFirstEntry) {
  std::string a = Pic("a.jpg"), b = Pic("b.jpg"), c = Pic("c.jpg");
  struct Case {
    const char* last;
    int want;
  } cases[] = {{"1", 1}, {"2", 2}, {"3", 0}, {"7", 0}, {"-1", 0}, {"x", 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.last);
    mutex = testutil::UniqueName("VM_TEST");
    WriteIni("[OPTIONS]\r\nLastWallp=" + std::string(k.last) + "\r\n[FileList]\r\n0=" + a +
             "\r\n1=" + b + "\r\n2=" + c + "\r\n");
    Start();
    EXPECT_EQ(form->ListBox1.ItemIndex(), k.want);
    form.reset();
  }
}

// $1F and 0x1F are both read as hexadecimal: 16 + 15 = 31. 5000 is cut to the maximum of 3600,
// while 65537 wraps at 16 bits to 1 (65537 - 65536) and so is in range. -5 gives the default:
// wrapped in the same way it would be 65531 and end up as 3600. The "Position=0" line stands for a
// file without the Interval key.
TEST_F(SettingsLoad, IntervalForms) {
  struct Case {
    const char* line;
    int want;
  } cases[] = {{"Interval=0", 60},      {"Interval=$1F", 31},  {"Interval=0x1F", 31},
               {"Interval=word", 60},   {"Interval=", 60},     {"Position=0", 60},
               {"Interval=5000", 3600}, {"Interval=65537", 1}, {"Interval=-5", 60},
               {"Interval= 45 ", 45}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    mutex = testutil::UniqueName("VM_TEST");
    WriteIni("[OPTIONS]\r\n" + std::string(c.line) + "\r\n");
    Start();
    EXPECT_EQ(form->UpDown1.Position(), c.want);
    form.reset();
  }
}

// Two rules at once: the section name is matched without regard to case, and a number other than 0
// or 1 still counts as on. The file lists c, a, b, so the order a, b, c can only come from
// sorting.
TEST_F(SettingsLoad, SortTwoChecksTheBoxAndSortsTheList) {
  std::string b = Pic("b.jpg"), a = Pic("a.jpg"), c = Pic("c.jpg");
  WriteIni("[options]\r\nSort=2\r\n[FileList]\r\n0=" + c + "\r\n1=" + a + "\r\n2=" + b + "\r\n");
  Start();
  EXPECT_TRUE(form->CheckBox2.Checked());
  EXPECT_TRUE(form->ListBox1.Sorted());
  EXPECT_EQ(Entries(), (std::vector<std::string>{a, b, c}));
}

// One unreadable value must not stop the rest from loading. "word" leaves the sort box clear,
// while -3, being nonzero, checks the autostart box.
TEST_F(SettingsLoad, SortWordLeavesTheBoxAndOtherOptionsApply) {
  std::string a = Pic("a.jpg");
  WriteIni("[OPTIONS]\r\nSort=word\r\nAdding=1\r\nRunWithWin=-3\r\nPosition=2\r\n[FileList]\r\n0=" +
           a + "\r\n");
  Start();
  EXPECT_FALSE(form->CheckBox2.Checked());
  EXPECT_TRUE(form->CheckBox3.Checked());
  EXPECT_TRUE(form->CheckBox1.Checked());
  EXPECT_EQ(form->ComboBox1.ItemIndex(), 2);
}

TEST_F(SettingsLoad, FileListIsWhateverTheSectionHoldsAndIsSavedNumberedAnew) {
  // Hand edits leave gaps, empty values and other numberings; stopping at the
  // first of them lost everything after it at the next save.
  const std::string a = Pic("a.jpg"), b = Pic("b.jpg"), c = Pic("c.jpg"), d = Pic("d.jpg");
  struct Case {
    const char* name;
    std::string section;
  } cases[] = {
      {"a gap", "0=" + a + "\r\n1=" + b + "\r\n3=" + c + "\r\n4=" + d + "\r\n"},
      {"an empty value", "0=" + a + "\r\n1=\r\n2=" + b + "\r\n3=" + c + "\r\n4=" + d + "\r\n"},
      {"numbered from 1", "1=" + a + "\r\n2=" + b + "\r\n3=" + c + "\r\n4=" + d + "\r\n"},
      {"out of order, leading zeros, other keys",
       "10=" + d + "\r\nnote=x\r\n02=" + b + "\r\n-1=" + a + "x\r\n0=" + a + "\r\n3=" + c + "\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    mutex = testutil::UniqueName("VM_TEST");
    WriteIni("[FileList]\r\n" + k.section);
    Start();
    // Keys are ordered as numbers. In the last case 0, 02, 3 and 10 give a, b, c, d; ordered as
    // text, 10 would come before 3 and d before c. The keys "note" and "-1" add no entry.
    EXPECT_EQ(Entries(), (std::vector<std::string>{a, b, c, d}));
    form->Close();
    // Whatever the numbering was, the save writes 0 to 3 without gaps.
    EXPECT_NE(ReadIni().find("[FileList]\r\n0=" + a + "\r\n1=" + b + "\r\n2=" + c + "\r\n3=" + d +
                             "\r\n"),
              std::string::npos)
        << ReadIni();
    form.reset();
    // Close marks the application as terminated, and that state belongs to the shared Application
    // object, not to the form. It has to be cleared before the next pass starts another form.
    Application::Get().CancelTerminate();
  }
}

TEST_F(SettingsLoad, Utf16WithoutAMarkIsReadAndWrittenBackInItsForm) {
  const std::string photo = Pic("Фото.jpg");
  // The list holds paths in the code page, so the expected text of the file is made by going
  // through wide characters to UTF-8, and from there to either byte order.
  const std::string utf8_photo = FromWide(WidePath(photo), CP_UTF8);
  const std::string before =
      "[OPTIONS]\r\nInterval=5\r\n[Extras]\r\nShuffle=1\r\n[FileList]\r\n0=" + utf8_photo + "\r\n";
  // The whole file is compared, which fixes the layout too: the missing options are added after
  // Interval in their set order, and [Extras] stays between [OPTIONS] and the list.
  const std::string after =
      "[OPTIONS]\r\nInterval=77\r\nPosition=0\r\nAdding=0\r\nRunWithWin=0\r\n"
      "Sort=0\r\nWork=0\r\nLastWallp=0\r\n[Extras]\r\nShuffle=1\r\n[FileList]\r\n0=" +
      utf8_photo + "\r\n";
  for (const bool le : {true, false}) {
    SCOPED_TRACE(le ? "little-endian" : "big-endian");
    mutex = testutil::UniqueName("VM_TEST");
    WriteIni(le ? utf16::Utf8ToLe(before) : utf16::Utf8ToBe(before));
    Start();
    EXPECT_EQ(Entries(), (std::vector<std::string>{photo}));
    form->UpDown1.SetPosition(77);
    form->Close();
    // The save has to keep the byte order it found and must not add a mark, as neither expected
    // text has one.
    EXPECT_EQ(ReadIni(), le ? utf16::Utf8ToLe(after) : utf16::Utf8ToBe(after));
    form.reset();
    Application::Get().CancelTerminate();
  }
}

TEST_F(SettingsLoad, EachValueOfAnEightBitFileIsReadAsItWasWritten) {
  // UTF-8 without a mark but for one line typed in the code page: each value in
  // its own encoding, listed, and written back as it stood.
  const std::string photo = Pic("Фото.jpg"), tree = Pic("ёлка.jpg"), a = Pic("a.jpg");
  // "Рё" in the code page is the bytes of "и" in UTF-8: the file that is there
  // tells which was meant.
  const std::string both = Pic("Рё.jpg");
  // The name has characters outside the code page, so a file cannot be created under it with the
  // ANSI calls. A plain file is made first and then renamed with the wide call.
  const std::wstring wide_cjk = WidePath(dir.path()) + L"\\\u58C1\u7EB8.bmp";
  ASSERT_TRUE(MoveFileW(WidePath(Pic("tmp.bmp")).c_str(), wide_cjk.c_str()));
  for (const std::string& mark : {std::string(), std::string("\xEF\xBB\xBF")}) {
    SCOPED_TRACE(mark.empty() ? "no mark" : "a mark");
    const bool marked = !mark.empty();
    std::vector<std::string> values = {FromWide(WidePath(photo), CP_UTF8), tree,
                                       FromWide(wide_cjk, CP_UTF8), a, both};
    if (marked) values = {values[0], values[2], values[3]};  // all of them UTF-8
    std::string list = "[FileList]\r\n";
    for (size_t i = 0; i < values.size(); ++i) list += std::to_string(i) + "=" + values[i] + "\r\n";
    const std::string file = mark + "[OPTIONS]\r\nInterval=5\r\n" + list;
    mutex = testutil::UniqueName("VM_TEST");
    WriteIni(file);
    Start();
    const std::vector<std::string> got = Entries();
    // Five values without the mark. With it the two code page ones, the second and the last, are
    // left out, which leaves three.
    ASSERT_EQ(got.size(), marked ? 3u : 5u);
    // The index moves on only past entries this pass has, so the same checks serve both lists.
    size_t at = 0;
    EXPECT_EQ(got[at++], photo);
    if (!marked) EXPECT_EQ(got[at++], tree);
    wchar_t long_name[MAX_PATH] = L"";
    // An entry the code page cannot spell is listed by its short name. Expanding it to the long
    // name is what makes it comparable with the file that was created.
    GetLongPathNameW(WidePath(got[at++]).c_str(), long_name, MAX_PATH);
    EXPECT_EQ(std::wstring(long_name), wide_cjk);
    EXPECT_EQ(got[at++], a);
    if (!marked) EXPECT_EQ(got[at++], both);
    form->Close();
    const std::string saved = ReadIni();
    // The list section must come back byte for byte, so a save may not bring the values to one
    // encoding.
    EXPECT_NE(saved.find(list), std::string::npos) << saved;
    form.reset();
    Application::Get().CancelTerminate();
  }
}

TEST_F(SettingsLoad, AnEntryBeyondTheCodePageWhoseFileWasAwayIsListedOnceItIsThere) {
  // Kept in the file, unlisted, while its file is away; listed by its short
  // name once it is there; dropped by a command that empties the list.
  const std::string a = Pic("a.jpg"), b = Pic("b.jpg");
  const std::wstring wide_cjk = WidePath(dir.path()) + L"\\\u58C1\u7EB8.bmp";
  const std::string mark = "\xEF\xBB\xBF", utf8_cjk = FromWide(wide_cjk, CP_UTF8);
  WriteIni(mark + "[FileList]\r\n0=" + a + "\r\n1=" + utf8_cjk + "\r\n2=" + b + "\r\n");
  Start("/AUTORUN");
  // The entry whose file is away does not show in the list, yet it has to be remembered for the
  // save.
  EXPECT_EQ(Entries(), (std::vector<std::string>{a, b}));
  ASSERT_TRUE(MoveFileW(WidePath(Pic("tmp.bmp")).c_str(), wide_cjk.c_str()));
  form->SpeedButton2Click();  // the next step looks again
  const std::vector<std::string> got = Entries();
  // The entry that came back is added at the end, at index 2, although its key in the file was 1.
  // The save below therefore writes it as 2=, in its UTF-8 form and not as the short name.
  ASSERT_EQ(got.size(), 3u);
  wchar_t long_name[MAX_PATH] = L"";
  GetLongPathNameW(WidePath(got[2]).c_str(), long_name, MAX_PATH);
  EXPECT_EQ(std::wstring(long_name), wide_cjk);
  form->Close();
  EXPECT_NE(ReadIni().find("2=" + utf8_cjk + "\r\n"), std::string::npos) << "written as it stood";
  form.reset();
  Application::Get().CancelTerminate();

  // Away again; "Очистить" takes it with the rest.
  ASSERT_TRUE(DeleteFileW(wide_cjk.c_str()));
  mutex = testutil::UniqueName("VM_TEST");
  WriteIni(mark + "[FileList]\r\n0=" + a + "\r\n1=" + utf8_cjk + "\r\n");
  Start("/AUTORUN");
  // The unlisted entry must be forgotten here along with the listed one. If it were still
  // remembered, the close would write a [FileList] section holding just that entry.
  form->Button8Click();
  form->Close();
  EXPECT_EQ(ReadIni().find("[FileList]"), std::string::npos) << ReadIni();
}

TEST_F(SettingsLoad, AFileOfZeroBytesThatIsNoUtf16IsNeitherUsedNorWrittenOver) {
  const std::string a = Pic("a.jpg");
  // The length of 8 (three zeros, 0x7F and "junk") has to be given, because a string built from
  // the bare literal would end at its first zero byte and be empty.
  const std::string damaged = "[FileList]\r\n0=" + a + "\r\n" + std::string("\0\0\0\x7Fjunk", 8);
  WriteIni(damaged);
  Start();
  EXPECT_EQ(Entries(), std::vector<std::string>{form->SystemWallpaperPath()});
  const std::string status = form->Hint.Get(form->ListBox1.Handle());
  EXPECT_NE(status.find("Файл настроек не прочитан"), std::string::npos) << status;
  // The list is changed so that the run has something of its own to save. The file must stay as it
  // was even then, and the close must not ask about it.
  form->ListBox1.Add(Pic("b.jpg"));
  form->Close();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(ReadIni(), damaged);
}

TEST_F(SettingsLoad, CleansTheListButKeepsTheFirstEntry) {
  std::string d = Pic("d.jpg");
  // A picture of the user's named like the placeholder is a picture.
  std::string e = Pic("wallpaper1.bmp");
  const std::string gone = dir / "gone.jpg";
  // The case of this name differs from the one the form uses, so the entry is recognised as the
  // placeholder without regard to case.
  const std::string placeholder = GetLocalAppDataDir() + "\\Microsoft\\wallpaper1.BMP";
  CreateDirectoryA((GetLocalAppDataDir() + "\\Microsoft").c_str(), nullptr);
  // The file has to exist, or the entry would be dropped merely for being missing. It lies outside
  // the test's folder, so it is created and deleted only if it was not there before.
  const bool had = testutil::Exists(placeholder);
  if (!had) testutil::WriteBytes(placeholder, "x");
  WriteIni("[FileList]\r\n0=A:\\a.jpg\r\n1=" + gone + "\r\n2=C:\\c.jpg\r\n3=" + d + "\r\n4=" + e +
           "\r\n5=" + dir.path() + "\\f.jpg\r\n6=" + placeholder + "\r\n");
  Start();
  // Of the seven entries three stay. The missing files on volumes that are there go, and so does
  // the placeholder, though its file exists; the user's own wallpaper1.bmp in another folder is
  // kept.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A:\\a.jpg", d, e}));
  if (!had) DeleteFileA(placeholder.c_str());
}

TEST_F(SettingsLoad, AnEntryWhoseVolumeIsNotThereIsKeptAndSteppedOver) {
  // A USB stick not yet plugged in, a share not yet reached: its files may
  // well come back. Files gone from a volume that is there are pruned.
  std::string a = Pic("a.jpg"), b = Pic("b.jpg");
  const std::string late = "B:\\pics\\late.jpg", share = "\\\\nowhere-veld\\share\\s.jpg";
  // The test rests on B: not being a drive on this machine. If it were one, late.jpg would be a
  // file gone from a volume that is there, and would be pruned.
  ASSERT_EQ(GetFileAttributesA("B:\\"), INVALID_FILE_ATTRIBUTES);
  WriteIni(FileList({a, late, dir / "gone.jpg", share, b}));
  Start();
  EXPECT_EQ(Entries(), (std::vector<std::string>{a, late, share, b}));
  // From a, the step forward passes over the two entries that cannot be reached and lands on b;
  // the step back passes over the same two.
  EXPECT_EQ(form->SelectNext(), b);
  EXPECT_EQ(form->SelectPrev(), a);
  form->Close();
  EXPECT_NE(ReadIni().find(FileList({a, late, share, b})), std::string::npos) << ReadIni();
}

TEST_F(SettingsLoad, WorkResumesAutoChangeOnlyWithTwoEntries) {
  std::string a = Pic("a.jpg"), b = Pic("b.jpg");
  WriteIni("[OPTIONS]\r\nInterval=0\r\nWork=1\r\n[FileList]\r\n0=" + a + "\r\n");
  Start();
  EXPECT_FALSE(form->Working);
  EXPECT_TRUE(Visible());
  // With a single entry the auto-change stays off, the window stays open and the user is told why.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Добавьте в список более одного файла!");
  EXPECT_EQ(boxes[0].caption, "Veldmuro");
  form.reset();

  boxes.clear();
  mutex = testutil::UniqueName("VM_TEST");
  WriteIni("[OPTIONS]\r\nInterval=0\r\nWork=1\r\n[FileList]\r\n0=" + a + "\r\n1=" + b + "\r\n");
  Start();
  EXPECT_TRUE(form->Working);
  EXPECT_TRUE(form->Timer1.Enabled());
  // The position counts seconds and the timer milliseconds: 60 * 1000 = 60000.
  EXPECT_EQ(form->Timer1.Interval(), 60000u);  // interval 0 became 60 before resuming
  // Resuming hides the window even though the autostart switch was not given.
  EXPECT_FALSE(Visible());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsLoad, WorkResumesOnceTheWatchedFoldersPicturesAreListed) {
  // The list empty, the auto-change on at the last close, and the pictures in
  // a watched folder: it resumes once they are listed, and asks only if there
  // are still too few.
  const std::string watched = dir / "watched";
  CreateDirectoryA(watched.c_str(), nullptr);
  struct Case {
    const char* name;
    int pictures;
    bool resumes;
  } cases[] = {{"two pictures", 2, true}, {"none", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The passes share the folder, so the pictures of the pass before are removed; otherwise the
    // empty case would find two.
    for (int i = 0; i < 2; ++i) DeleteFileA((watched + "\\" + std::to_string(i) + ".jpg").c_str());
    for (int i = 0; i < c.pictures; ++i)
      testutil::WriteBytes(watched + "\\" + std::to_string(i) + ".jpg", "x");
    WriteIni("[OPTIONS]\r\nWork=1\r\n[Extras]\r\nWatch=" + watched + "\r\n");
    mutex = testutil::UniqueName("VM_TEST");
    boxes.clear();
    Start();
    EXPECT_TRUE(boxes.empty()) << "not asked before the watched pictures came";
    // The folder is walked in the background and its result arrives through messages, so they have
    // to be handled while waiting. The decision to resume or to ask is checked only after the walk
    // has ended.
    ASSERT_TRUE(testutil::WaitFor([&] {
      Application::Get().ProcessMessages();
      return !form->Walking();
    }));
    EXPECT_EQ(form->Working, c.resumes);
    EXPECT_EQ(form->Timer1.Enabled(), c.resumes);
    if (c.resumes) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_FALSE(Visible());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "Добавьте в список более одного файла!");
    }
    form.reset();
    Application::Get().CancelTerminate();
  }
}

TEST_F(Shutdown, CloseWritesTheSevenOptionsThenTheList) {
  std::string a = Pic("a.jpg"), b = Pic("b.jpg");
  WriteIni("[OPTIONS]\r\nInterval=45\r\nPosition=5\r\n[FileList]\r\n0=" + a + "\r\n1=" + b +
           "\r\n");
  Start();
  form->ListBox1.SetItemIndex(1);
  form->Close();
  // Position=5 matches no item of the combo box, which leaves it without a selection, and that is
  // saved as -1. The text is compared whole, so the order of the seven options counts as well.
  EXPECT_EQ(ReadIni(),
            "[OPTIONS]\r\nInterval=45\r\nPosition=-1\r\nAdding=0\r\nRunWithWin=0\r\nSort=0\r\n"
            "Work=0\r\nLastWallp=1\r\n[FileList]\r\n0=" +
                a + "\r\n1=" + b + "\r\n");
  // Close destroys the window but not the form object, so the form may still be asked for its
  // handle.
  EXPECT_EQ(form->Handle(), nullptr);
  EXPECT_TRUE(Application::Get().Terminated());
}

TEST_F(Shutdown, HandAddedContentSurvivesAndAnEmptyListLeavesNoFileList) {
  WriteIni("; kept\r\n[options]\r\nInterval=30\r\nMine=1\r\n\r\n[Extra]\r\nk=v\r\n");
  Start();  // only the system wallpaper entry: removed before saving
  form->Close();
  // Sections keep their spelling and place. The missing options go after the last key of
  // [options], before the blank line, and LastWallp is -1 because the list is empty by the time of
  // the save.
  EXPECT_EQ(ReadIni(),
            "; kept\r\n[options]\r\nInterval=30\r\nMine=1\r\nPosition=0\r\nAdding=0\r\n"
            "RunWithWin=0\r\nSort=0\r\nWork=0\r\nLastWallp=-1\r\n\r\n[Extra]\r\nk=v\r\n");
}

TEST_F(Shutdown, LastWallpIsTakenBeforePruning) {
  std::string a = Pic("a.jpg"), b = Pic("b.jpg"), c = Pic("c.jpg");
  WriteIni(FileList({a, b, c}));
  Start();
  form->ListBox1.SetItemIndex(2);
  // The file goes while the program runs, so it is the save and not the load that prunes b. The
  // selected c then moves from 1-based neighbour of b to key 1 in the file, while LastWallp keeps
  // the 2 it had in the list.
  DeleteFileA(b.c_str());
  form->Close();
  std::string ini = ReadIni();
  EXPECT_NE(ini.find("LastWallp=2\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("[FileList]\r\n0=" + a + "\r\n1=" + c + "\r\n"), std::string::npos) << ini;
}

TEST_F(Shutdown, AutostartValueFollowsTheOption) {
  Start();
  form->CheckBox1.SetChecked(true);
  form->Close();
  // The path is quoted because it may contain spaces, and the switch makes the start with Windows
  // a hidden one.
  EXPECT_EQ(AutoRunValue(), "\"" + Exe() + "\" /AUTORUN");
  form.reset();
  Application::Get().CancelTerminate();
  mutex = testutil::UniqueName("VM_TEST");
  // The second start reads the file the first close wrote, so clearing the box here also has to
  // remove a value left by an earlier run.
  Start();  // RunWithWin=1 was saved
  EXPECT_TRUE(form->CheckBox1.Checked());
  form->CheckBox1.SetChecked(false);
  form->Close();
  EXPECT_EQ(AutoRunValue(), "<none>");
}

TEST_F(Shutdown, RefusedAutostartIsReportedAndTheCloseGoesOnButTheSessionsEndNeverWaits) {
  std::string a = Pic("a.jpg");
  const struct {
    const char* how;
    bool told;
  } cases[] = {{"a close", true}, {"the end of the session", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    boxes.clear();
    // The file is written anew for each pass, since the close in the first one saves RunWithWin=1
    // into it.
    WriteIni(FileList({a}));
    FormConfig config = Config();
    // No open registry key stands behind this handle, so writing the autostart value fails
    // whatever rights the test runs with. The form is built by hand because the roots have to be
    // in its config before it is created.
    HKEY refused = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0xDEAD0));
    config.run_roots = {refused, refused};
    form = std::make_unique<TForm1>(config);
    form->Create();
    form->CheckBox1.SetChecked(true);
    if (c.told) {
      form->Close();
      EXPECT_EQ(form->Handle(), nullptr);  // closed all the same
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "Failed to set data for 'Veldmuro'");
      EXPECT_EQ(boxes[0].caption, "Veldmuro");
    } else {
      EXPECT_EQ(SendMessageW(form->Handle(), WM_QUERYENDSESSION, 0, 0), 1);
      // The text after << is evaluated only when the check fails, so boxes[0] is not touched while
      // the vector is empty.
      EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    }
    EXPECT_NE(ReadIni().find("RunWithWin=1\r\n"), std::string::npos) << "saved all the same";
    form.reset();
    Application::Get().CancelTerminate();
    mutex = testutil::UniqueName("VM_TEST");
  }
}

TEST_F(Shutdown, EndOfSessionSavesAndWritesAutostart) {
  std::string a = Pic("a.jpg");
  Start();
  form->CheckBox1.SetChecked(true);
  form->ListBox1.Add(a);
  LRESULT r = SendMessageW(form->Handle(), WM_QUERYENDSESSION, 0, 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(AutoRunValue(), "\"" + Exe() + "\" /AUTORUN");
  std::string ini = ReadIni();
  EXPECT_NE(ini.find("RunWithWin=1\r\n"), std::string::npos) << ini;
  // At the end of the session the placeholder is written as entry 0 and the added picture follows
  // as 1.
  EXPECT_NE(ini.find("[FileList]\r\n0=" + form->SystemWallpaperPath() + "\r\n1=" + a),
            std::string::npos)
      << ini;
}

// One question with three outcomes: Cancel changes nothing, No hides the window in the tray, Yes
// closes and saves. The settings file does not exist at first, so its presence shows which answer
// led to a save.
TEST_F(Shutdown, ExitConfirmation) {
  Start();
  answer = IDCANCEL;
  form->SpeedButton7Click();
  ASSERT_EQ(boxes.size(), 1u);
  const std::string want =
      "Вы точно хотите выйти ?\r\rНажмите \"Нет\", чтобы свернуть программу в трей.";
  EXPECT_EQ(boxes[0].text, want);
  // The size is in bytes. 72 is one byte for each character, so the text reaches the box in the
  // code page; in UTF-8 the Cyrillic letters would take two each.
  EXPECT_EQ(boxes[0].text.size(), 72u);
  EXPECT_EQ(boxes[0].caption, "Подтверждение");
  // MB_DEFBUTTON2 makes No the default, so a hasty Enter sends the program to the tray and does
  // not end it.
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2));
  EXPECT_TRUE(Visible());
  EXPECT_FALSE(testutil::Exists(Ini()));

  answer = IDNO;
  form->SpeedButton7Click();
  EXPECT_FALSE(Visible());
  EXPECT_TRUE(form->InTray);
  EXPECT_FALSE(testutil::Exists(Ini()));

  answer = IDYES;
  form->PMExitClick();
  EXPECT_EQ(form->Handle(), nullptr);
  EXPECT_TRUE(testutil::Exists(Ini()));
}

TEST_F(Shutdown, AFailedSaveAtACloseAsksAndRetriesButTheSessionsEndStaysSilent) {
  const std::string a = Pic("a.jpg");
  const std::string old = "[OPTIONS]\r\nInterval=5\r\n" + FileList({a});
  struct Case {
    const char* name;
    int answers;  // Retry this many times, then Cancel
    bool clear_before_last;
    bool saved;
  } cases[] = {
      {"cancel", 0, false, false},
      {"retry, still refused, then cancel", 1, false, false},
      {"retry once the file may be written", 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIni(old);
    // The attribute blocks writing but not reading: the settings still load, and the failure comes
    // only at the save.
    SetFileAttributesA(Ini().c_str(), FILE_ATTRIBUTE_READONLY);
    boxes.clear();
    int retries = c.answers;
    Application::Get().box_hook = [&](std::string_view t, std::string_view cap, UINT f) {
      boxes.push_back({std::string(t), std::string(cap), f});
      if (retries == 0) return IDCANCEL;
      if (--retries == 0 && c.clear_before_last)
        SetFileAttributesA(Ini().c_str(), FILE_ATTRIBUTE_NORMAL);
      return IDRETRY;
    };
    mutex = testutil::UniqueName("VM_TEST");  // each its own first instance
    Start();
    ASSERT_EQ(form->ListBox1.Count(), 1) << "the settings were read";
    form->UpDown1.SetPosition(77);
    form->Close();
    EXPECT_EQ(form->Handle(), nullptr);  // the close goes on either way
    // One box for each Retry, and one more for the Cancel that ends a save still refused. The
    // three cases give 0 + 1 = 1, 1 + 1 = 2 and 1 + 0 = 1.
    const size_t asked = static_cast<size_t>(c.answers) + (c.saved ? 0 : 1);
    ASSERT_EQ(boxes.size(), asked);
    EXPECT_EQ(boxes[0].caption, "Veldmuro");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_RETRYCANCEL | MB_ICONWARNING));
    EXPECT_NE(boxes[0].text.find(Ini()), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("только для чтения"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("атрибут \"только чтение\""), std::string::npos) << boxes[0].text;
    const std::string now = ReadIni();
    EXPECT_EQ(now.find("Interval=77\r\n") != std::string::npos, c.saved) << now;
    if (!c.saved) {
      EXPECT_EQ(now, old);
    }
    // Without this the next pass could not write its own starting file.
    SetFileAttributesA(Ini().c_str(), FILE_ATTRIBUTE_NORMAL);
    form.reset();
    Application::Get().CancelTerminate();
  }

  // The end of the session never waits on a box.
  WriteIni(old);
  SetFileAttributesA(Ini().c_str(), FILE_ATTRIBUTE_READONLY);
  boxes.clear();
  // The hook is replaced because the one set in the loop refers to variables that no longer exist
  // here.
  Application::Get().box_hook = [this](std::string_view t, std::string_view cap, UINT f) {
    boxes.push_back({std::string(t), std::string(cap), f});
    return IDRETRY;
  };
  mutex = testutil::UniqueName("VM_TEST");
  Start();
  EXPECT_EQ(SendMessageW(form->Handle(), WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(ReadIni(), old);
  SetFileAttributesA(Ini().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Shutdown, ASettingsFileThatCameAfterTheStartIsNotWrittenOver) {
  // Moved away for a moment at the start, then put back by a sync client: its
  // list never reached this run, and writing this run's over it would lose it.
  const std::string back = "[OPTIONS]\r\nInterval=9\r\n" + FileList({Pic("b.jpg")});
  for (const bool session_ends : {false, true}) {
    SCOPED_TRACE(session_ends ? "the end of the session" : "a close");
    // The form has to start with no settings file, so that the one written below is news to it.
    DeleteFileA(Ini().c_str());
    mutex = testutil::UniqueName("VM_TEST");
    boxes.clear();
    Start("/AUTORUN");
    // An entry of its own gives this run a list that would replace the returned one.
    form->ListBox1.Add(Pic("a.jpg"));
    WriteIni(back);
    if (session_ends) {
      EXPECT_EQ(SendMessageW(form->Handle(), WM_QUERYENDSESSION, 0, 0), 1);
      EXPECT_TRUE(boxes.empty()) << "the end of a session never waits on a box";
    } else {
      form->Close();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].text.find(Ini()), std::string::npos) << boxes[0].text;
      // There is just an OK button: the user is told that the settings were not saved, and is
      // offered neither a retry nor an overwrite.
      EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    }
    EXPECT_EQ(ReadIni(), back);
    form.reset();
    Application::Get().CancelTerminate();
  }
}

TEST_F(Shutdown, EachTryOfASaveTakesTheFileAsItIsThen) {
  // The medium went at the close and came back before "Повтор": the retry
  // keeps the hand-written [Extras], the file's encoding and an edit made
  // between the tries.
  const std::string a = Pic("a.jpg");
  const std::string mark = "\xEF\xBB\xBF", extras = "[Extras]\r\nShuffle=1\r\n";
  WriteIni(mark + "[OPTIONS]\r\nInterval=5\r\n" + extras + FileList({a}));
  Start();
  ASSERT_EQ(Entries(), (std::vector<std::string>{a}));
  // Where the file was, something it cannot be written as: a folder.
  DeleteFileA(Ini().c_str());
  ASSERT_TRUE(CreateDirectoryA(Ini().c_str(), nullptr));
  Application::Get().box_hook = [&](std::string_view t, std::string_view cap, UINT f) {
    boxes.push_back({std::string(t), std::string(cap), f});
    // If the retry failed as well, Cancel ends the asking; the count of one box below then shows
    // the failure.
    if (boxes.size() > 1) return IDCANCEL;
    RemoveDirectoryA(Ini().c_str());
    WriteIni(mark + "[OPTIONS]\r\nInterval=5\r\n" + extras + "[Mine]\r\nx=1\r\n" + FileList({a}));
    return IDRETRY;
  };
  form->UpDown1.SetPosition(77);
  form->Close();
  EXPECT_EQ(boxes.size(), 1u);
  // Interval comes from the form, while the mark, [Extras] and the new [Mine] come from the file
  // as it stands at the retry. A save prepared before the first try would lack [Mine].
  EXPECT_EQ(ReadIni(), mark +
                           "[OPTIONS]\r\nInterval=77\r\nPosition=0\r\nAdding=0\r\nRunWithWin=0\r\n"
                           "Sort=0\r\nWork=0\r\nLastWallp=0\r\n" +
                           extras + "[Mine]\r\nx=1\r\n" + FileList({a}));
}

TEST_F(Shutdown, ASettingsFileThatIsALinkStaysOneAndTheFileItNamesIsWritten) {
  const std::string a = Pic("a.jpg");
  const std::string synced = dir / "synced";
  CreateDirectoryA(synced.c_str(), nullptr);
  const std::string real = synced + "\\veldmuro.ini";
  testutil::WriteBytes(real, "[OPTIONS]\r\nInterval=5\r\n" + FileList({a}));
  const std::string link = testutil::UnixQuoted(dir.path()) + "/veldmuro.ini";
  // The link is made by the Unix side, so this test needs a host with a Unix shell.
  ASSERT_TRUE(testutil::Unix("ln -s " + testutil::UnixQuoted(real) + " " + link));
  Start();
  EXPECT_EQ(Entries(), (std::vector<std::string>{a}));
  form->UpDown1.SetPosition(77);
  form->Close();
  EXPECT_TRUE(boxes.empty()) << boxes[0].text;
  EXPECT_NE(testutil::ReadBytes(real).find("Interval=77\r\n"), std::string::npos);
  // A save that put a new file in place of the link's name would leave an ordinary file here and
  // cut it off from the one it named.
  EXPECT_TRUE(testutil::Unix("test -L " + link)) << "still a link";
  // No temporary file was left beside the link or the file.
  for (const std::string& folder : {dir.path(), synced}) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "\\*.tmp").c_str(), &found);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << folder << ": " << found.cFileName;
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
  }
}

TEST_F(Shutdown, AFailedSaveNamesItsRealReason) {
  // A full disk: a file system of 16 KB, and a list that cannot fit on it.
  const std::string mount = "/tmp/veld-full-" + std::to_string(GetCurrentProcessId());
  if (!testutil::Unix("mkdir -p " + mount + " && mount -t tmpfs -o size=16k tmpfs " + mount))
    GTEST_SKIP() << "no small file system can be mounted here";
  // Wine maps the Unix root to drive Z: by default, so the mounted folder is reached as a DOS path
  // under it. With the program's path there, its settings file lands on the small file system.
  std::string dos = "Z:" + mount;
  std::replace(dos.begin(), dos.end(), '/', '\\');
  FormConfig config = Config();
  config.exe_path = WidePath(dos + "\\veldmuro.exe");
  form = std::make_unique<TForm1>(config);
  Form1 = form.get();
  form->Create();
  // The file names alone come to about 13 KB, and each line adds the folder's path, a key and a
  // line end.
  for (int i = 0; i < 200; ++i)
    form->ListBox1.Add(Pic("a-rather-long-name-for-a-picture-of-the-list-" + std::to_string(i) +
                           "-of-two-hundred.jpg"));
  answer = IDCANCEL;
  form->Close();
  // Unmounted before the checks, as a failing ASSERT leaves the test at once and the mount would
  // remain.
  testutil::Unix("umount " + mount + " && rmdir " + mount);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Диск заполнен"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[0].text.find("только чтение"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[0].text.find("Stream"), std::string::npos) << boxes[0].text;
}

TEST_F(Shutdown, ASecondExitCommandWhileTheBoxIsUpOpensNoOther) {
  Start();
  int asked = 0;
  Application::Get().box_hook = [&](std::string_view, std::string_view, UINT) {
    ++asked;
    // The commands are given from inside the box, as they would arrive through its message loop.
    // Without a guard each would open another box, whose hook would do the same without end.
    form->SpeedButton7Click();  // a second click on "X" while the box waits
    form->PMExitClick();        // and the tray menu's "Выход"
    return IDCANCEL;
  };
  form->SpeedButton7Click();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Visible());
  // The guard has to be released once the box is answered, or the program could no longer be left
  // by this command.
  form->SpeedButton7Click();  // the box gone, the next command asks again
  EXPECT_EQ(asked, 2);
}
