// The settings file engine against the system's own profile functions: the same
// files must give the same answers.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/inifile.h"
#include "core/ini_text.h"
#include "test_util.h"

using testutil::TempDir;

namespace {

// The "<def>" default tells a missing key, which gives "<def>", from a key with an empty value,
// which gives "". The 2048-byte buffer takes at most 2047 characters and the closing zero, so a
// longer value comes back cut; the long-value test below counts on that. The file must be a full
// path, since the system looks for a bare name in the Windows folder.
std::string SystemRead(const std::string& file, const char* section, const char* key) {
  char buf[2048];
  GetPrivateProfileStringA(section, key, "<def>", buf, sizeof buf, file.c_str());
  return buf;
}

// Each string is one whole file, and every query below is put to each of them. The sample with
// \x1A is split into two literals because a hex escape takes in all the hex digits after it:
// joined, the 9 would become part of the escape.
const char* kFiles[] = {
    "[OPTIONS]\r\nInterval=30\r\nPosition=1\r\n",
    "  [options]  \r\n\r\n  Interval =  45  \r\nSort\t=\t2\t\r\n",
    "[OPTIONS]\nInterval=1\n[OPTIONS]\nInterval=2\nWork=1\n",
    "[OPTIONS]\r\nInterval=1\r\ninterval=2\r\n",
    "[OPTIONS]\r\nq1=\"quoted\"\r\nq2='single'\r\nq3=\"open\r\nq4=\"\r\nq5=\"\"\r\nq6=' x '\r\n",
    "[OPTIONS]\r\nnoequals\r\nempty=\r\n=novalue\r\n",
    "[OPTIONS] ; comment\r\n;Interval=9\r\nInterval=3\r\n",
    "[ OPTIONS ]\r\nInterval=4\r\n",
    "[OPTIONS\r\nInterval=5\r\n",
    "Interval=6\r\n[OPTIONS]\r\nPosition=2\r\n",
    "[OPTIONS]\rInterval=7\rPosition=1\r\n",
    "[FileList]\r\n0=C:\\Фото\\ёлка.jpg\r\n1=C:\\My Pictures\\a b.bmp\r\n3=C:\\x.gif\r\n",
    "[filelist]\r\n0 = C:\\a.jpg \r\n1=\r\n2=C:\\b.jpg\r\n",
    "[OPTIONS]\r\nInterval=\xA0 8\xA0\r\n",
    "[OPTIONS]\r\nInterval=\x1A"
    "9\r\n",
    "\xEF\xBB\xBF[OPTIONS]\r\nInterval=10\r\n",
    "[ФОТО]\r\nключ=значение\r\n",
    "[OPTIONS]\r\nInterval=11\r\n\r\n\r\n[Other]\r\nInterval=12\r\n",
    "[]\r\nInterval=13\r\n[OPTIONS]]\r\nInterval=14\r\n",
};

// Many pairs name something that a given file lacks, so both sides must also agree on when to fall
// back to the default. Names come in differing case, Cyrillic ones too, and a few are odd on
// purpose: a key starting with a semicolon, a section ending in a bracket, an empty section name.
const std::pair<const char*, const char*> kQueries[] = {
    {"OPTIONS", "Interval"},  {"OPTIONS", "interval"},  {"options", "Position"},
    {"OPTIONS", "Sort"},      {"OPTIONS", "Work"},      {"OPTIONS", "q1"},
    {"OPTIONS", "q2"},        {"OPTIONS", "q3"},        {"OPTIONS", "q4"},
    {"OPTIONS", "q5"},        {"OPTIONS", "q6"},        {"OPTIONS", "noequals"},
    {"OPTIONS", "empty"},     {"OPTIONS", ";Interval"}, {"FileList", "0"},
    {"FileList", "1"},        {"FileList", "2"},        {"FileList", "3"},
    {"Other", "Interval"},    {"ФОТО", "КЛЮЧ"},         {"фото", "ключ"},
    {"OPTIONS]", "Interval"}, {"", "Interval"},
};

}  // namespace

TEST(IniDifferential, ReadsLikeTheProfileFunctions) {
  TempDir dir;
  int n = 0;
  for (const char* content : kFiles) {
    // Each sample gets a file name of its own (f0.ini, f1.ini and so on), so the system cannot
    // answer from the text of an earlier one.
    std::string file = dir / ("f" + std::to_string(n++) + ".ini");
    testutil::WriteBytes(file, content);
    // Our side parses the text in memory while the system reads the same bytes from disk; the next
    // test goes through TIniFile and so covers our reading of the file as well.
    IniText ours = IniText::Parse(content);
    for (auto [section, key] : kQueries) {
      EXPECT_EQ(ours.ReadString(section, key, "<def>"), SystemRead(file, section, key))
          << "file: " << content << "\nquery: [" << section << "] " << key;
    }
  }
}

TEST(IniDifferential, AUnicodeFileReadsLikeTheProfileFunctions) {
  // The same files saved as an editor's "Unicode" (UTF-16 LE with its mark).
  TempDir dir;
  int n = 0;
  for (const char* content : kFiles) {
    std::string file = dir / ("u" + std::to_string(n++) + ".ini");
    const std::wstring wide = WidePath(content);
    // The length is given in bytes, two for each wchar_t on Windows, and the units are already low
    // byte first, as the FF FE mark announces.
    testutil::WriteBytes(file, "\xFF\xFE" + std::string(reinterpret_cast<const char*>(wide.data()),
                                                        wide.size() * sizeof(wchar_t)));
    TIniFile ours(file);
    for (auto [section, key] : kQueries) {
      EXPECT_EQ(ours.ReadString(section, key, "<def>"), SystemRead(file, section, key))
          << "file: " << content << "\nquery: [" << section << "] " << key;
    }
  }
}

TEST(IniDifferential, LongValuesAreCutLikeTheProfileFunctions) {
  TempDir dir;
  // The lengths lie around the 2047 characters that SystemRead can return: 2046 and 2047 fit, 2048
  // loses one character and 5000 is cut to 2047. In quotes, 2046 letters make 2048 characters, so
  // it matters whether the quotes are taken off before or after the cut.
  for (size_t len : {2046u, 2047u, 2048u, 5000u}) {
    for (bool quoted : {false, true}) {
      std::string v(len, 'p');
      if (quoted) v = "\"" + v + "\"";
      std::string content = "[FileList]\r\n0=" + v + "\r\n";
      std::string file = dir / ("long" + std::to_string(len) + (quoted ? "q" : "") + ".ini");
      testutil::WriteBytes(file, content);
      // The defaults differ, "" here and "<def>" in SystemRead, so a key that neither side found
      // would fail the comparison and not pass as equal.
      EXPECT_EQ(IniText::Parse(content).ReadString("FileList", "0", ""),
                SystemRead(file, "FileList", "0"))
          << len << (quoted ? " quoted" : "");
    }
  }
}

TEST(IniDifferential, WhatWeWriteTheProfileFunctionsReadBack) {
  TempDir dir;
  std::string file = dir / "w.ini";
  testutil::WriteBytes(file,
                       "; mine\r\n[options]\r\nInterval=5\r\nCustom=1\r\n[FileList]\r\n0=old\r\n");
  {
    // No UpdateFile is called: the end of this block destroys the object, and that has to put the
    // changes on disk before the system reads them.
    TIniFile ini(file);
    // The file spells the section [options]; the write must find it in spite of the case.
    ini.WriteString("OPTIONS", "Interval", "60");
    ini.WriteString("OPTIONS", "Work", "1");
    // Erasing and then writing to the same section is how a list is replaced, so 0=old must give
    // way to the new entry.
    ini.EraseSection("FileList");
    ini.WriteString("FileList", "0", "C:\\Фото\\ёлка.jpg");
    ini.WriteString("FileList", "1", "C:\\b.bmp");
  }
  EXPECT_EQ(SystemRead(file, "OPTIONS", "Interval"), "60");
  EXPECT_EQ(SystemRead(file, "OPTIONS", "Custom"), "1");
  EXPECT_EQ(SystemRead(file, "OPTIONS", "Work"), "1");
  EXPECT_EQ(SystemRead(file, "FileList", "0"), "C:\\Фото\\ёлка.jpg");
  EXPECT_EQ(SystemRead(file, "FileList", "1"), "C:\\b.bmp");
}

TEST(IniFileObject, ReadsOnceAndWritesOnceOnRelease) {
  TempDir dir;
  std::string file = dir / "s.ini";
  testutil::WriteBytes(file, "[OPTIONS]\r\nInterval=5\r\n");
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadInteger("OPTIONS", "Interval", 0), 5);
  // Changed on disk after the first read: the object keeps what it parsed.
  testutil::WriteBytes(file, "[OPTIONS]\r\nInterval=7\r\n");
  // Had the object gone back to the disk, this would give 7.
  EXPECT_EQ(ini.ReadInteger("OPTIONS", "Interval", 0), 5);
  ini.WriteInteger("OPTIONS", "Interval", 9);
  EXPECT_EQ(testutil::ReadBytes(file), "[OPTIONS]\r\nInterval=7\r\n");  // nothing written yet
  ini.UpdateFile();
  // The pending 9 goes over the 7 that was put there from outside meanwhile.
  EXPECT_EQ(testutil::ReadBytes(file), "[OPTIONS]\r\nInterval=9\r\n");
}

TEST(IniFileObject, AFailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  std::string file = dir / "s.ini";
  const std::string old = "[OPTIONS]\r\nInterval=5\r\n[Mine]\r\nx=1\r\n";
  testutil::WriteBytes(file, old);
  // The new text cannot take the old file's place.
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  // A read-only file can still be read, so parsing and WriteInteger succeed and the refusal comes
  // only in UpdateFile.
  TIniFile ini(file);
  ini.WriteInteger("OPTIONS", "Interval", 9);
  EXPECT_ANY_THROW(ini.UpdateFile());
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  // Checked while the object is alive: it still holds the unwritten 9, and its destructor may
  // write that now that the attribute is gone.
  EXPECT_EQ(testutil::ReadBytes(file), old);
}

TEST(IniFileObject, AFailedWriteIsWrittenWhenTriedAgain) {
  TempDir dir;
  std::string file = dir / "s.ini";
  testutil::WriteBytes(file, "[OPTIONS]\r\nInterval=5\r\n");
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  TIniFile ini(file);
  ini.WriteInteger("OPTIONS", "Interval", 9);
  try {
    // FAIL returns from the test at once, and an exception of a type other than FileCreateError
    // would pass the catch and fail the test too.
    ini.UpdateFile();
    FAIL() << "a read-only file must be refused";
  } catch (const FileCreateError& e) {
    EXPECT_NE(std::string(e.what()).find(file), std::string::npos);
    EXPECT_FALSE(e.reason.empty());
  }
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  // No value is set again before this call, so the failed attempt must have left the change marked
  // as unwritten.
  ini.UpdateFile();
  EXPECT_EQ(testutil::ReadBytes(file), "[OPTIONS]\r\nInterval=9\r\n");
}

TEST(IniFileObject, AnUnreadableFileIsNeverReplaced) {
  TempDir dir;
  std::string file = dir / "s.ini";
  const std::string old = "[OPTIONS]\r\nInterval=5\r\n[Mine]\r\nx=1\r\n";
  testutil::WriteBytes(file, old);
  // Share mode 0 makes every other attempt to open the file fail until the handle is closed.
  HANDLE lock = CreateFileA(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  {
    TIniFile ini(file);
    // The throw is expected from the write itself, which has to read the file first. Taking an
    // unreadable file for an empty one would later save Interval alone and lose the [Mine]
    // section.
    EXPECT_ANY_THROW(ini.WriteInteger("OPTIONS", "Interval", 9));
  }
  // Closed only after the object is gone, so its destructor meets the locked file too, and before
  // ReadBytes, which needs to open it.
  CloseHandle(lock);
  EXPECT_EQ(testutil::ReadBytes(file), old);
}

// The expected values need a system code page that has ж and ф but not the Chinese characters: the
// former come back as plain names, the latter only through the held UTF-8 text.
TEST(IniFileObject, EntriesOfTheLongestPathAndNamesBeyondTheCodePageInEveryEncoding) {
  TempDir dir;
  const std::wstring folder = WidePath(dir.path());
  const std::wstring chinese = folder + L"\\\u58C1\u7EB8.bmp", gone = folder + L"\\\u9875.bmp";
  testutil::WriteBytes(chinese, "BM");
  // Exactly kMaxEntry UTF-16 units: 3 for the drive and the rest ж. In UTF-8 each ж takes two
  // bytes, so a limit counted in the file's bytes would cut this entry.
  const std::wstring longest = L"C:\\" + std::wstring(IniText::kMaxEntry - 3, L'\u0436');  // ж
  const std::wstring text = L"[FileList]\r\n0=" + longest + L"\r\n1=" + chinese + L"\r\n2=" + gone +
                            L"\r\n3=\u0444.bmp\r\n";
  auto utf8 = [](const std::wstring& w) {
    // Three bytes for each UTF-16 unit always suffice: a surrogate pair is two units and takes
    // four bytes. The string is then cut to the length really written.
    std::string s(w.size() * 3, '\0');
    s.resize(static_cast<size_t>(
        WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(),
                            static_cast<int>(s.size()), nullptr, nullptr)));
    return s;
  };
  auto units = [](const std::wstring& w, bool big) {
    std::string s = big ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : w) {
      const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
      s += big ? hi : lo;
      s += big ? lo : hi;
    }
    return s;
  };
  // The second file has no mark, so its encoding must be told from the bytes alone.
  const std::string files[] = {"\xEF\xBB\xBF" + utf8(text), utf8(text), units(text, false),
                               units(text, true)};
  for (const std::string& bytes : files) {
    const std::string file = dir / "s.ini";
    testutil::WriteBytes(file, bytes);
    TIniFile ini(file);
    std::string held;
    EXPECT_TRUE(ini.ReadEntry("FileList", "0", held) == FromWide(longest, CP_ACP));
    // The code page could carry the whole name, so there is nothing to hold beside it.
    EXPECT_TRUE(held.empty());
    // By its short form, the name as the file holds it beside.
    const std::string named = ini.ReadEntry("FileList", "1", held).value_or("");
    wchar_t full[MAX_PATH] = L"";
    // If the lookup fails, the buffer keeps its empty string and the comparison below fails.
    GetLongPathNameW(WidePath(named).c_str(), full, MAX_PATH);
    EXPECT_EQ(std::wstring(full), chinese) << named;
    EXPECT_EQ(held, utf8(chinese));
    // No file to name it by: listed as nothing, held as it was.
    EXPECT_EQ(ini.ReadEntry("FileList", "2", held), std::string());
    EXPECT_EQ(held, utf8(gone));
    EXPECT_EQ(ini.ReadEntry("FileList", "3", held), FromWide(L"\u0444.bmp", CP_ACP));
    // A missing key gives nullopt, unlike entry 2 above, which exists and gives an empty string.
    EXPECT_EQ(ini.ReadEntry("FileList", "4", held), std::nullopt);

    // Written back as they were.
    ini.EraseSection("FileList");
    ini.WriteString("FileList", "0", FromWide(longest, CP_ACP));
    // WriteUnnamed takes the UTF-8 text as ReadEntry handed it out in held, in whichever encoding
    // the file is.
    ini.WriteUnnamed("FileList", "1", utf8(chinese));
    ini.WriteUnnamed("FileList", "2", utf8(gone));
    ini.WriteString("FileList", "3", FromWide(L"\u0444.bmp", CP_ACP));
    ini.UpdateFile();
    // Equal byte for byte, so the save must keep the file's encoding and its mark, or the lack of
    // one.
    EXPECT_TRUE(testutil::ReadBytes(file) == bytes);
  }
}
