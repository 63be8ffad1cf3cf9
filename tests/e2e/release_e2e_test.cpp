// The installer as a user runs it, in a prefix of its own: installed, started,
// upgraded under a running copy, uninstalled. scripts/test-release.sh runs
// this suite with VELD_SETUP naming the installer; without it, it is skipped.
#include "e2e_fixture.h"

#include <tlhelp32.h>

#include "planted.h"
#include "platform/files.h"

namespace {

constexpr char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Veldmuro";

// A folder the system knows by name, as an environment variable gives it.
std::string EnvFolder(const char* name) {
  char buf[MAX_PATH] = "";
  GetEnvironmentVariableA(name, buf, MAX_PATH);
  return buf;
}

// Runs `command` and waits for it to end: its exit code, or -1.
long RunAndWait(const std::string& command, DWORD ms) {
  STARTUPINFOA si{sizeof si};
  PROCESS_INFORMATION pi{};
  std::vector<char> buf(command.begin(), command.end());
  buf.push_back('\0');
  if (!CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(pi.hProcess, ms) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<long>(code);
}

// Every process there is, as the system lists them.
std::vector<PROCESSENTRY32W> Processes() {
  std::vector<PROCESSENTRY32W> all;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W e{sizeof e};
  for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) all.push_back(e);
  CloseHandle(snap);
  return all;
}

bool IsProgram(const PROCESSENTRY32W& p) {
  return _wcsicmp(p.szExeFile, L"veldmuro.exe") == 0;
}

// How many processes run the program.
int Running() {
  const std::vector<PROCESSENTRY32W> all = Processes();
  return static_cast<int>(std::count_if(all.begin(), all.end(), IsProgram));
}

// The name of the process that started the running program, or "".
std::string ParentOfProgram() {
  const std::vector<PROCESSENTRY32W> all = Processes();
  for (const PROCESSENTRY32W& p : all)
    if (IsProgram(p))
      for (const PROCESSENTRY32W& parent : all)
        if (parent.th32ProcessID == p.th32ParentProcessID) {
          std::string name;
          for (const wchar_t* c = parent.szExeFile; *c; ++c)
            name += static_cast<char>(towlower(*c));
          return name;
        }
  return "";
}

// Ends every process of the program, as the task manager would.
void EndProgram() {
  for (const PROCESSENTRY32W& e : Processes()) {
    if (!IsProgram(e)) continue;
    if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, e.th32ProcessID)) {
      TerminateProcess(p, 1);
      WaitForSingleObject(p, 30000);
      CloseHandle(p);
    }
  }
}

BOOL CALLBACK FindRichEdit(HWND w, LPARAM found) {
  wchar_t cls[64] = L"";
  GetClassNameW(w, cls, 64);
  if (_wcsnicmp(cls, L"RichEdit", 8) != 0) return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

// The command of Explorer's menu item `item` ("Add", "Set") for a type
// (".jpg") or "Directory", or "<none>".
std::string MenuCommand(const std::string& type, const std::string& item) {
  const std::string base = type == "Directory"
                               ? "Software\\Classes\\Directory"
                               : "Software\\Classes\\SystemFileAssociations\\" + type;
  return testutil::RegValue(HKEY_CURRENT_USER, base + "\\shell\\Veldmuro." + item + "\\command",
                            "");
}

// How many of Explorer's menu items for a type are the program's.
int MenuKeys(const std::string& type) {
  HKEY shell = nullptr;
  const std::string key = "Software\\Classes\\SystemFileAssociations\\" + type + "\\shell";
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &shell) != ERROR_SUCCESS) return 0;
  int n = 0;
  char name[256];
  for (DWORD i = 0, size = sizeof name;
       RegEnumKeyExA(shell, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       ++i, size = sizeof name)
    n += std::string(name).find("Veldmuro") != std::string::npos;
  RegCloseKey(shell);
  return n;
}

// Whether a rich-text control shows anywhere inside `top`.
bool HasRichEdit(HWND top) {
  bool found = false;
  EnumChildWindows(top, FindRichEdit, reinterpret_cast<LPARAM>(&found));
  return found;
}

// A window's text, read wide.
std::wstring TextOf(HWND w) {
  wchar_t buf[1024] = L"";
  GetWindowTextW(w, buf, 1024);
  return buf;
}

std::string Narrow(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
  return s;
}

BOOL CALLBACK CollectVisible(HWND w, LPARAM out) {
  if (IsWindowVisible(w)) reinterpret_cast<std::vector<HWND>*>(out)->push_back(w);
  return TRUE;
}

// The font a control of the wizard draws with at `dpi`, made here (a font is
// the process's own, so the wizard's cannot be read): the dialogs' face at 8
// points; the pages' headings bold, the first and last pages' titles bold at
// 12.
HFONT WizardFont(HWND control, DWORD dpi) {
  constexpr int kHeading = 1037, kTitle = 1201;  // the pages' own control ids
  const int id = GetDlgCtrlID(control);
  LOGFONTW f{};
  f.lfHeight = -MulDiv(id == kTitle ? 12 : 8, static_cast<int>(dpi), 72);
  f.lfWeight = id == kTitle || id == kHeading ? FW_BOLD : FW_NORMAL;
  f.lfCharSet = DEFAULT_CHARSET;
  wcscpy(f.lfFaceName, L"MS Shell Dlg");
  return CreateFontIndirectW(&f);
}

// What of the wizard's captions does not show whole, one line each: a static
// or a button whose text needs more room than its control has, and a list that
// scrolls sideways.
std::vector<std::string> CutCaptions(HWND wizard, DWORD dpi) {
  std::vector<HWND> all;
  EnumChildWindows(wizard, CollectVisible, reinterpret_cast<LPARAM>(&all));
  std::vector<std::string> cut;
  for (HWND w : all) {
    wchar_t cls[64] = L"";
    GetClassNameW(w, cls, 64);
    const LONG style = GetWindowLongW(w, GWL_STYLE);
    const std::wstring text = TextOf(w);
    if (_wcsicmp(cls, L"SysTreeView32") == 0) {
      if (style & WS_HSCROLL) cut.push_back("a list scrolls sideways");
      continue;
    }
    const bool is_static = _wcsicmp(cls, L"Static") == 0, is_button = _wcsicmp(cls, L"Button") == 0;
    if (text.empty() || !(is_static || is_button)) continue;
    const LONG kind = style & (is_static ? SS_TYPEMASK : BS_TYPEMASK);
    if (is_static && kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT &&
        kind != SS_LEFTNOWORDWRAP)
      continue;  // a picture, a frame
    if (is_button && kind == BS_GROUPBOX) continue;
    RECT room;
    GetClientRect(w, &room);
    const bool box = is_button && kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON;
    if (box) room.right -= GetSystemMetrics(SM_CXMENUCHECK) + 4;  // the box and its gap
    if (is_button && !box) InflateRect(&room, -4, -2);            // the button's edge
    UINT how = DT_CALCRECT | DT_EXPANDTABS;
    if (is_static && kind != SS_LEFTNOWORDWRAP) how |= DT_WORDBREAK;
    if (is_static && (style & SS_NOPREFIX)) how |= DT_NOPREFIX;
    if (is_button && (style & BS_MULTILINE)) how |= DT_WORDBREAK;
    HDC dc = GetDC(w);
    HFONT font = WizardFont(w, dpi);
    HGDIOBJ old = SelectObject(dc, font);
    RECT need = {0, 0, room.right - room.left, 0};
    DrawTextW(dc, text.c_str(), -1, &need, how);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(w, dc);
    if (need.right - need.left > room.right - room.left ||
        need.bottom - need.top > room.bottom - room.top)
      cut.push_back("\"" + Narrow(text) + "\" (" + std::to_string(GetDlgCtrlID(w)) + ") needs " +
                    std::to_string(need.right - need.left) + " x " +
                    std::to_string(need.bottom - need.top) + ", has " +
                    std::to_string(room.right - room.left) + " x " +
                    std::to_string(room.bottom - room.top));
  }
  return cut;
}

// The page the wizard shows: its inner dialog.
HWND PageOf(HWND wizard) {
  HWND page = FindWindowExW(wizard, nullptr, L"#32770", nullptr);
  return page && IsWindowVisible(page) ? page : nullptr;
}

// The screen's DPI for the programs started after it is set.
void SetDpi(DWORD dpi) {
  HKEY k;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &k, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExA(k, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
  RegCloseKey(k);
}

class ReleaseE2E : public ::testing::Test {
 protected:
  std::string setup = testutil::EnvPath("VELD_SETUP");
  std::string product = testutil::EnvPath("VELD_PRODUCT");
  std::string folder = EnvFolder("LOCALAPPDATA") + "\\Programs\\Veldmuro";
  std::string exe = folder + "\\veldmuro.exe";
  std::string ini = folder + "\\veldmuro.ini";
  std::string shortcut =
      EnvFolder("APPDATA") + "\\Microsoft\\Windows\\Start Menu\\Programs\\Veldmuro.lnk";
  testutil::TempDir pictures;

  void SetUp() override {
    if (setup.empty()) GTEST_SKIP() << "VELD_SETUP names no installer";
    ASSERT_FALSE(product.empty());
  }
  std::string Uninstall(const char* name) const {
    return testutil::RegValue(HKEY_CURRENT_USER, kUninstallKey, name);
  }
  // The autostart value: the machine's Run key where the user may write it,
  // else the user's own.
  static std::string Autorun() {
    const std::string machine = testutil::RegValue(HKEY_LOCAL_MACHINE, kRunKey, "Veldmuro");
    return machine != "<none>" ? machine
                               : testutil::RegValue(HKEY_CURRENT_USER, kRunKey, "Veldmuro");
  }
  static HWND WaitVisible(const Program& p) {
    HWND h = nullptr;
    return WaitFor([&] { return (h = p.Window()) && IsWindowVisible(h); }, 300) ? h : nullptr;
  }
};

}  // namespace

TEST_F(ReleaseE2E, InstallStartUpgradeUnderARunningCopyAndUninstall) {
  // A silent install: files, shortcut and the entry in the installed programs.
  ASSERT_EQ(RunAndWait("\"" + setup + "\" /S", 300000), 0);
  EXPECT_EQ(testutil::ReadBytes(exe), testutil::ReadBytes(product)) << "the tested build";
  for (const char* f : {"uninstall.exe", "LICENSE.txt", "ЧИТАЙМЕНЯ.txt", "licenses\\giflib.txt",
                        "licenses\\libjpeg-turbo.txt", "licenses\\mingw-w64.txt",
                        "licenses\\zlib.txt", "licenses\\libpng.txt", "licenses\\libwebp.txt",
                        "licenses\\libheif.txt", "licenses\\libde265.txt", "licenses\\dav1d.txt"})
    EXPECT_TRUE(testutil::Exists(folder + "\\" + f)) << f;
  EXPECT_TRUE(testutil::Exists(shortcut));
  EXPECT_EQ(Uninstall("DisplayName"), "Veldmuro");
  EXPECT_EQ(Uninstall("Publisher"), "Quenorth");
  EXPECT_NE(Uninstall("DisplayVersion"), "<none>");
  EXPECT_EQ(Uninstall("InstallLocation"), folder);
  EXPECT_EQ(Uninstall("UninstallString"), "\"" + folder + "\\uninstall.exe\"");
  EXPECT_EQ(Uninstall("QuietUninstallString"), "\"" + folder + "\\uninstall.exe\" /S");
  EXPECT_EQ(Uninstall("DisplayIcon"), exe + ",0");
  EXPECT_FALSE(testutil::Exists(ini));
  // Explorer's menu, for this user.
  EXPECT_EQ(MenuCommand(".jpg", "Add"), "\"" + exe + "\" /add \"%1\"");
  EXPECT_EQ(MenuCommand(".jpg", "Set"), "\"" + exe + "\" /set \"%1\"");
  EXPECT_EQ(MenuCommand("Directory", "Add"), "\"" + exe + "\" /add \"%1\"");

  // The installed program lists a picture and applies it; started with the
  // system, so it leaves an autostart value behind.
  const std::string red = pictures / "red.bmp";
  testutil::WriteSolidBmp(red, 64, 64, 255, 0, 0);
  testutil::WriteBytes(ini, "[OPTIONS]\r\nRunWithWin=1\r\n[FileList]\r\n0=" + red + "\r\n");
  {
    Program p(exe, "");
    HWND w = WaitVisible(p);
    ASSERT_TRUE(w);
    EXPECT_EQ(ListEntries(Control(w, "ListBox1")), std::vector<std::string>{red});
    Click(Control(w, "SpeedButton8"));  // out of the way, to the tray
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(w); }));
    Click(Control(w, "SpeedButton5"));  // the current wallpaper, applied
    EXPECT_TRUE(WaitFor([&] { return testutil::ScreenCentre() == RGB(255, 0, 0); }, 300))
        << std::hex << testutil::ScreenCentre();
    PostMessageW(w, WM_CLOSE, 0, 0);
    ASSERT_EQ(p.WaitExit(60000), 0);
  }
  EXPECT_EQ(Autorun(), "\"" + exe + "\" /AUTORUN");

  // An upgrade under a running copy with a list of 1,000 entries: the copy
  // saves and goes, the program is replaced, the settings file is kept.
  std::string list = "[OPTIONS]\r\nRunWithWin=1\r\n[FileList]\r\n";
  for (int i = 0; i < 1000; ++i) {
    const std::string pic = pictures / ("p" + std::to_string(i) + ".bmp");
    testutil::WriteBytes(pic, "BM");
    list += std::to_string(i) + "=" + pic + "\r\n";
  }
  testutil::WriteBytes(ini, list);
  {
    Program once(exe, "/AUTORUN");  // the program's own form of the file first
    ASSERT_TRUE(WaitFor([&] { return once.Window() != nullptr; }, 300));
    PostMessageW(once.Window(), WM_CLOSE, 0, 0);
    ASSERT_EQ(once.WaitExit(60000), 0);
  }
  const std::string saved = testutil::ReadBytes(ini);
  ASSERT_NE(saved.find("999=" + pictures / "p999.bmp"), std::string::npos);
  // The installed program marked, so its replacement shows.
  testutil::WriteBytes(exe, testutil::ReadBytes(product) + "old");
  Program running(exe, "/AUTORUN");
  ASSERT_TRUE(WaitFor([&] { return running.Window() != nullptr; }, 300));
  ASSERT_EQ(Running(), 1);
  ASSERT_EQ(RunAndWait("\"" + setup + "\" /S", 300000), 0);
  EXPECT_EQ(running.WaitExit(30000), 0) << "the running copy closed";
  EXPECT_EQ(testutil::ReadBytes(exe), testutil::ReadBytes(product));
  EXPECT_EQ(testutil::ReadBytes(ini), saved);
  // The copy that ran runs again; never two.
  for (int i = 0; i < 30; ++i) {
    EXPECT_LE(Running(), 1);
    Sleep(100);
  }
  // Started by the desktop's shell, so as the user who runs the desktop, never
  // with the rights of an installer started "as administrator".
  ASSERT_TRUE(WaitFor([&] { return Running() == 1; }, 300));
  EXPECT_EQ(ParentOfProgram(), "explorer.exe");
  // Wine's shell starts it on the system's own desktop, not on the virtual
  // one this suite runs in, so nothing here reaches its window: it is ended,
  // and a copy started here stands in for it.
  EndProgram();
  Program again(exe, "/AUTORUN");
  ASSERT_TRUE(WaitFor([&] { return again.Window() != nullptr; }, 300));
  // The menu's commands, after the upgrade as before it, once; one run the
  // way Explorer runs it adds its file to the copy that runs.
  EXPECT_EQ(MenuCommand(".bmp", "Add"), "\"" + exe + "\" /add \"%1\"");
  EXPECT_EQ(MenuKeys(".bmp"), 2);
  const std::string added = pictures / "added.bmp";
  testutil::WriteSolidBmp(added, 8, 8, 0, 0, 255);
  std::string explorer_runs = MenuCommand(".bmp", "Add");
  explorer_runs.replace(explorer_runs.find("%1"), 2, added);
  EXPECT_EQ(RunAndWait(explorer_runs, 180000), 0);
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::vector<std::string> listed = ListEntries(Control(again.Window(), "ListBox1"));
        return std::find(listed.begin(), listed.end(), added) != listed.end();
      },
      300));

  // A silent uninstall ends that copy too, and leaves only the settings file.
  ASSERT_EQ(RunAndWait("\"" + folder + "\\uninstall.exe\" /S", 300000), 0);
  EXPECT_TRUE(WaitFor([&] { return !testutil::Exists(exe) && Running() == 0; }, 600));
  // The uninstaller returns at once and works on from a copy of itself; its
  // own file is the last thing it removes.
  ASSERT_TRUE(WaitFor([&] { return !testutil::Exists(folder + "\\uninstall.exe"); }, 600));
  EXPECT_FALSE(testutil::Exists(shortcut));
  EXPECT_EQ(Uninstall("DisplayName"), "<none>");
  EXPECT_EQ(Autorun(), "<none>");
  EXPECT_EQ(MenuCommand(".jpg", "Add"), "<none>");
  EXPECT_EQ(MenuCommand("Directory", "Add"), "<none>");
  EXPECT_EQ(MenuKeys(".bmp"), 0);
  EXPECT_FALSE(testutil::Exists(folder + "\\licenses"));
  EXPECT_TRUE(testutil::Exists(ini));
  // Saved by the copy the uninstaller closed: the list, and the file added
  // through the menu after it.
  const std::string kept = testutil::ReadBytes(ini);
  EXPECT_EQ(kept.substr(0, kept.find("1000=")), saved.substr(0, saved.find("1000=")));
  EXPECT_NE(kept.find("1000=" + added), std::string::npos);
}

TEST_F(ReleaseE2E, AnUninstallRemovesOnlyWhatWasInstalled) {
  // Installed into a folder of the user's that holds a `licenses` folder of
  // their own: the uninstaller takes the licences it put there, nothing else.
  testutil::TempDir mine;
  const std::string target = mine / "Tools";
  ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((target + "\\licenses").c_str(), nullptr));
  const std::string own = target + "\\licenses\\my-notes.txt", other = target + "\\notes.txt";
  testutil::WriteBytes(own, "mine");
  testutil::WriteBytes(other, "mine too");
  ASSERT_EQ(RunAndWait("\"" + setup + "\" /S /NOMENU /D=" + target, 300000), 0);
  ASSERT_TRUE(testutil::Exists(target + "\\veldmuro.exe"));
  ASSERT_TRUE(testutil::Exists(target + "\\licenses\\zlib.txt"));
  EXPECT_EQ(MenuCommand(".jpg", "Add"), "<none>") << "left out";
  EXPECT_EQ(MenuCommand("Directory", "Add"), "<none>");
  ASSERT_EQ(RunAndWait("\"" + target + "\\uninstall.exe\" /S", 300000), 0);
  ASSERT_TRUE(WaitFor([&] { return !testutil::Exists(target + "\\uninstall.exe"); }, 600));
  EXPECT_FALSE(testutil::Exists(target + "\\veldmuro.exe"));
  EXPECT_FALSE(testutil::Exists(target + "\\licenses\\zlib.txt"));
  EXPECT_EQ(testutil::ReadBytes(own), "mine");
  EXPECT_EQ(testutil::ReadBytes(other), "mine too");
}

TEST_F(ReleaseE2E, AnInstallLeavesACopyRunningFromElsewhereAlone) {
  // A portable copy, unpacked elsewhere and running with a settings file of its
  // own that has it start with Windows.
  testutil::TempDir portable;
  const std::string copy = portable / "veldmuro.exe", own = portable / "veldmuro.ini";
  ASSERT_TRUE(CopyFileA(product.c_str(), copy.c_str(), FALSE));
  const std::string red = pictures / "red.bmp";
  testutil::WriteSolidBmp(red, 16, 16, 255, 0, 0);
  testutil::WriteBytes(own, "[OPTIONS]\r\nRunWithWin=1\r\n[FileList]\r\n0=" + red + "\r\n");
  Program running(copy, "/AUTORUN");
  ASSERT_TRUE(WaitFor([&] { return running.Window() != nullptr; }, 300));

  ASSERT_EQ(RunAndWait("\"" + setup + "\" /S", 300000), 0);
  ASSERT_TRUE(testutil::Exists(exe));
  EXPECT_TRUE(IsWindow(running.Window())) << "the portable copy runs on";
  EXPECT_EQ(Running(), 1) << "and no installed one beside it";

  // Closed by its user, it saves its own list and sets its own autostart,
  // which no other copy's close takes away.
  PostMessageW(running.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(running.WaitExit(60000), 0);
  EXPECT_NE(testutil::ReadBytes(own).find("0=" + red), std::string::npos);
  EXPECT_EQ(Autorun(), "\"" + copy + "\" /AUTORUN");
  // The uninstaller too leaves what the portable copy set.
  ASSERT_EQ(RunAndWait("\"" + folder + "\\uninstall.exe\" /S", 300000), 0);
  ASSERT_TRUE(WaitFor([&] { return !testutil::Exists(folder + "\\uninstall.exe"); }, 600));
  EXPECT_EQ(Autorun(), "\"" + copy + "\" /AUTORUN");
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    HKEY k;
    if (RegOpenKeyExA(root, kRunKey, 0, KEY_SET_VALUE, &k) == ERROR_SUCCESS) {
      RegDeleteValueA(k, "Veldmuro");
      RegCloseKey(k);
    }
  }
}

TEST_F(ReleaseE2E, LibrariesPlantedBesideTheInstallerAndTheUninstallerNeverRun) {
  // The installer as downloaded, into a folder where someone put libraries
  // under the names it might take from there.
  testutil::TempDir downloads, mine;
  const std::string copy = downloads / "Veldmuro-setup.exe", target = mine / "Veldmuro";
  ASSERT_TRUE(CopyFileA(setup.c_str(), copy.c_str(), FALSE));
  std::vector<std::string> marks = planted::Beside(downloads.path(), copy);
  {
    // Its pages: the welcome, then the licence (a rich-text control), then
    // cancelled.
    Program shown(copy, "");
    HWND page = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (page = shown.Window(L"#32770")) != nullptr; }, 300));
    PostMessageW(GetDlgItem(page, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return HasRichEdit(page); }, 300));
    PostMessageW(GetDlgItem(page, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_NE(shown.WaitExit(60000), -1) << "cancelled, it ends";
  }
  ASSERT_EQ(RunAndWait("\"" + copy + "\" /S /D=" + target, 300000), 0);
  ASSERT_TRUE(testutil::Exists(target + "\\veldmuro.exe"));
  // The uninstaller, in the folder it was installed to.
  const std::string uninstaller = target + "\\uninstall.exe";
  const std::vector<std::string> more = planted::Beside(target, uninstaller);
  marks.insert(marks.end(), more.begin(), more.end());
  ASSERT_EQ(RunAndWait("\"" + uninstaller + "\" /S", 300000), 0);
  EXPECT_TRUE(WaitFor([&] { return !testutil::Exists(uninstaller); }, 600));
  planted::Forget(copy);
  planted::Forget(uninstaller);
  EXPECT_EQ(planted::Ran(marks), std::vector<std::string>{});
}

TEST_F(ReleaseE2E, EveryPageOfTheInstallerAndTheUninstallerIsWholeAt96And144Dpi) {
  // Each page in turn, as a user clicks through it: every caption whole, and a
  // screenshot of it. The program's instance marker held meanwhile keeps the
  // pages that install and remove on the screen (they wait for the running
  // copy to go) until they are seen.
  struct PlainDpiAfter {
    ~PlainDpiAfter() { SetDpi(96); }
  } after;
  for (const DWORD dpi : {96u, 144u}) {
    SCOPED_TRACE(dpi);
    SetDpi(dpi);
    std::vector<std::string> pages;
    auto look = [&](HWND wizard, const std::string& who) {
      RedrawWindow(wizard, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      RECT shown;
      GetWindowRect(wizard, &shown);
      testutil::Settled([&] { return testutil::ScreenPixels(shown); });  // drawn to the end
      const std::string name =
          who + "-" + std::to_string(pages.size() + 1) + "-" + std::to_string(dpi) + "dpi";
      for (const std::string& c : CutCaptions(wizard, dpi)) ADD_FAILURE() << name << ": " << c;
      testutil::SaveScreenshot(testutil::ArtifactPath("installer-" + name + ".bmp"), shown);
      pages.push_back(name);
    };
    // Walks a wizard page by page, each looked at and then left with its
    // default button, until the page that does the work: that one waits for
    // the marker, which is let go once it is seen, and goes on to the end.
    auto walk = [&](const std::string& who, auto find) {
      HANDLE running = CreateMutexA(nullptr, FALSE, "VM_ONLY_ONE_COPY");
      HWND wizard = nullptr, seen = nullptr, page = nullptr;
      while (WaitFor([&] { return (wizard = find()) && (page = PageOf(wizard)) && page != seen; },
                     300)) {
        seen = page;
        look(wizard, who);
        if (FindWindowExW(page, nullptr, L"msctls_progress32", nullptr)) break;
        PostMessageW(GetDlgItem(wizard, IDOK), BM_CLICK, 0, 0);
      }
      CloseHandle(running);
      return wizard;
    };
    auto close = [](HWND wizard) { PostMessageW(GetDlgItem(wizard, IDOK), BM_CLICK, 0, 0); };

    {
      Program setup_run(setup, "");
      HWND wizard = walk("setup", [&] { return setup_run.Window(L"#32770"); });
      // On to the last page by itself; there nothing is started, and it ends.
      HWND last = nullptr;
      ASSERT_TRUE(WaitFor([&] {
        return (last = PageOf(wizard)) &&
               TextOf(GetDlgItem(wizard, IDOK)).find(L"Готово") != std::wstring::npos;
      }));
      look(wizard, "setup");
      for (HWND b = nullptr; (b = FindWindowExW(last, b, L"Button", nullptr));)
        SendMessageW(b, BM_SETCHECK, BST_UNCHECKED, 0);
      close(wizard);
      EXPECT_EQ(setup_run.WaitExit(60000), 0);
    }
    EXPECT_EQ(pages.size(), 5u) << "welcome, licence, components, installing, finished";
    // It starts again the copy it saw running: ended, or the uninstaller would
    // close it first.
    WaitFor([&] { return Running() > 0; }, 100);
    EndProgram();

    {
      // The uninstaller runs on from a copy of itself: its wizard is the one
      // that shows.
      Program uninstall_run(folder + "\\uninstall.exe", "");
      HWND wizard = walk("uninstall", [] { return FindWindowW(L"#32770", nullptr); });
      // Done, it waits to be closed.
      ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(wizard, IDOK)); }));
      look(wizard, "uninstall");
      close(wizard);
    }
    EXPECT_EQ(pages.size(), 9u) << "and confirm, components, removing, removed";
    // Its last file gone, and its window, before the next round looks for one.
    EXPECT_TRUE(WaitFor(
        [&] {
          return !testutil::Exists(folder + "\\uninstall.exe") && !FindWindowW(L"#32770", nullptr);
        },
        600));
  }
}
