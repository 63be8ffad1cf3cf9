/*
 * Runs tables of path strings through paths::Resolve and paths::VolumeRoot and compares the result
 * as exact text, so letter case and separators count too. Both functions are called with strings
 * alone, so the tests need no such folders or drives. The failing input is printed with a
 * mismatch, which tells the rows of a table apart.
 */
#include "core/path_rules.h"

#include <gtest/gtest.h>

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
      {"\\\\?\\C:\\a.jpg", ""},
      {"pics\\a.jpg", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(paths::VolumeRoot(c.path), c.root) << c.path;
}
