/*
 * Turns small settings texts into IniText objects, reads or edits them, and compares what
 * Serialize gives back with the exact bytes expected. Reads go by section and key without regard
 * to letter case; writes leave the text of other lines alone, so an unedited file must come back
 * byte for byte. The utf16 helpers that convert between UTF-8 and either byte order are also
 * tested on their own. Several tests parse their own output again, which catches a written form
 * that would be read differently.
 */
#include <gtest/gtest.h>

#include "core/ini_text.h"
#include "core/utf16.h"

// Blanks around a key or value go, while a matching pair of quotes is taken off and keeps the
// blanks inside it. One quote mark without a partner stays: half gives its x with the quote in
// front, and lone gives the quote itself.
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
  // The default occurs nowhere in the text, so it tells a key that was not found from one that is
  // there with an empty value.
  for (const auto& c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.want) << c.section << "/" << c.key;
}

// The limit applies after the quotes come off. The second value is 2046 characters plus two
// quotes, 2048 in the file; cutting that at 2047 first would lose the closing quote and leave the
// opening one in the result.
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
  // The section is found although its case differs, and its header stays as written. The changed
  // line is rebuilt as key=value, so the blanks around the old '=' go, while the line under [Mine]
  // keeps its own.
  ini.WriteString("OPTIONS", "Interval", "60");
  // A new key goes after the section's last line that is not blank, so Work lands below Custom and
  // the empty line still comes before the next header.
  ini.WriteString("OPTIONS", "Work", "1");
  // The empty line after 0=old belongs to the erased section and goes with it. Writing the section
  // again puts it at the end of the file, not back between [options] and [Mine].
  ini.EraseSection("FileList");
  ini.WriteString("FileList", "0", "new");
  EXPECT_EQ(ini.Serialize(),
            "; hand-written comment\n"
            "[options]\n"
            "Interval=60\n"
            "Custom=keep me\n"
            "Work=1\n"
            "\n"
            "[Mine]\n"
            "x = 1 \n"
            "[FileList]\n"
            "0=new\n");
}

TEST(IniTextWrite, LinesKeepTheirEndsAndNewOnesTakeTheFilesOwn) {
  // In the mixed text four lines end in CR LF and three in LF, so added lines take CR LF, while
  // the rewritten Work line keeps the end it had. A last line without an end gets one of the
  // file's kind once something is appended after it.
  struct Case {
    const char* name;
    std::string file, want;
  } cases[] = {
      {"a new file", "", "[OPTIONS]\r\nWork=1\r\n[FileList]\r\n0=new\r\n"},
      {"LF only", "[OPTIONS]\nWork=0\n", "[OPTIONS]\nWork=1\n[FileList]\n0=new\n"},
      {"CR only", "[OPTIONS]\rWork=0\r", "[OPTIONS]\rWork=1\r[FileList]\r0=new\r"},
      {"mixed: the most common end", "; a\n[OPTIONS]\r\nWork=0\r\n[Mine]\nx\r\n\r\n\n",
       "; a\n[OPTIONS]\r\nWork=1\r\n[Mine]\nx\r\n\r\n\n[FileList]\r\n0=new\r\n"},
      {"a last line without its end", "[OPTIONS]\nWork=0",
       "[OPTIONS]\nWork=1\n[FileList]\n0=new\n"},
      {"an untouched last line without its end", "[FileList]\n0=x\n[Mine]\nx=1",
       "[Mine]\nx=1\n[OPTIONS]\nWork=1\n[FileList]\n0=new\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IniText ini = IniText::Parse(c.file);
    EXPECT_EQ(ini.Serialize(), c.file) << "read and written back unchanged";
    ini.WriteString("OPTIONS", "Work", "1");
    ini.EraseSection("FileList");
    ini.WriteString("FileList", "0", "new");
    EXPECT_EQ(ini.Serialize(), c.want);
  }
}

// Only keys made of digits count: name, -1, 3x and the empty key are left out. Equal numbers keep
// their order in the file, so 2 comes before 02, and the two spellings are separate keys. The
// twenty nines exceed what 64 bits hold, yet that key must neither wrap nor be dropped.
TEST(IniTextRead, NumberedKeysInTheOrderOfTheirNumbers) {
  const IniText ini = IniText::Parse(
      "[FileList]\r\n10=j\r\n2=b\r\nname=x\r\n0=a\r\n-1=m\r\n02=c\r\n 5 = e\r\n2=dup\r\n"
      "99999999999999999999=z\r\n3x=y\r\n=v\r\n7\r\n02=dup too\r\n[Other]\r\n1=o\r\n");
  EXPECT_EQ(ini.NumberedKeys("filelist"),
            (std::vector<std::string>{"0", "2", "02", "5", "7", "10", "99999999999999999999"}));
  EXPECT_TRUE(ini.NumberedKeys("Missing").empty());
  // With their values, each as Find gives it: a key written again is the
  // first one's, a key without '=' has none.
  std::vector<std::pair<std::string, std::optional<std::string>>> read, found;
  for (const auto& [key, value] : ini.Numbered("FILELIST")) {
    read.emplace_back(key, value ? std::optional<std::string>(*value) : std::nullopt);
    found.emplace_back(key, ini.Find("FileList", key));
  }
  EXPECT_EQ(read, found);
  EXPECT_EQ(read[1], std::make_pair(std::string("2"), std::optional<std::string>("b")));
  EXPECT_EQ(read[4].second, std::nullopt);
}

TEST(IniTextWrite, AByteOrderMarkIsKeptSoTheFirstLineKeepsItsMeaning) {
  // Found by fuzzing: with the mark dropped on writing, a second mark opened the
  // written file, the next read dropped it too, and "[FileList]" became a header.
  for (const std::string file : {"\xEF\xBB\xBF[OPTIONS]\r\nInterval=10\r\n",
                                 "\xEF\xBB\xBF\xEF\xBB\xBF[FileList]\r\nx=1\r\n"}) {
    IniText ini = IniText::Parse(file);
    EXPECT_EQ(ini.Serialize(), file);
    // In the second text the first mark gives the encoding and the other stays in the first line,
    // which is therefore no header, so this write creates a new section. If a later read took the
    // first line for a header, that earlier [FileList] would hide the entry.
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
  // Both spellings are gone by now, so the first write creates one new section and the next two
  // add to it. A leftover section of that name would come first in the file and hide these entries
  // from ReadString.
  for (int i = 0; i < 3; ++i)
    ini.WriteString("FileList", std::to_string(i), "p" + std::to_string(i));
  IniText back = IniText::Parse(ini.Serialize());
  EXPECT_EQ(back.ReadString("filelist", "2", ""), "p2");
  EXPECT_EQ(back.Serialize(), ini.Serialize());
}

namespace {
// The sources' narrow literals are code page 1251; these texts are UTF-8.
std::string U8(const char8_t* s) {
  // In C++20 a u8 literal is made of char8_t and does not convert to std::string; reading its
  // bytes through char is allowed. The text ends at its first zero byte.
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
  ASSERT_EQ(ini.TextEncoding(), IniText::Encoding::kUtf16Le);
  EXPECT_EQ(ini.ReadString("options", "interval", ""), "30");
  // (Kept out of the assertions, whose own text is code page 1251.)
  const std::string name = U8(u8"名前"), value = U8(u8"値"), entry = U8(u8"C:\\фото\\a.jpg");
  const std::string as_written =
      Utf16File(U8(u8"; 壁纸 settings\n[OPTIONS]\r\nInterval=30\r\n[Mine]\r\n"
                   u8"名前 = 値 \r\n[FileList]\r\n0=C:\\фото\\a.jpg\r\n"));
  EXPECT_EQ(ini.ReadString("Mine", name, ""), value);
  EXPECT_EQ(ini.ReadString("FileList", "0", ""), entry);
  EXPECT_EQ(ini.Serialize(), as_written);

  ini.WriteString("OPTIONS", "Interval", "60");
  ini.EraseSection("FileList");
  ini.WriteString("FileList", "0", U8(u8"D:\\б.bmp"));
  const std::string changed =
      Utf16File(U8(u8"; 壁纸 settings\n[OPTIONS]\r\nInterval=60\r\n[Mine]\r\n"
                   u8"名前 = 値 \r\n[FileList]\r\n0=D:\\б.bmp\r\n"));
  EXPECT_EQ(ini.Serialize(), changed);
}

TEST(IniTextEncodings, EachIsReadAndWrittenBackInItsOwnEncodingOnlyChangesDiffering) {
  // What editors save today, holding Cyrillic and Chinese names, someone's own
  // section and a line without its CR.
  const std::string text =
      U8(u8"; мои настройки 壁纸\n[OPTIONS]\r\nInterval=30\r\n[Mine]\r\n"
         u8"名前=値\r\n[FileList]\r\n0=C:\\фото\\a.jpg\r\n");
  const std::string changed =
      U8(u8"; мои настройки 壁纸\n[OPTIONS]\r\nInterval=60\r\n"
         u8"[Mine]\r\n名前=値\r\n[FileList]\r\n0=D:\\б.bmp\r\n");
  const std::string& as_read = text;
  using E = IniText::Encoding;
  // The characters beyond ASCII matter for the unmarked UTF-8 row, as ASCII alone would be taken
  // for 8-bit text. Each row's function encodes the input and both expected outputs.
  struct Case {
    E encoding;
    std::string (*bytes)(const std::string& utf8);
  } cases[] = {
      {E::kUtf8Marked, [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
      {E::kUtf8, [](const std::string& t) { return t; }},
      {E::kUtf16Le, [](const std::string& t) { return "\xFF\xFE" + utf16::Utf8ToLe(t); }},
      {E::kUtf16Be, [](const std::string& t) { return "\xFE\xFF" + utf16::Utf8ToBe(t); }},
  };
  // (Kept out of the assertions, whose own text is code page 1251.)
  const std::string entry = U8(u8"C:\\фото\\a.jpg"), name = U8(u8"名前"), value = U8(u8"値"),
                    other = U8(u8"D:\\б.bmp");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.encoding));
    IniText ini = IniText::Parse(c.bytes(text));
    EXPECT_EQ(ini.TextEncoding(), c.encoding);
    EXPECT_TRUE(ini.Unicode());
    EXPECT_EQ(ini.ReadString("FileList", "0", ""), entry);
    EXPECT_EQ(ini.ReadString("Mine", name, ""), value);
    EXPECT_EQ(ini.Serialize(), c.bytes(as_read));
    ini.WriteString("OPTIONS", "Interval", "60");
    ini.EraseSection("FileList");
    ini.WriteString("FileList", "0", other);
    EXPECT_EQ(ini.Serialize(), c.bytes(changed));
  }
}

// In the first text 0xF4 could open a four-byte UTF-8 sequence, but 0xEE after it is no
// continuation byte. In the last, D0 96 is well formed and only 0xFF spoils it.
TEST(IniTextEncodings, EightBitTextStaysEightBit) {
  // Code page 1251 Russian (a letter byte after a letter byte), ASCII alone,
  // and UTF-8 broken by one stray byte are all the file's own 8-bit form.
  for (const std::string file :
       {std::string("[FileList]\r\n0=C:\\\xF4\xEE\xF2\xEE\\a.jpg\r\n"),
        std::string("[OPTIONS]\r\nInterval=5\r\n"), std::string("[Mine]\r\nx=\xD0\x96\xFF\r\n")}) {
    IniText ini = IniText::Parse(file);
    EXPECT_EQ(ini.TextEncoding(), IniText::Encoding::kAnsi);
    EXPECT_EQ(ini.Serialize(), file);
  }
}

TEST(IniTextEncodings, Utf16WithoutAMarkIsToldByItsZeroBytesAndWrittenBackSo) {
  const std::string text =
      U8(u8"[OPTIONS]\r\nInterval=30\r\n[FileList]\r\n0=C:\\фото\\壁纸.jpg\r\n");
  const std::string entry = U8(u8"C:\\фото\\壁纸.jpg");
  using E = IniText::Encoding;
  // An ASCII character has its zero byte second in little-endian units and first in big-endian
  // ones, which tells the two apart. The bare encodings are values of their own because Serialize
  // must write no mark for them.
  struct Case {
    E encoding;
    std::string bytes;
  } cases[] = {{E::kUtf16LeBare, utf16::Utf8ToLe(text)}, {E::kUtf16BeBare, utf16::Utf8ToBe(text)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.encoding));
    IniText ini = IniText::Parse(c.bytes);
    EXPECT_EQ(ini.TextEncoding(), c.encoding);
    EXPECT_FALSE(ini.Binary());
    EXPECT_EQ(ini.ReadString("FileList", "0", ""), entry);
    EXPECT_EQ(ini.Serialize(), c.bytes);
    ini.WriteString("OPTIONS", "Interval", "60");
    const std::string changed =
        U8(u8"[OPTIONS]\r\nInterval=60\r\n[FileList]\r\n0=C:\\фото\\壁纸.jpg\r\n");
    EXPECT_EQ(ini.Serialize(),
              c.encoding == E::kUtf16LeBare ? utf16::Utf8ToLe(changed) : utf16::Utf8ToBe(changed));
  }
}

TEST(IniTextEncodings, ZeroBytesInWhatIsNoUtf16AreNoText) {
  // The lengths are given because a plain literal would end at its first zero byte. Zero bytes
  // alone do not make a file binary, since UTF-16 text has them too.
  for (const std::string bytes :
       {std::string("[OPTIONS]\r\nInterval=5\r\n\0\0\0junk", 24), std::string("\0", 1),
        std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
        // Zero units inside: no text, whatever the order of the rest.
        utf16::Utf8ToLe("[OPTIONS]") + std::string("\0\0", 2) + utf16::Utf8ToLe("x=1")}) {
    const IniText ini = IniText::Parse(bytes);
    EXPECT_TRUE(ini.Binary()) << testing::PrintToString(bytes);
  }
  for (const std::string text : {std::string("[OPTIONS]\r\nInterval=5\r\n"), std::string()})
    EXPECT_FALSE(IniText::Parse(text).Binary());
}

TEST(Utf16, TheOrderOfTextWithoutAMark) {
  using O = utf16::Order;
  struct Case {
    std::string bytes;
    O order;
  } cases[] = {
      {utf16::Utf8ToLe("[FileList]\r\n0=a\r\n"), O::kLe},
      {utf16::Utf8ToBe("[FileList]\r\n0=a\r\n"), O::kBe},
      {utf16::Utf8ToLe("[x]") + std::string("\0\0", 2), O::kNone},  // a zero character
      {utf16::Utf8ToLe(U8(u8"[Фото]\r\n0=C:\\壁纸\\一.jpg\r\n")), O::kLe},
      {utf16::Utf8ToLe(U8(u8"壁纸壁纸壁纸")), O::kNone},  // too few ASCII units to tell
      {"[OPTIONS]\r\n", O::kNone},
      {std::string("a\0b", 3), O::kNone},           // odd
      {std::string("a\0\0\0b\0c\0", 8), O::kNone},  // a zero unit inside
      {"", O::kNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(utf16::BareOrder(c.bytes), c.order) << testing::PrintToString(c.bytes);
}

TEST(IniTextEncodings, AnEntryIsReadWholeUpToTheLongestPath) {
  // The path is exactly kMaxEntry characters, three for the drive and the rest p. The file holds
  // one x more, so the read with the larger limit must drop just that character, while the read
  // without a limit argument stops at kMaxValue.
  const std::string entry = "C:\\" + std::string(IniText::kMaxEntry - 3, 'p');
  const std::string quoted = entry.substr(0, 3000);
  const IniText ini = IniText::Parse("[FileList]\r\n0=" + entry + "x\r\n1=\"" + quoted + "\"\r\n");
  EXPECT_TRUE(ini.ReadString("FileList", "0", "") == entry.substr(0, IniText::kMaxValue));
  EXPECT_TRUE(ini.ReadString("FileList", "0", "", IniText::kMaxEntry) == entry);
  EXPECT_TRUE(ini.ReadString("FileList", "1", "", IniText::kMaxEntry) == quoted);
}

// Text counts only if it has a multi-byte sequence and is well formed throughout; ASCII alone
// gives false, in line with its being read as 8-bit text. One literal is split before its b
// because b is a hex digit and would join the escape.
TEST(Utf8, WellFormedTextBeyondAsciiLooksLikeUtf8) {
  struct Case {
    const char* bytes;
    bool utf8;
  } cases[] = {
      {"", false},
      {"plain ascii", false},
      {"\xD0\x96", true},  // Ж
      {"a\xE5\xA3\x81"
       "b",
       true},
      {"\xF0\x9F\x98\x80", true},           // an emoji
      {"\xF4\x8F\xBF\xBF", true},           // the last code point
      {"\xF4\x90\x80\x80", false},          // past it
      {"\xC0\xAF", false},                  // overlong
      {"\xE0\x80\xAF", false},              // overlong
      {"\xED\xA0\x80", false},              // a surrogate
      {"\xD0", false},                      // cut short
      {"\xCF\xF0\xE8\xE2\xE5\xF2", false},  // "Привет" in code page 1251
      {"\xC3\xA9t\xE9", false},             // one stray byte spoils the whole
  };
  for (const Case& c : cases) EXPECT_EQ(utf16::LooksUtf8(c.bytes), c.utf8) << c.bytes;
  EXPECT_EQ(utf16::BeToUtf8(std::string("\0A\x04\x16", 4)), "A\xD0\x96");
  EXPECT_EQ(utf16::Utf8ToBe("A\xD0\x96"), std::string("\0A\x04\x16", 4));
}

// Lone surrogates go through as three bytes, D83D as ED A0 BD, because replacing them would lose
// the unit on the way back. Other ill-formed input is replaced byte by byte: C0 AF gives two
// U+FFFD, FF one and the cut-short E2 82 two.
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

TEST(IniTextWrite, ASectionReplacedWholeIsWhatErasingItAndWritingEachKeyMakes) {
  // Files with the section in the middle, twice over, missing, with LF or no
  // last line end, empty, and the lines before any header (a blank name);
  // entries with blanks around their keys and values, none and one.
  const char* const files[] = {
      "[OPTIONS]\r\nA=1\r\n[FileList]\r\n0=a\r\n1=b\r\n\r\n[Extras]\r\nX=1\r\n",
      "[filelist]\n0=a\n[OPTIONS]\nA=1\n[FileList]\n5=b",
      "[OPTIONS]\r\nA=1",
      "",
      "lead=1\r\n[FileList]\r\n0=a\r\n",
  };
  const std::vector<std::vector<std::pair<std::string, std::string>>> lists = {
      {}, {{"0", "c:\\one.jpg"}}, {{"0", "c:\\a.jpg"}, {" 1 ", " c:\\b.jpg "}, {"2", ""}}};
  for (const char* file : files)
    for (const char* section : {"FileList", ""})
      for (const auto& list : lists) {
        SCOPED_TRACE(testing::Message() << "file \"" << file << "\", section \"" << section
                                        << "\", " << list.size() << " entries");
        // This copy is the reference: one erase, then a write per entry. With an empty list only
        // the erase is left, so replacing by nothing must remove the section just as erasing does.
        IniText each = IniText::Parse(file);
        each.EraseSection(section);
        for (const auto& [key, value] : list) each.WriteString(section, key, value);
        IniText whole = IniText::Parse(file);
        whole.ReplaceSection(section, list.size(), [&](size_t i) { return list[i]; });
        EXPECT_EQ(whole.Serialize(), each.Serialize());
        // Equal bytes alone would not show a difference in what the two objects look up, so both
        // are also asked for old keys, new ones and those of other sections.
        for (const char* key : {"0", "1", "2", "5", "A", "lead"})
          EXPECT_EQ(whole.Find(section, key), each.Find(section, key)) << key;
        // Written to again afterwards, as the next save does.
        each.WriteString(section, "1", "again");
        whole.WriteString(section, "1", "again");
        EXPECT_EQ(whole.Serialize(), each.Serialize());
      }
}
