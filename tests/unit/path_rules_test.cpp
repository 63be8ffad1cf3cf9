/*
 * Windows paths given as plain strings are turned into full paths, volume roots, plain forms and
 * device verdicts, and each answer is compared with a fixed one. Each test loops over its own
 * table and shares no state with the others, so rows can be added in any order; the input path is
 * printed when a row fails.
 */
#include "core/path_rules.h"

#include <gtest/gtest.h>

// Climbing stops at the root: from E:\V the first .. removes V and the other two find nothing to
// remove, so a.jpg lands in E:\. On a share the root is server and share together, so climbing
// twice from \\server\share\v still keeps both.
TEST(PathRules, AnEntryResolvesAsTheFileSystemWouldFindIt) {
  struct Case {
    const char* entry;
    const char* base;
    const char* file;
  } cases[] = {
      {"C:\\pics\\a.jpg", "E:\\Veldmuro", "C:\\pics\\a.jpg"},
      {"pics\\a.jpg", "E:\\Veldmuro", "E:\\Veldmuro\\pics\\a.jpg"},
      {"..\\Обои\\b.png", "E:\\Veldmuro", "E:\\Обои\\b.png"},
      {".\\a.jpg", "E:\\Veldmuro\\", "E:\\Veldmuro\\a.jpg"},
      {"..\\..\\..\\a.jpg", "E:\\V", "E:\\a.jpg"},  // never above the root
      {"\\pics\\a.jpg", "E:\\Veldmuro", "E:\\pics\\a.jpg"},
      {"a.jpg", "\\\\server\\share\\v", "\\\\server\\share\\v\\a.jpg"},
      {"..\\..\\a.jpg", "\\\\server\\share\\v", "\\\\server\\share\\a.jpg"},
      {"\\a.jpg", "\\\\server\\share\\v", "\\\\server\\share\\a.jpg"},
      {"C:\\pics\\a.bmp.", "", "C:\\pics\\a.bmp"},
      {"C:\\pics\\a.bmp . .", "", "C:\\pics\\a.bmp"},
      {"pics/a.jpg", "E:\\V", "E:\\V\\pics\\a.jpg"},
      {"C:pics\\a.jpg", "E:\\V", "C:pics\\a.jpg"},          // that drive's own folder: as it is
      {"\\\\?\\C:\\a.bmp.", "E:\\V", "\\\\?\\C:\\a.bmp."},  // taken literally
      {"pics\\a.jpg", "", "pics\\a.jpg"},                   // no base: as it is
  };
  for (const Case& c : cases) EXPECT_EQ(paths::Resolve(c.entry, c.base), c.file) << c.entry;
}

// The root ends in a backslash even when the path had none, and the drive letter keeps its case.
// An empty answer means that the path names no drive or share.
TEST(PathRules, TheVolumeOfAFullPath) {
  struct Case {
    const char* path;
    const char* root;
  } cases[] = {
      {"C:\\pics\\a.jpg", "C:\\"},
      {"q:\\a.jpg", "q:\\"},
      {"\\\\server\\share\\dir\\a.jpg", "\\\\server\\share\\"},
      {"\\\\server\\share", "\\\\server\\share\\"},
      {"\\\\server", ""},
      // The long forms lie on the volumes their plain forms name.
      {"\\\\?\\B:\\a.jpg", "B:\\"},
      {"\\\\?\\UNC\\server\\share\\a.jpg", "\\\\server\\share\\"},
      {"\\\\?\\Volume{12}\\a.jpg", ""},
      {"\\\\.\\C:\\a.jpg", ""},
      {"pics\\a.jpg", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(paths::VolumeRoot(c.path), c.root) << c.path;
}

TEST(PathRules, TheLongFormsAreThePlainOnes) {
  struct Case {
    const char* path;
    const char* plain;
  } cases[] = {
      {"\\\\?\\C:\\pics\\a.bmp", "C:\\pics\\a.bmp"},
      {"\\\\?\\UNC\\srv\\share\\a.bmp", "\\\\srv\\share\\a.bmp"},
      {"\\\\?\\Volume{1}\\a.bmp", "\\\\?\\Volume{1}\\a.bmp"},
      {"C:\\a.bmp", "C:\\a.bmp"},
      {"\\\\?\\", "\\\\?\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(paths::PlainForm(c.path), c.plain) << c.path;
}

TEST(PathRules, DeviceNamesAreNoFiles) {
  for (const char* device :
       {"C:\\pics\\CON.jpg", "nul.bmp", "C:\\p\\Com1.jpg", "LPT9.gif", "C:\\AUX.bmp", "prn",
        "C:\\p\\con .tar.jpg", "D:conin$.bmp", "\\\\.\\PhysicalDrive0", "\\\\?\\C:\\x\\NUL.bmp"})
    EXPECT_TRUE(paths::NamesDevice(device)) << device;
  for (const char* file : {"C:\\pics\\CONSOLE.jpg", "C:\\CON\\a.jpg", "COM0.jpg", "COM10.jpg",
                           "LPT.bmp", "C:\\p\\xnul.bmp", "C:\\p\\.nul", ""})
    EXPECT_FALSE(paths::NamesDevice(file)) << file;
}
