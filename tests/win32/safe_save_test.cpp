// Replacing a file on save: only the named file changes, and only whole.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/errors.h"
#include "platform/files.h"
#include "test_util.h"

namespace {

// Every name in the folder with its bytes ("<dir>" for a folder).
std::map<std::string, std::string> Listing(const std::string& dir) {
  std::map<std::string, std::string> out;
  WIN32_FIND_DATAA f;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &f);
  // A folder that can't be opened gives an empty map, the same as a folder with nothing in it.
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    std::string name = f.cFileName;
    if (name == "." || name == "..") continue;
    // Subfolders are marked but not entered, so a change inside one would go unnoticed. The map
    // orders names itself, so two listings compare equal whatever order the system returns them
    // in.
    out[name] = (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    ? "<dir>"
                    : testutil::ReadBytes(dir + "\\" + name);
  } while (FindNextFileA(h, &f));
  FindClose(h);
  return out;
}

// The `\\?\` prefix lifts the MAX_PATH limit but also turns off path normalisation, so `path` must
// be absolute and use backslashes only.
std::wstring Long(const std::string& path) {
  return L"\\\\?\\" + WidePath(path);
}

std::string ReadLong(const std::string& path) {
  HANDLE h = CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<none>";
  // One read of at most 65,536 bytes: enough for the few bytes saved here, but a longer file would
  // come back cut. `got` then trims the buffer to what was read.
  std::string data(1 << 16, '\0');
  DWORD got = 0;
  ReadFile(h, data.data(), static_cast<DWORD>(data.size()), &got, nullptr);
  CloseHandle(h);
  data.resize(got);
  return data;
}

}  // namespace

TEST(SafeSave, OnlyTheNamedFileChanges) {
  testutil::TempDir dir;
  const std::string target = dir / "keep.txt";
  testutil::WriteBytes(target, "old");
  // Names a plain "<name>.new" scheme would have destroyed or been blocked by,
  // and a name that only looks like one of the save's own temporary files.
  testutil::WriteBytes(dir / "keep.txt.new", "precious");
  CreateDirectoryA((dir / "keep.txt.tmp").c_str(), nullptr);
  // Eight characters between "~" and ".tmp", as in a real temporary name, but not all hex digits;
  // the next name has the digits but a further suffix.
  testutil::WriteBytes(dir / "keep.txt~notahex1.tmp", "mine too");
  testutil::WriteBytes(dir / "keep.txt~0123abcd.tmp.bak", "and this");
  // Taken from the disk before the save, so a name that is lost, added or altered breaks the
  // comparison, not just a wrong text in the target.
  auto expected = Listing(dir.path());
  expected["keep.txt"] = "new";

  files::ReplaceWith(target, "new");
  EXPECT_EQ(Listing(dir.path()), expected);
}

// The target itself doesn't exist beforehand, so this also covers a save that creates its file. A
// leftover counts only if it carries the target's own name; the one of other.txt must survive.
TEST(SafeSave, LeftoversOfAnInterruptedSaveGoWithTheNextOne) {
  testutil::TempDir dir;
  const std::string target = dir / "keep.txt";
  testutil::WriteBytes(dir / "keep.txt~0123abcd.tmp", "half a save");
  testutil::WriteBytes(dir / "other.txt~0123abcd.tmp", "another file's");
  files::ReplaceWith(target, "new");
  EXPECT_EQ(Listing(dir.path()),
            (std::map<std::string, std::string>{{"keep.txt", "new"},
                                                {"other.txt~0123abcd.tmp", "another file's"}}));
}

TEST(SafeSave, AReplacedFileKeepsItsAttributes) {
  testutil::TempDir dir;
  const std::string target = dir / "hidden.ini";
  testutil::WriteBytes(target, "old");
  // A new file moved over the old one would bring its own attributes, so the hidden bit shows that
  // the old ones were carried across.
  ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  files::ReplaceWith(target, "new");
  EXPECT_EQ(testutil::ReadBytes(target), "new");
  EXPECT_TRUE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(SafeSave, AFileOfSeveralNamesIsWrittenThroughEveryName) {
  // As a package manager keeps a settings file for the next version: the
  // file in the program's folder is a second name of the kept one.
  testutil::TempDir dir;
  ASSERT_TRUE(CreateDirectoryA((dir / "kept").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((dir / "app").c_str(), nullptr));
  const std::string kept = dir / "kept\\veldmuro.ini", target = dir / "app\\veldmuro.ini";
  testutil::WriteBytes(kept, "[OPTIONS]\r\na longer text than the one saved after it\r\n");
  // Both names now lead to one file. Renaming a new file over `target` would split them and leave
  // `kept` with the old text, which is why the loop reads the result through `kept`.
  ASSERT_TRUE(CreateHardLinkA(target.c_str(), kept.c_str(), nullptr));
  // A short text after a longer one, and one past the writes' 1 MB chunks.
  for (const std::string& text :
       {std::string("[FileList]\r\n0=a.bmp\r\n"), std::string((3 << 20) + 5, 'x')}) {
    SCOPED_TRACE(text.size());
    files::ReplaceWith(target, text);
    // Compared inside EXPECT_TRUE so that a failure doesn't print texts of 3,145,733 bytes, which
    // is three whole chunks and 5 bytes.
    EXPECT_TRUE(testutil::ReadBytes(kept) == text) << "the other name sees the old text";
    const auto listing = Listing(dir / "app");
    ASSERT_EQ(listing.size(), 1u) << "no leftovers";
    EXPECT_TRUE(listing.count("veldmuro.ini") && listing.at("veldmuro.ini") == text);
  }
}

TEST(SafeSave, AFailureLeavesEveryFileAsItWas) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dir, const std::string& target)> prepare;
  } cases[] = {
      {"a folder in the file's place",
       [](const std::string&, const std::string& t) { CreateDirectoryA(t.c_str(), nullptr); }},
      {"a read-only file",
       [](const std::string&, const std::string& t) {
         testutil::WriteBytes(t, "old");
         SetFileAttributesA(t.c_str(), FILE_ATTRIBUTE_READONLY);
       }},
      {"a missing folder", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::TempDir dir;
    std::string target = dir / "list.txt";
    // An empty `prepare` marks the missing-folder case: nothing is made on disk, and the target is
    // pointed into a folder that doesn't exist.
    if (c.prepare)
      c.prepare(dir.path(), target);
    else
      target = dir / "no such folder\\list.txt";
    testutil::WriteBytes(dir / "neighbour.txt", "stays");
    // Listed after the obstacle is in place, so the comparison also proves that the obstacle
    // itself is untouched and no temporary file stays behind.
    const auto before = Listing(dir.path());
    EXPECT_THROW(files::ReplaceWith(target, "new"), FileCreateError);
    EXPECT_EQ(Listing(dir.path()), before);
    // Windows won't delete a read-only file, so the attribute is cleared before `dir` goes out of
    // scope. With no such file the call just fails, and its result is ignored.
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST(SafeSave, AFileHeldOpenStaysAsItWas) {
  testutil::TempDir dir;
  const std::string target = dir / "list.txt";
  testutil::WriteBytes(target, "old");
  // Share mode 0 refuses every other open until the handle is closed, so it must be closed before
  // Listing can read the file.
  HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_THROW(files::ReplaceWith(target, "new"), FileCreateError);
  CloseHandle(held);
  EXPECT_EQ(Listing(dir.path()), (std::map<std::string, std::string>{{"list.txt", "old"}}));
}

TEST(SafeSave, PathsPastTheLimitStillSave) {
  testutil::TempDir dir;
  // A folder deep enough that the target itself fits the limit but its
  // temporary name does not, and one where neither does.
  std::string folder = dir.path();
  // Each round adds 21 characters and creates that level. From a 40-character start the loop ends
  // at 250.
  while (folder.size() < 240) {
    folder += "\\" + std::string(20, 'd');
    CreateDirectoryW(Long(folder).c_str(), nullptr);
  }
  // Drops the last level from the string only; the folder stays on disk and holds `past`. With 250
  // characters this leaves 229, so `fits` is 255 long and `past` 229 + 21 + 61 = 311. A suffix
  // like "~0123abcd.tmp" takes `fits` to 268, over the limit of 260.
  folder.resize(folder.rfind('\\'));
  const std::string fits = folder + "\\" + std::string(255 - folder.size() - 1, 'n');
  ASSERT_LT(fits.size(), static_cast<size_t>(MAX_PATH));
  const std::string past = folder + "\\" + std::string(20, 'd') + "\\" + std::string(60, 'p');
  for (const std::string& target : {fits, past}) {
    SCOPED_TRACE(target.size());
    files::ReplaceWith(target, "first");
    // The first save creates the file and the second replaces it, so both ways are tried at each
    // length.
    files::ReplaceWith(target, "second");
    EXPECT_EQ(ReadLong(target), "second");
    DeleteFileW(Long(target).c_str());
  }
  // Deepest folder first, since RemoveDirectoryW takes only empty ones; this is also why each
  // target was deleted above. The loop stops before `dir` itself.
  for (std::string f = folder + "\\" + std::string(20, 'd'); f.size() > dir.path().size();
       f.resize(f.rfind('\\')))
    RemoveDirectoryW(Long(f).c_str());
}
