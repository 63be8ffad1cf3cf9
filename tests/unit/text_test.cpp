/*
 * Pins down the byte-level text helpers: case folding, path splitting, integer parsing, trimming
 * and command line splitting. The Cyrillic literals must compile to single bytes of code page
 * 1251, since the folding works byte by byte.
 */
#include <gtest/gtest.h>

#include "core/text.h"

using namespace text;

TEST(UpperCaseCyr, LatinAndCyrillicLowerCaseOnly) {
  EXPECT_EQ(UpperCaseCyr("c:\\фото\\ёлка.jpg"), "C:\\ФОТО\\ёЛКА.JPG");
  // Every byte below 'a' and from '{' to 0xDF stays as it is, ё (0xB8) included.
  std::string all;
  // Starts at 1, so byte c sits at index c - 1 of the result.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  std::string up = UpperCaseCyr(all);
  for (int c = 1; c < 256; ++c) {
    unsigned char got = static_cast<unsigned char>(up[static_cast<size_t>(c - 1)]);
    // Both ranges move down by 0x20: 0x61 becomes 0x41, and 0xE0 becomes 0xC0.
    bool lowered = (c >= 0x61 && c <= 0x7A) || c >= 0xE0;
    EXPECT_EQ(got, lowered ? c - 0x20 : c) << "byte " << c;
  }
}

TEST(SameText, ComparesUpperCaseForms) {
  EXPECT_TRUE(SameText("c:\\pics\\a.JPG", "C:\\Pics\\A.jpg"));
  EXPECT_FALSE(SameText("c:\\ёлка.jpg", "c:\\Ёлка.jpg"));  // ё is not folded
  EXPECT_FALSE(SameText("a", "a "));
}

// The extension runs from the last dot after the last backslash or colon, dot included. A dot in a
// folder name does not count, so "C:\my.dir\file" gets .ini appended, while "d:.hidden" is all
// extension and becomes "d:.ini".
TEST(PathRules, NameExtensionAndChangedExtension) {
  struct Case {
    const char* path;
    const char* name;
    const char* ext;
    const char* ini;
  } cases[] = {
      {"C:\\Prog\\veldmuro.exe", "veldmuro.exe", ".exe", "C:\\Prog\\veldmuro.ini"},
      {"C:\\my.dir\\file", "file", "", "C:\\my.dir\\file.ini"},
      {"C:file.JPeG", "file.JPeG", ".JPeG", "C:file.ini"},
      {"C:\\a\\b.tar.gz", "b.tar.gz", ".gz", "C:\\a\\b.tar.ini"},
      {"C:\\a\\", "", "", "C:\\a\\.ini"},
      {"noext", "noext", "", "noext.ini"},
      {"d:.hidden", ".hidden", ".hidden", "d:.ini"},
      {"", "", "", ".ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    EXPECT_EQ(ChangeFileExt(c.path, ".ini"), c.ini);
  }
}

// Decimal input must fit a signed 32-bit value, but hex may fill all 32 bits and wraps: $FFFFFFFF
// is -1. A sign goes with decimal only, and one stray character, even a leading blank, rejects the
// whole text.
TEST(ParseIniInteger, DecimalHexAndRejects) {
  struct Case {
    const char* in;
    std::optional<int32_t> out;
  } cases[] = {
      {"0", 0},
      {"60", 60},
      {"-1", -1},
      {"+7", 7},
      {"$1F", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"-", std::nullopt},
      {"12a", std::nullopt},
      {"word", std::nullopt},
      {" 5", std::nullopt},
      {"-$1F", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseIniInteger(c.in), c.out) << "'" << c.in << "'";
}

// Blanks between words stay; a text of blanks alone becomes empty.
TEST(TrimCtl, DropsControlBytesAndBlanksAtBothEnds) {
  EXPECT_EQ(TrimCtl("\t  Автосмена \r\n"), "Автосмена");
  EXPECT_EQ(TrimCtl("   "), "");
  EXPECT_EQ(TrimCtl("a b"), "a b");
}

// Index 0 is the program itself. Quotes group words and are removed, a run of blanks separates
// once, and an index past the end gives an empty string.
TEST(CommandLineArg, FirstArgumentAfterTheProgram) {
  struct Case {
    const char* cmd;
    int index;
    const char* arg;
  } cases[] = {
      {"\"C:\\Program Files\\v.exe\" /AUTORUN", 1, "/AUTORUN"},
      {"v.exe   /autorun   more", 1, "/autorun"},
      {"v.exe /a more", 2, "more"},
      {"v.exe", 1, ""},
      {"v.exe \"a b\"", 1, "a b"},
      {"\"C:\\Program Files\\v.exe\"", 0, "C:\\Program Files\\v.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandLineArg(c.cmd, c.index), c.arg) << c.cmd;
}
