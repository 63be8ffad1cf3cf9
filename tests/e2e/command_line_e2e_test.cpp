// The command line: a second copy hands its command to the copy that runs, or
// starts the program with it; a wrong one shows the usage and changes nothing.
#include "e2e_fixture.h"

namespace {

class CommandLineE2E : public ColoursE2E {
 protected:
  // A second copy with `args`, started in the folder `cwd` (the test's own
  // when empty); its exit code, or -1.
  long Command(const std::wstring& args, const std::wstring& cwd = L"") {
    Program second(WidePath(exe), args, cwd);
    return second.WaitExit(180000);
  }
  static std::string Wallpaper() {
    return testutil::RegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper");
  }
  static HWND Running() { return FindWindowW(L"TForm1", L"Veldmuro By Quenorth"); }
};

// Starts `count` copies with `args(i)` at once, as Explorer does for a
// selection, without waiting for any; their handles.
std::vector<PROCESS_INFORMATION> StartAtOnce(const std::wstring& exe, int count,
                                             const std::function<std::wstring(int)>& args) {
  std::vector<PROCESS_INFORMATION> started;
  for (int i = 0; i < count; ++i) {
    std::wstring cmd = L"\"" + exe + L"\" " + args(i);
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                       &pi))
      started.push_back(pi);
  }
  return started;
}

}  // namespace

TEST_F(CommandLineE2E, EachSwitchDrivesTheRunningCopy) {
  WriteSettings("[OPTIONS]\r\nInterval=5\r\n", {red, green});
  Program running(exe, "/AUTORUN");
  HWND w = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (w = running.Window()) != nullptr; }, 300));
  HWND list = Control(w, "ListBox1");

  // Steps, either mark, any case; the desktop shows each.
  EXPECT_EQ(Command(L"/next"), 0);
  EXPECT_EQ(Current(list), 1);
  EXPECT_TRUE(WaitFor([&] { return Wallpaper() == green; })) << Wallpaper();
  EXPECT_EQ(Command(L"-PREV"), 0);
  EXPECT_EQ(Current(list), 0);
  EXPECT_TRUE(WaitFor([&] { return Wallpaper() == red; })) << Wallpaper();
  EXPECT_EQ(Command(L"/refresh"), 0);

  // The auto-change, as its button starts and stops it; twice is nothing done.
  // The answer comes before the toast has stood its two seconds: the toast is
  // up (or about to be) once the command has returned, not gone already.
  EXPECT_EQ(Command(L"/start"), 0);
  EXPECT_TRUE(WaitFor([] { return FindWindowW(L"TTrayHint", nullptr) != nullptr; }, 50))
      << "answered only once the toast had gone";
  EXPECT_EQ(Command(L"/Start"), 1);
  EXPECT_EQ(Command(L"/stop"), 0);
  EXPECT_EQ(Command(L"/stop"), 1);

  // A path relative to the caller's folder, and the same one again.
  EXPECT_EQ(Command(L"/add blue.bmp", WidePath(dir.path())), 0);
  EXPECT_TRUE(WaitFor([&] { return ListEntries(list).size() == 3; }));
  EXPECT_EQ(Command(L"/add \"" + WidePath(blue) + L"\""), 1) << "listed already";
  EXPECT_EQ(ListEntries(list), (std::vector<std::string>{red, green, blue}));
  // Its long form names the same file; a device's name is no picture.
  EXPECT_EQ(Command(L"/add \"\\\\?\\" + WidePath(blue) + L"\""), 1) << "listed already";
  for (const wchar_t* device : {L"CON.jpg", L"NUL.bmp", L"COM1.jpg", L"LPT1.gif", L"AUX.bmp"}) {
    EXPECT_EQ(Command(L"/add \"" + WidePath(dir.path()) + L"\\" + device + L"\""), 1)
        << FromWide(device);
    EXPECT_EQ(Command(L"/set \"" + WidePath(dir.path()) + L"\\" + device + L"\""), 1)
        << FromWide(device);
  }
  EXPECT_EQ(ListEntries(list), (std::vector<std::string>{red, green, blue}));

  // /set of a picture in a path of 1,000 characters: listed, current, applied.
  const std::string deep = testutil::LongPath(dir.path(), 1000, "deep.bmp");
  testutil::WriteSolidBmp(deep, 16, 16, 255, 255, 0);
  EXPECT_EQ(Command(L"/set \"" + WidePath(deep) + L"\""), 0);
  const std::vector<std::string> after_set = ListEntries(list);
  ASSERT_EQ(after_set.size(), 4u);
  EXPECT_EQ(after_set[static_cast<size_t>(Current(list))], deep);
  // Not a picture: nothing done.
  const std::string notes = dir / "notes.txt";
  testutil::WriteBytes(notes, "text");
  EXPECT_EQ(Command(L"/set \"" + WidePath(notes) + L"\""), 1);
  EXPECT_EQ(ListEntries(list).size(), 4u);
  // Named as a picture but none inside, or cut short: not taken.
  const std::string cut = dir / "cut.jpg";
  testutil::WriteBytes(cut, "\xFF\xD8\xFF\xE0 cut short");
  EXPECT_EQ(Command(L"/set \"" + WidePath(cut) + L"\""), 1);
  EXPECT_EQ(ListEntries(list).size(), 4u);
  // A folder while dropped folders are ignored ([Extras] Folders is off).
  EXPECT_EQ(Command(L"/add \"" + WidePath(dir.path()) + L"\""), 1);

  // A wrong command line: the usage, and nothing changes.
  const std::string settings = testutil::ReadBytes(ini);
  {
    Program wrong(WidePath(exe), L"/bogus");
    HWND box = WaitDialog(wrong.Pid());
    ASSERT_TRUE(box);
    wchar_t text[2048] = L"";
    SendMessageW(GetDlgItem(box, 0xFFFF), WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text));
    EXPECT_NE(std::wstring(text).find(L"/next"), std::wstring::npos);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(wrong.WaitExit(60000), 2);
  }
  EXPECT_EQ(ListEntries(list).size(), 4u);
  EXPECT_EQ(testutil::ReadBytes(ini), settings);
  // A second copy without a command ends at once, as it always has.
  EXPECT_EQ(Command(L""), 0);
  EXPECT_EQ(testutil::ReadBytes(ini), settings);

  // Shown expanded, then ended with its settings saved and no box.
  EXPECT_EQ(Command(L"/show"), 0);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_TRUE(WaitHeight(w, 390));
  EXPECT_EQ(Command(L"-exit"), 0);
  EXPECT_EQ(running.WaitExit(60000), 0);
  EXPECT_NE(testutil::ReadBytes(ini).find("3=" + deep), std::string::npos);
}

TEST_F(CommandLineE2E, ACommandWithNoCopyRunningStartsTheProgramWithIt) {
  testutil::WriteBytes(ini, "[FileList]\r\n0=" + red + "\r\n");
  Program first(WidePath(exe), L"/add green.bmp", WidePath(dir.path()));
  HWND w = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (w = first.Window()) != nullptr; }, 300));
  EXPECT_TRUE(WaitFor([&] {
    return ListEntries(Control(w, "ListBox1")) == std::vector<std::string>{red, green};
  }));
  EXPECT_EQ(Command(L"/exit"), 0);
  EXPECT_EQ(first.WaitExit(60000), 0);
  EXPECT_NE(testutil::ReadBytes(ini).find("1=" + green), std::string::npos);
}

TEST_F(CommandLineE2E, AddOfAFolderIsDoneOnlyWhereItHoldsAPictureNotListed) {
  const std::string sub = dir / "sub";
  CreateDirectoryA(sub.c_str(), nullptr);
  const std::string inside = sub + "\\in.bmp";
  testutil::WriteSolidBmp(inside, 8, 8, 0, 0, 255);
  WriteSettings("[Extras]\r\nFolders=1\r\n", {red, inside});
  Program running(exe, "/AUTORUN");
  HWND w = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (w = running.Window()) != nullptr; }, 300));
  HWND list = Control(w, "ListBox1");
  EXPECT_EQ(Command(L"/add \"" + WidePath(sub) + L"\""), 1) << "all it holds is listed";
  const std::string more = sub + "\\more.bmp";
  testutil::WriteSolidBmp(more, 8, 8, 0, 255, 0);
  EXPECT_EQ(Command(L"/add \"" + WidePath(sub) + L"\""), 0);
  EXPECT_TRUE(WaitFor([&] { return ListEntries(list).size() == 3; }));
  EXPECT_EQ(Command(L"/exit"), 0);
  EXPECT_EQ(running.WaitExit(60000), 0);
}

TEST_F(CommandLineE2E, ExitWithNoCopyRunningStartsNothing) {
  testutil::WriteBytes(ini, "[FileList]\r\n0=" + red + "\r\n");
  const std::string settings = testutil::ReadBytes(ini);
  EXPECT_EQ(Command(L"/exit"), 1);
  EXPECT_EQ(Running(), nullptr);
  EXPECT_EQ(testutil::ReadBytes(ini), settings);
}

TEST_F(CommandLineE2E, TwentyCopiesAddingAtOnceListEveryFileOnceInOneCopy) {
  std::vector<std::string> pictures;
  for (int i = 0; i < 20; ++i) {
    pictures.push_back(dir / ("p" + std::to_string(100 + i) + ".bmp"));
    testutil::WriteSolidBmp(pictures.back(), 4, 4, 0, 0, static_cast<BYTE>(i * 10));
  }
  for (const bool copy_runs : {true, false}) {
    SCOPED_TRACE(copy_runs ? "a copy running" : "none running");
    testutil::WriteBytes(ini, "[FileList]\r\n0=" + red + "\r\n");
    std::unique_ptr<Program> running;
    if (copy_runs) {
      running = std::make_unique<Program>(exe, "/AUTORUN");
      ASSERT_TRUE(WaitFor([&] { return running->Window() != nullptr; }, 300));
    }
    std::vector<PROCESS_INFORMATION> started = StartAtOnce(
        WidePath(exe), 20, [&](int i) { return L"/add \"" + WidePath(pictures[i]) + L"\""; });
    ASSERT_EQ(started.size(), 20u);
    // Every copy but the one that runs hands its file over and ends, done; of
    // twenty started with none running, one wins and runs on.
    auto still_running = [&] {
      int runs = 0;
      for (PROCESS_INFORMATION& pi : started)
        runs += WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0;
      return runs;
    };
    EXPECT_TRUE(WaitFor([&] { return still_running() == (copy_runs ? 0 : 1); }, 1800))
        << still_running();
    for (PROCESS_INFORMATION& pi : started) {
      DWORD code = 99;
      if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0 &&
          GetExitCodeProcess(pi.hProcess, &code))
        EXPECT_EQ(code, 0u);
    }
    HWND w = Running();
    ASSERT_TRUE(w);
    std::vector<std::string> want = pictures;
    want.insert(want.begin(), red);
    auto listed = [&] {
      std::vector<std::string> got = ListEntries(Control(w, "ListBox1"));
      std::sort(got.begin() + (got.empty() ? 0 : 1), got.end());
      return got;
    };
    EXPECT_TRUE(WaitFor([&] { return listed() == want; }, 600))
        << ::testing::PrintToString(listed());
    PostMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return Running() == nullptr; }, 600));
    for (PROCESS_INFORMATION& pi : started) {
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
  }
}
