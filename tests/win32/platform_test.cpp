#include <gtest/gtest.h>
#include <shlobj.h>

#include <sddl.h>  // after windows.h, which shlobj.h brings

#include <cstring>
#include <thread>

#include "system/startup_utils.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "process_util.h"
#include "test_util.h"

using testutil::RegValue;
using testutil::TestKey;

TEST(Registry, ReadsWritesAndDeletesStrings) {
  TestKey key("reg");
  TRegistry reg(HKEY_CURRENT_USER);
  // Reading is lenient where writing is strict: with no key open, or with the value missing, a
  // read gives an empty string, while the write at the end throws.
  EXPECT_EQ(reg.ReadString("x"), "");  // no key open
  // The second argument says whether a missing key may be created, so the same kind of path fails
  // here and succeeds on the next line.
  EXPECT_FALSE(reg.OpenKey(key.path() + "\\absent", false));
  ASSERT_TRUE(reg.OpenKey(key.path() + "\\sub", true));
  EXPECT_EQ(reg.ReadString("missing"), "");
  reg.WriteString("Name", "C:\\Фото\\ёлка.jpg");
  EXPECT_EQ(reg.ReadString("Name"), "C:\\Фото\\ёлка.jpg");
  EXPECT_TRUE(reg.DeleteValue("Name"));
  // The result tells whether there was a value to delete, so the second call reports false.
  EXPECT_FALSE(reg.DeleteValue("Name"));
  reg.CloseKey();
  try {
    reg.WriteString("Veldmuro", "x");
    FAIL() << "a write without an open key must be refused";
  } catch (const RegistryError& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'Veldmuro'");
  }
}

TEST(Mutex, FirstCallCreatesSecondFindsIt) {
  std::string name = testutil::UniqueName("VM_TEST");
  // The first call has to keep its mutex handle open after it returns. Windows drops a named mutex
  // with its last handle, and then the second call would find nothing.
  EXPECT_FALSE(IsAlreadyRunning(name));
  EXPECT_TRUE(IsAlreadyRunning(name));
  // OpenMutexA opens but does not create, so a handle here shows that the mutex exists under
  // exactly this name.
  HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
  EXPECT_NE(h, nullptr);
  if (h) CloseHandle(h);
}

TEST(LocalAppData, ComesFromShellFolders) {
  std::string dir = GetLocalAppDataDir();
  EXPECT_EQ(dir, RegValue(HKEY_CURRENT_USER, kShellFoldersKey, "Local AppData"));
  // Without this, the comparison above would also pass if both sides were empty.
  EXPECT_FALSE(dir.empty());
}

TEST(AutoRun, WritesMachineKeyAndDeletesFromBoth) {
  TestKey machine("machine"), user("user");
  // Scratch keys take the place of the two registry roots, which keeps the real Run keys out of
  // the test.
  RunKeyRoots roots{machine.get(), user.get()};
  const std::wstring data = L"\"C:\\Program Files\\Veldmuro\\veldmuro.exe\" /AUTORUN";
  SetAutoRun("Veldmuro", data, true, roots);
  EXPECT_EQ(RegValue(machine.get(), kRunKey, "Veldmuro"), FromWide(data));
  // The machine key took the value, so the user's key is left alone: it is a fallback, not a
  // second copy.
  EXPECT_EQ(RegValue(user.get(), kRunKey, "Veldmuro"), "<none>");
  // Stored with its terminating zero.
  DWORD size = 0;
  // Without a buffer the call reports just the size in bytes. The text is plain ASCII, so each
  // wide character counts as one byte.
  RegGetValueA(machine.get(), kRunKey, "Veldmuro", RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr, nullptr,
               &size);
  EXPECT_EQ(size, data.size() + 1);

  SetAutoRun("Veldmuro", data, false, roots);
  EXPECT_EQ(RegValue(machine.get(), kRunKey, "Veldmuro"), "<none>");
  SetAutoRun("Veldmuro", data, false, roots);  // deleting a missing value is silent
}

TEST(AutoRun, RefusedMachineKeyFallsBackToTheUsersKey) {
  TestKey user("user");
  // A root that refuses everything, like HKEY_LOCAL_MACHINE for a limited user.
  RunKeyRoots roots{reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0xDEAD0)), user.get()};
  SetAutoRun("Veldmuro", L"\"c:\\v.exe\" /AUTORUN", true, roots);
  EXPECT_EQ(RegValue(user.get(), kRunKey, "Veldmuro"), "\"c:\\v.exe\" /AUTORUN");
  // Switching off meets the same refusing root, yet still clears the user's value and does not
  // throw.
  SetAutoRun("Veldmuro", L"x", false, roots);
  EXPECT_EQ(RegValue(user.get(), kRunKey, "Veldmuro"), "<none>");

  // Both refused: the registry error reaches the caller.
  RunKeyRoots none{roots.machine, reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0xDEAD4))};
  // With no root left to fall back on, the failure must not be swallowed.
  EXPECT_THROW(SetAutoRun("Veldmuro", L"x", true, none), RegistryError);
}

TEST(AutoRun, AValueThatCannotBeDeletedIsReported) {
  // A value written for all users by an elevated run, in a Run key this user
  // may read but not change.
  TestKey machine("machine"), user("user");
  RunKeyRoots roots{machine.get(), user.get()};
  SetAutoRun("Veldmuro", L"\"c:\\v.exe\" /AUTORUN", true, roots);
  HKEY run = nullptr;
  // Opened before the key is locked down. Access is checked when a handle is opened, so this one
  // can still put the permissions back once the key refuses changes.
  ASSERT_EQ(RegOpenKeyExA(machine.get(), kRunKey, 0, WRITE_DAC | KEY_READ, &run), ERROR_SUCCESS);
  PSECURITY_DESCRIPTOR read_only = nullptr, open = nullptr;
  // Everyone may read and nobody may write. The P keeps inherited entries out, as one of them
  // could still grant the right to delete.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
      "D:P(A;;KR;;;WD)", SDDL_REVISION_1, &read_only, nullptr));
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
      "D:P(A;;KA;;;WD)", SDDL_REVISION_1, &open, nullptr));
  ASSERT_EQ(RegSetKeySecurity(run, DACL_SECURITY_INFORMATION, read_only), ERROR_SUCCESS);
  try {
    SetAutoRun("Veldmuro", L"x", false, roots);
    // ADD_FAILURE lets the test go on where FAIL would return, so the permissions below are
    // restored and the handles released either way.
    ADD_FAILURE() << "the value stays, and nobody hears of it";
  } catch (const RegistryError& e) {
    // The message has to name the hive the value is stuck in, even though the root here is a
    // scratch key.
    EXPECT_NE(std::string(e.what()).find("HKEY_LOCAL_MACHINE"), std::string::npos) << e.what();
  }
  EXPECT_EQ(RegValue(machine.get(), kRunKey, "Veldmuro"), "\"c:\\v.exe\" /AUTORUN");
  // Full access again, without which the last deletion could not succeed.
  RegSetKeySecurity(run, DACL_SECURITY_INFORMATION, open);
  RegCloseKey(run);
  LocalFree(read_only);
  LocalFree(open);
  // Where it can go, it goes without a word.
  SetAutoRun("Veldmuro", L"x", false, roots);
  EXPECT_EQ(RegValue(machine.get(), kRunKey, "Veldmuro"), "<none>");
}

TEST(Files, ExistenceAndSharedReading) {
  testutil::TempDir dir;
  std::string f = dir / "a.txt";
  EXPECT_FALSE(files::FileExists(""));
  EXPECT_FALSE(files::FileExists(dir.path()));
  EXPECT_FALSE(files::FileExists(f));
  testutil::WriteBytes(f, "abc");
  EXPECT_TRUE(files::FileExists(f));
  EXPECT_EQ(files::ReadAll(f), "abc");
  // This handle lets others read, so a refusal below can come only from ReadAll not sharing the
  // file with a writer.
  HANDLE w =
      CreateFileA(f.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  try {
    files::ReadAll(f);
    ADD_FAILURE() << "a file held open for writing must not open";
  } catch (const FileOpenError& e) {
    // A search backwards from position 0 can match only at the start, so this checks the prefix.
    // The system's reason after it is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open file \"" + f + "\". ", 0), 0u) << e.what();
  }
  CloseHandle(w);
}

TEST(LongPaths, EveryFileOperationTakesThePathAsGiven) {
  testutil::TempDir dir;
  // One length just past MAX_PATH, which is 260, and one far beyond it.
  for (size_t length : {size_t{300}, size_t{1000}}) {
    SCOPED_TRACE(length);
    const std::string path = testutil::LongPath(dir.path(), length, "ёлка.jpg");
    ASSERT_EQ(path.size(), length);
    files::ReplaceWith(path, "first");
    files::ReplaceWith(path, "second");  // over an existing file, which goes whole
    EXPECT_TRUE(files::FileExists(path));
    EXPECT_EQ(files::ReadAll(path), "second");
    // A folder does not count as a file, at this length either.
    EXPECT_FALSE(files::FileExists(path.substr(0, path.rfind('\\'))));  // its folder
    EXPECT_EQ(files::ReadOnlyFile(path).Size(), 6u);
    // The code page holds it, so it is its own name; the system's short form is
    // the same file, and short enough for anything that takes no long path.
    EXPECT_EQ(files::AnsiPath(WidePath(path)), path);
    const std::string short_path = files::MaxPathForm(path);
    EXPECT_LT(short_path.size(), size_t{MAX_PATH}) << short_path;
    // Reading the content through the short form shows that it leads to the same file.
    EXPECT_EQ(testutil::ReadBytes(short_path), "second");
  }
  EXPECT_EQ(files::MaxPathForm(dir / "short.bmp"), dir / "short.bmp") << "below MAX_PATH, itself";
  // Folders of 8.3 names have no shorter form: none that fits is given.
  std::string deep = dir.path();
  // Each round adds nine characters, a backslash and a name of eight. Such a name is already as
  // short as an 8.3 name gets, so the system has nothing to abbreviate.
  while (deep.size() < 400) {
    deep += "\\abcdefgh";
    CreateDirectoryW(files::SystemForm(deep).c_str(), nullptr);
  }
  files::ReplaceWith(deep + "\\a.bmp", "x");
  EXPECT_TRUE(files::FileExists(deep + "\\a.bmp"));
  // An empty string means that no form fits, so callers have to check for it before they use the
  // result.
  EXPECT_EQ(files::MaxPathForm(deep + "\\a.bmp"), "");
}

TEST(LongPaths, ListFilesNamedOutsideTheCodePageAreWrittenAndRead) {
  testutil::TempDir dir;
  // The Chinese letters are written as escapes and the path stays wide throughout, since a narrow
  // string in the code page could not hold them.
  const std::wstring name = WidePath(dir.path()) + L"\\\u5217\u8868_\u58C1\u7EB8.txt";
  files::ReplaceWith(name, "C:\\a.bmp\r\n");
  EXPECT_EQ(files::ReadAll(name), "C:\\a.bmp\r\n");
  try {
    files::ReadAll(WidePath(dir.path()) + L"\\\u5217.txt");
    FAIL() << "a missing file must be refused";
  } catch (const FileOpenError& e) {
    // The reason is kept as a field of its own and is also part of the full message.
    EXPECT_FALSE(e.reason.empty());
    EXPECT_NE(std::string(e.what()).find(e.reason), std::string::npos);
  }
}

TEST(Drops, ThePathsAreReadFromTheBlockInOrderAndNeverPastIt) {
  // A block as the shell makes it, UTF-16 or 8-bit, then one cut short of its
  // closing zeros.
  auto block = [](const std::string& names, bool wide) {
    const std::wstring w = WidePath(names);
    const size_t bytes = wide ? w.size() * sizeof(wchar_t) : names.size();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + bytes);
    auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
    // The names start at this offset from the beginning of the block, directly after the header.
    df->pFiles = sizeof(DROPFILES);
    df->fWide = wide;
    std::memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES),
                wide ? static_cast<const void*>(w.data()) : names.data(), bytes);
    GlobalUnlock(mem);
    return mem;
  };
  const std::vector<std::wstring> want = {L"C:\\\u0424\u043E\u0442\u043E\\a.jpg", L"D:\\b.gif"};
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide);
    // The explicit length keeps the zeros inside the string. With one byte per Cyrillic letter the
    // names take 13 + 1 + 8 = 22 bytes, and the closing zeros follow.
    HGLOBAL whole = block(std::string("C:\\Фото\\a.jpg\0D:\\b.gif\0\0", 25), wide);
    EXPECT_EQ(files::DroppedPaths(whole), want);
    GlobalFree(whole);
    // The same names cut at 22 bytes, right after the last letter: the reader has to stop at the
    // end of the block, not at a zero.
    HGLOBAL cut = block(std::string("C:\\Фото\\a.jpg\0D:\\b.gif", 22), wide);
    EXPECT_EQ(files::DroppedPaths(cut), want);
    GlobalFree(cut);
  }
}

namespace {
// The file dialog this process shows, once it is up.
BOOL CALLBACK MatchOwnDialog(HWND h, LPARAM lp) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  wchar_t cls[16] = L"";
  GetClassNameW(h, cls, 16);
  // The class is the one Windows gives its dialogs. TRUE keeps the enumeration going; the match is
  // stored through the parameter, and FALSE ends the search.
  if (pid != GetCurrentProcessId() || wcscmp(cls, L"#32770") || !IsWindowVisible(h)) return TRUE;
  *reinterpret_cast<HWND*>(lp) = h;
  return FALSE;
}
// Gives null as long as no such window is visible, so it can be polled until the dialog is up.
HWND OwnDialog() {
  HWND found = nullptr;
  EnumWindows(MatchOwnDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}
}  // namespace

TEST(FileDialogs, ManyChosenNamesComeThroughWholeFromTheRealDialog) {
  testutil::TempDir dir;
  std::wstring typed;
  std::vector<std::string> names;
  for (char tag : {'a', 'b', 'c'}) {
    // Each name has 155 characters, so the three together outgrow a buffer of MAX_PATH.
    names.push_back(dir / (std::string(1, tag) + std::string(150, 'n') + ".jpg"));
    testutil::WriteBytes(names.back(), "x");
    // Names relative to the folder, quoted and separated by spaces, as the dialog takes several at
    // once. The extra one skips the backslash.
    typed += L"\"" + WidePath(names.back().substr(dir.path().size() + 1)) + L"\" ";
  }
  FileDialog d(FileDialog::Kind::kOpen);
  d.Options = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
  std::thread user([&] {
    HWND dialog = nullptr;
    if (!testutil::WaitFor([&] { return (dialog = OwnDialog()) != nullptr; })) return;
    HWND name = GetDlgItem(dialog, 0x47C);
    // If the control wraps an edit box, the text has to go to that inner box.
    if (HWND edit = FindWindowExW(name, nullptr, L"Edit", nullptr)) name = edit;
    // Sending waits until the text is in place, so the click finds it there. The click itself is
    // posted, so this thread does not wait while the dialog closes.
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  });
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  // The typed names carry no folder, so the dialog has to look in the current one.
  SetCurrentDirectoryW(WidePath(dir.path()).c_str());
  const bool chosen = d.Execute(nullptr);
  // Joined before the first ASSERT, which may return early: destroying a thread that is still
  // joinable ends the process. The current directory is restored ahead of it for the same reason.
  user.join();
  SetCurrentDirectoryW(cwd);
  ASSERT_TRUE(chosen);
  EXPECT_FALSE(d.TooMany);
  EXPECT_EQ(d.Files, names);
}
