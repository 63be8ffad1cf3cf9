#include <gtest/gtest.h>

#include "core/ini_text.h"
#include "core/utf16.h"

TEST(IniTextRead, ProfileRules) {
  const std::string file =
      "  [options]  \r\n"
      "\r\n"
      "Interval = 30 \r\n"
      "quoted=\"  spaced  \"\r\n"
      "single='x'\r\n"
      "half=\"x\r\n"
      "lone=\"\r\n"
      "noequals\r\n"
      "empty=\r\n"
      "dup=first\r\n"
      "DUP=second\r\n"
      "[Other]\n"
      "k=v\r"
      "\n"
      "[OPTIONS]\r\n"
      "late=ignored\r\n";
  IniText ini = IniText::Parse(file);
  struct Case {
    const char* section;
    const char* key;
    const char* want;
  } cases[] = {
      {"OPTIONS", "interval", "30"},
      {" Options ", " INTERVAL ", "30"},
      {"OPTIONS", "quoted", "  spaced  "},
      {"OPTIONS", "single", "x"},
      {"OPTIONS", "half", "\"x"},
      {"OPTIONS", "lone", "\""},
      {"OPTIONS", "noequals", "<def>"},
      {"OPTIONS", "empty", ""},
      {"OPTIONS", "dup", "first"},
      {"OPTIONS", "late", "<def>"},  // only the first section of a name is read
      {"other", "K", "v"},
      {"missing", "k", "<def>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.want) << c.section << "/" << c.key;
}

TEST(IniTextRead, ValuesAreCutAt2047Characters) {
  std::string longv(3000, 'x');
  IniText ini =
      IniText::Parse("[s]\r\nk=" + longv + "\r\nq=\"" + std::string(2046, 'y') + "\"\r\n");
  EXPECT_EQ(ini.ReadString("s", "k", "").size(), 2047u);
  EXPECT_EQ(ini.ReadString("s", "q", ""), std::string(2046, 'y'));
}

TEST(IniTextWrite, NewFileHasSectionsAndKeysInGivenCase) {
  IniText ini;
  ini.WriteString("OPTIONS", "Interval", "60");
  ini.WriteString("OPTIONS", "Position", "0");
  ini.WriteString("FileList", "0", "c:\\a.jpg");
  EXPECT_EQ(ini.Serialize(),
            "[OPTIONS]\r\nInterval=60\r\nPosition=0\r\n[FileList]\r\n0=c:\\a.jpg\r\n");
}

TEST(IniTextWrite, KeepsWhatItDoesNotChange) {
  const std::string file =
      "; hand-written comment\n"
      "[options]\n"
      "Interval = 5\n"
      "Custom=keep me\n"
      "\n"
      "[FileList]\n"
      "0=old\n"
      "\n"
      "[Mine]\n"
      "x = 1 \n";
  IniText ini = IniText::Parse(file);
  ini.WriteString("OPTIONS", "Interval", "60");
  ini.WriteString("OPTIONS", "Work", "1");
  ini.EraseSection("FileList");
  ini.WriteString("FileList", "0", "new");
  EXPECT_EQ(ini.Serialize(),
            "; hand-written comment\r\n"
            "[options]\r\n"
            "Interval=60\r\n"
            "Custom=keep me\r\n"
            "Work=1\r\n"
            "\r\n"
            "[Mine]\r\n"
            "x = 1 \r\n"
            "[FileList]\r\n"
            "0=new\r\n");
}

TEST(IniTextWrite, AByteOrderMarkIsKeptSoTheFirstLineKeepsItsMeaning) {
  // Found by fuzzing: with the mark dropped on writing, a second mark opened the
  // written file, the next read dropped it too, and "[FileList]" became a header.
  for (const std::string file : {"\xEF\xBB\xBF[OPTIONS]\r\nInterval=10\r\n",
                                 "\xEF\xBB\xBF\xEF\xBB\xBF[FileList]\r\nx=1\r\n"}) {
    IniText ini = IniText::Parse(file);
    EXPECT_EQ(ini.Serialize(), file);
    ini.WriteString("FileList", "0", "entry");
    IniText back = IniText::Parse(ini.Serialize());
    EXPECT_EQ(back.ReadString("FileList", "0", ""), "entry");
    EXPECT_EQ(back.Serialize(), ini.Serialize());
  }
}

TEST(IniTextWrite, EraseRemovesEverySectionOfTheNameAndRoundTrips) {
  IniText ini = IniText::Parse("[FileList]\r\n0=a\r\n[x]\r\n[filelist]\r\n1=b\r\n");
  ini.EraseSection("FILELIST");
  EXPECT_EQ(ini.Serialize(), "[x]\r\n");
  for (int i = 0; i < 3; ++i)
    ini.WriteString("FileList", std::to_string(i), "p" + std::to_string(i));
  IniText back = IniText::Parse(ini.Serialize());
  EXPECT_EQ(back.ReadString("filelist", "2", ""), "p2");
  EXPECT_EQ(back.Serialize(), ini.Serialize());
}

namespace {
// The sources' narrow literals are code page 1251; these texts are UTF-8.
std::string U8(const char8_t* s) {
  return reinterpret_cast<const char*>(s);
}
// UTF-16 LE bytes of a text given in UTF-8, behind the byte-order mark.
std::string Utf16File(const std::string& utf8) {
  return "\xFF\xFE" + utf16::Utf8ToLe(utf8);
}
}  // namespace

TEST(IniTextUtf16, IsReadAndWrittenBackInItsOwnEncoding) {
  // Names and values cross in UTF-8; lines nobody writes keep their units,
  // LF ends and characters no 8-bit code page holds included.
  const std::string text =
      U8(u8"; 壁纸 settings\n"
         u8"[OPTIONS]\r\n"
         u8"Interval=30\r\n"
         u8"[Mine]\r\n"
         u8"名前 = 値 \r\n"
         u8"[FileList]\r\n"
         u8"0=C:\\фото\\a.jpg\r\n");
  IniText ini = IniText::Parse(Utf16File(text));
  ASSERT_TRUE(ini.Utf16());
  EXPECT_EQ(ini.ReadString("options", "interval", ""), "30");
  // (Kept out of the assertions, whose own text is code page 1251.)
  const std::string name = U8(u8"名前"), value = U8(u8"値"), entry = U8(u8"C:\\фото\\a.jpg");
  const std::string as_written =
      Utf16File(U8(u8"; 壁纸 settings\r\n[OPTIONS]\r\nInterval=30\r\n[Mine]\r\n"
                   u8"名前 = 値 \r\n[FileList]\r\n0=C:\\фото\\a.jpg\r\n"));
  EXPECT_EQ(ini.ReadString("Mine", name, ""), value);
  EXPECT_EQ(ini.ReadString("FileList", "0", ""), entry);
  EXPECT_EQ(ini.Serialize(), as_written);

  ini.WriteString("OPTIONS", "Interval", "60");
  ini.EraseSection("FileList");
  ini.WriteString("FileList", "0", U8(u8"D:\\б.bmp"));
  const std::string changed =
      Utf16File(U8(u8"; 壁纸 settings\r\n[OPTIONS]\r\nInterval=60\r\n[Mine]\r\n"
                   u8"名前 = 値 \r\n[FileList]\r\n0=D:\\б.bmp\r\n"));
  EXPECT_EQ(ini.Serialize(), changed);
}

TEST(Utf16, AnySequenceOfUnitsSurvivesTheTripThroughUtf8) {
  struct Case {
    std::u16string units;
    const char* utf8;
  } cases[] = {
      {u"", ""},
      {u"a\u0416\u58c1", "a\xD0\x96\xE5\xA3\x81"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},                     // a pair
      {std::u16string(1, u'\xD83D') + u"x", "\xED\xA0\xBDx"},  // a lone high surrogate
      {std::u16string(1, u'\xDE00'), "\xED\xB8\x80"},          // a lone low one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16::ToUtf8(c.units), c.utf8);
    EXPECT_EQ(utf16::FromUtf8(c.utf8), c.units);
  }
  // Bytes that start no well-formed sequence each become U+FFFD.
  EXPECT_EQ(utf16::FromUtf8("\xC0\xAF"
                            "a\xFF\xE2\x82"),
            u"\xFFFD\xFFFD"
            u"a\xFFFD\xFFFD\xFFFD");
  // Little-endian bytes; an odd last byte is no unit.
  EXPECT_EQ(utf16::LeToUtf8(std::string("A\0\x16\x04\x01", 5)), "A\xD0\x96");
  EXPECT_EQ(utf16::Utf8ToLe("A\xD0\x96"), std::string("A\0\x16\x04", 4));
}
