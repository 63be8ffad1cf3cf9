#include <gtest/gtest.h>

#include "core/ini_text.h"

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
