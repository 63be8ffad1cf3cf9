// The list a user keeps survives what ordinary machines do to its settings
// file: editors' encodings, names beyond the code page, relative entries, a
// program folder named in another script, a file held open by another
// program, and a drive that is not there yet.
#include "e2e_fixture.h"

#include <thread>

namespace {

using Strings = std::vector<std::string>;

// The tests put settings files in awkward states, run the real program on them and check that the
// user's list comes through whole. They follow one path: write the file's bytes, start the
// program, read the list from its window, close it with WM_CLOSE and compare what is on disk.
// Closing is what saves, and the message is only posted, so the file is read after WaitExit has
// returned. The helpers build encoded text and pictures, and read back the wallpaper and autostart
// values that the program leaves in the registry.
class SettingsKeptE2E : public E2E {
 protected:
  // Converts in two passes: the first call, given no buffer, returns the byte count, and the
  // second fills a string of that size. The length is passed explicitly, so no terminating null is
  // counted. U+0444 takes two bytes and U+58C1 three; an empty string gives a count of 0 and an
  // empty result.
  static std::string Utf8(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
    return s;
  }
  // Writes the mark and then each 16-bit unit with its high byte first, so U+0444 becomes 04 44.
  // Plain letters produce zero bytes, which the string holds like any others because they are
  // appended one at a time.
  static std::string Utf16Be(const std::wstring& w) {
    std::string s = "\xFE\xFF";
    for (wchar_t c : w) {
      s += static_cast<char>(c >> 8);
      s += static_cast<char>(c & 0xFF);
    }
    return s;
  }
  static std::wstring Wallpaper() {
    wchar_t value[2048] = L"";
    // The size is in bytes, not characters. If the value cannot be read, the buffer keeps its
    // initial empty string.
    DWORD size = sizeof value;
    RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", RRF_RT_REG_SZ, nullptr,
                 value, &size);
    return value;
  }
  // The wallpaper the desktop was last given, as the full long path.
  static std::wstring WallpaperFile() {
    wchar_t full[2048] = L"";
    const DWORD n = GetLongPathNameW(Wallpaper().c_str(), full, 2048);
    // The registry may hold a short 8.3 path, so it is expanded before tests compare it. The call
    // returns 0 when the path does not exist, and the raw value is then returned, which makes a
    // failed comparison readable.
    return n ? std::wstring(full) : Wallpaper();
  }
  static std::wstring RunValue() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      wchar_t value[2048] = L"";
      DWORD size = sizeof value;
      if (RegGetValueW(root, WidePath(kRunKey).c_str(), L"Veldmuro", RRF_RT_REG_SZ, nullptr, value,
                       &size) == ERROR_SUCCESS)
        return value;
    }
    return L"<none>";
  }
  // A picture at a path in any script.
  std::wstring Picture(const std::wstring& name) {
    // The bitmap is first written under a plain narrow name, and its bytes are then copied to the
    // wide path, so the picture's own name never passes through a code page. The model file stays
    // in the folder, but no settings file lists it.
    const std::string model = dir / "model.bmp";
    testutil::WriteSolidBmp(model, 16, 16, 40, 90, 200);
    const std::wstring path = WidePath(dir.path()) + L"\\" + name;
    testutil::WriteBytes(path, testutil::ReadBytes(model));
    return path;
  }
  // Next, waited for until the list's caret is at `want`.
  static bool Next(HWND w, int want) {
    Click(Control(w, "SpeedButton2"));
    return WaitFor([&] { return Current(Control(w, "ListBox1")) == want; }, 50);
  }
};

}  // namespace

TEST_F(SettingsKeptE2E, EditorsEncodingsAreListedAppliedAndWrittenBackAsTheyWere) {
  const std::wstring a = Picture(L"\u0444\u043E\u0442\u043E_a.bmp");  // фото_a.bmp
  const std::wstring c = Picture(L"\u58C1\u7EB8.bmp");                // 壁纸.bmp
  const std::wstring b = Picture(L"b.bmp");
  // The file is split exactly at the value of LastWallp, so input and expected output can differ
  // in that one digit. All the option keys are already present; a missing one would be added on
  // saving and break the byte comparison.
  const std::wstring head =
      L"; \u043C\u043E\u0438 \u043D\u0430\u0441\u0442\u0440\u043E\u0439\u043A\u0438\r\n"
      L"[OPTIONS]\r\nInterval=30\r\nPosition=0\r\nAdding=0\r\nRunWithWin=0\r\nSort=0\r\n"
      L"Work=0\r\nLastWallp=";
  const std::wstring tail =
      L"\r\n\r\n[Mine]\r\nname=\u58C1\u7EB8 \u0451\u043B\u043A\u0430\r\n\r\n"
      L"[Extras]\r\nReapply=0\r\n[FileList]\r\n0=" +
      a + L"\r\n1=" + c + L"\r\n2=" + b + L"\r\n";
  // The same function encodes both the input and the expected output of a pass. The lambdas
  // capture nothing, which is what lets them convert to plain function pointers.
  const struct {
    const char* name;
    std::string (*bytes)(const std::wstring&);
  } encodings[] = {
      {"UTF-8 with its mark", [](const std::wstring& t) { return "\xEF\xBB\xBF" + Utf8(t); }},
      {"UTF-8 without a mark", [](const std::wstring& t) { return Utf8(t); }},
      {"UTF-16 big-endian", [](const std::wstring& t) { return Utf16Be(t); }},
  };
  for (const auto& e : encodings) {
    SCOPED_TRACE(e.name);
    testutil::WriteBytes(ini, e.bytes(head + L"0" + tail));
    // The program lives for one pass and must have exited before the next begins, because a second
    // instance ends at once when one is already running.
    Program p(exe, "");
    HWND w = WaitVisible(p);
    ASSERT_TRUE(w);
    HWND list = Control(w, "ListBox1");
    const Strings entries = ListEntries(list);
    // Fatal on a mismatch, since the lines below index up to entries[2].
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(WidePath(entries[0]), a);
    EXPECT_EQ(WidePath(entries[2]), b);
    // The Chinese name by the short form the code page holds, as a drop lists it.
    wchar_t full[MAX_PATH] = L"";
    GetLongPathNameW(WidePath(entries[1]).c_str(), full, MAX_PATH);
    EXPECT_EQ(std::wstring(full), c) << entries[1];
    // Each applied.
    ASSERT_TRUE(Next(w, 1));
    // Polled separately from the caret, because the caret reaching a row does not prove that the
    // wallpaper was set.
    EXPECT_TRUE(WaitFor([&] { return WallpaperFile() == c; }, 50));
    ASSERT_TRUE(Next(w, 2));
    EXPECT_TRUE(WaitFor([&] { return WallpaperFile() == b; }, 50));

    PostMessageW(w, WM_CLOSE, 0, 0);
    ASSERT_EQ(p.WaitExit(10000), 0);
    // In its own encoding, only the current entry different, every name as written.
    EXPECT_EQ(testutil::ReadBytes(ini), e.bytes(head + L"2" + tail));
  }
}

TEST_F(SettingsKeptE2E, RelativeEntriesAndTrailingDotsAreFoundBesideTheSettingsFile) {
  CreateDirectoryA((dir / "pics").c_str(), nullptr);
  const std::string first = dir / "first.bmp", a = dir / "pics\\a.bmp", b = dir / "b.bmp",
                    c = dir / "c.bmp";
  for (const std::string& f : {first, a, b, c}) testutil::WriteSolidBmp(f, 16, 16, 10, 200, 30);
  // Takes the last component of the test folder, so for a folder ending in \x the third entry
  // reads ..\x\b.bmp: up one level and back into the same place.
  const std::string folder = dir.path().substr(dir.path().find_last_of('\\') + 1);
  // Four spellings: absolute, relative, through the parent, and with a trailing dot. Windows drops
  // that dot when it resolves an ordinary path, so the last entry still means c.bmp.
  const Strings written = {first, "pics\\a.bmp", "..\\" + folder + "\\b.bmp", c + "."};
  std::string list_section = "[FileList]\r\n";
  for (size_t i = 0; i < written.size(); ++i)
    list_section += std::to_string(i) + "=" + written[i] + "\r\n";
  testutil::WriteBytes(ini, "[OPTIONS]\r\nLastWallp=0\r\n" + list_section);

  // Started as the Run key starts it: the current folder is not the program's.
  wchar_t windows[MAX_PATH];
  GetWindowsDirectoryW(windows, MAX_PATH);
  Program p(WidePath(exe), L"", windows);
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);
  EXPECT_EQ(ListEntries(Control(w, "ListBox1")), written);
  // The list starts at entry 0, so the three steps land on 1, 2 and 3, one for each unusual
  // spelling.
  int at = 0;
  for (const std::string& file : {a, b, c}) {
    ASSERT_TRUE(Next(w, ++at));
    EXPECT_TRUE(WaitFor([&] { return WallpaperFile() == WidePath(file); }, 50)) << file;
  }
  PostMessageW(w, WM_CLOSE, 0, 0);
  ASSERT_EQ(p.WaitExit(10000), 0);
  // The entries must be saved as they were written, not turned into the full paths they resolved
  // to.
  EXPECT_NE(testutil::ReadBytes(ini).find(list_section), std::string::npos)
      << testutil::ReadBytes(ini);
}

TEST_F(SettingsKeptE2E, AProgramFolderNamedInAnotherScriptReadsAndSavesItsSettings) {
  const std::wstring folder = WidePath(dir.path()) + L"\\\u58C1\u7EB8 \u0141ucja";  // 壁纸 Łucja
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  // The program is copied so that it runs from this folder, and its settings are expected beside
  // the copy; the fixture's own ini plays no part here.
  const std::wstring program = folder + L"\\veldmuro.exe", settings = folder + L"\\veldmuro.ini";
  ASSERT_TRUE(CopyFileW(WidePath(exe).c_str(), program.c_str(), FALSE));
  const std::string a = Pic("a.bmp"), b = Pic("b.bmp");
  testutil::WriteBytes(settings,
                       "[OPTIONS]\r\nInterval=45\r\nRunWithWin=1\r\nLastWallp=1\r\n"
                       "[FileList]\r\n0=" +
                           a + "\r\n1=" + b + "\r\n");
  Program p(program, L"");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);
  EXPECT_EQ(ListEntries(Control(w, "ListBox1")), (Strings{a, b}));
  // Entry 1 and interval 45 both differ from what a run without a file saves (-1 and 60), so
  // seeing them proves that this file was read.
  EXPECT_EQ(Current(Control(w, "ListBox1")), 1);
  EXPECT_EQ(WindowText(Control(w, "Edit1")), L"45");
  PostMessageW(w, WM_CLOSE, 0, 0);
  ASSERT_EQ(p.WaitExit(10000), 0);
  const std::string saved = testutil::ReadBytes(settings);
  EXPECT_NE(saved.find("Interval=45\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[FileList]\r\n0=" + a + "\r\n1=" + b + "\r\n"), std::string::npos);
  // RunWithWin=1 makes closing register the program. The quotes matter because the folder name
  // contains a space.
  EXPECT_EQ(RunValue(), L"\"" + program + L"\" /AUTORUN");
}

TEST_F(SettingsKeptE2E, ASettingsFileHeldByAnotherProgramIsWaitedForAndNeverWrittenOver) {
  const std::string a = Pic("a.bmp"), b = Pic("b.bmp"), c = Pic("c.bmp");
  const std::string old =
      "[OPTIONS]\r\nInterval=30\r\nRunWithWin=1\r\nLastWallp=2\r\n"
      "[FileList]\r\n0=" +
      a + "\r\n1=" + b + "\r\n2=" + c + "\r\n";
  testutil::WriteBytes(ini, old);
  auto hold = [&] {
    // A share mode of 0 makes other attempts to open the file fail until this handle is closed.
    return CreateFileA(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  };
  {
    // Let go once the program is starting (its window is made just before
    // the settings are read), as a sync client does: read as always.
    HANDLE held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Started before the program so that it is already watching when the window appears.
    std::thread release([held] {
      WaitFor([] { return FindWindowW(L"TForm1", nullptr) != nullptr; });
      CloseHandle(held);
    });
    Program p(exe, "");
    HWND w = WaitVisible(p);
    // Joined before the assertion: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable would terminate the whole test process.
    release.join();
    ASSERT_TRUE(w);
    EXPECT_EQ(ListEntries(Control(w, "ListBox1")), (Strings{a, b, c}));
    EXPECT_EQ(Current(Control(w, "ListBox1")), 2);
    PostMessageW(w, WM_CLOSE, 0, 0);
    ASSERT_EQ(p.WaitExit(10000), 0);
    ClearAutostart();
  }
  testutil::WriteBytes(ini, old);
  {
    // Held all through the start: the program says so and, closed, leaves the
    // file and the Run value as they were.
    HANDLE held = hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Program p(exe, "");
    HWND w = WaitVisible(p);
    ASSERT_TRUE(w);
    EXPECT_NE(WindowText(Control(w, "Label3"))
                  .find(L"\u043D\u0435 \u043F\u0440\u043E\u0447\u0438\u0442\u0430\u043D"),
              std::wstring::npos)
        << "the status line says the file was not read";
    // Released before closing, so the file could be written at exit. Unchanged bytes then show
    // that the program held back, not that a write failed.
    CloseHandle(held);
    PostMessageW(w, WM_CLOSE, 0, 0);
    ASSERT_EQ(p.WaitExit(10000), 0);
    EXPECT_EQ(testutil::ReadBytes(ini), old);
    EXPECT_EQ(RunValue(), L"<none>");
  }
}

TEST_F(SettingsKeptE2E, AnEntryOnADriveNotThereIsKeptAndSteppedOver) {
  std::string drive;
  // Takes the first letter from R to Y whose root cannot be queried; if R: exists and S: does not,
  // the drive is S:. With all of them in use, the assertion below stops the test.
  for (char letter = 'R'; letter <= 'Y' && drive.empty(); ++letter)
    if (GetFileAttributesA((std::string(1, letter) + ":\\").c_str()) == INVALID_FILE_ATTRIBUTES)
      drive = std::string(1, letter) + ":";
  ASSERT_FALSE(drive.empty());
  const std::string a = Pic("a.bmp"), b = Pic("b.bmp"), late = drive + "\\Обои\\late.bmp";
  const std::string section = "[FileList]\r\n0=" + a + "\r\n1=" + late + "\r\n2=" + b + "\r\n";
  testutil::WriteBytes(ini, "[OPTIONS]\r\nLastWallp=0\r\n" + section);
  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);
  EXPECT_EQ(ListEntries(Control(w, "ListBox1")), (Strings{a, late, b}));
  // One click has to move the caret from 0 straight to 2.
  ASSERT_TRUE(Next(w, 2)) << "the entry on the missing drive is stepped over";
  PostMessageW(w, WM_CLOSE, 0, 0);
  ASSERT_EQ(p.WaitExit(10000), 0);
  // The unreachable entry keeps its place and number in the saved list.
  EXPECT_NE(testutil::ReadBytes(ini).find(section), std::string::npos) << testutil::ReadBytes(ini);
}
