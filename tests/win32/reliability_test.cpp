// Input at the edges: entries longer than any fixed buffer, hostile settings files,
// and an end of the session that another program cancels.
#include "form_fixture.h"
#include "platform/dialogs.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

namespace {

using Strings = std::vector<std::string>;

// A path of exactly `n` bytes in the folder, Cyrillic included, ending in ".jpg" so
// that a drop accepts it; no such file exists.
std::string LongEntry(const testutil::TempDir& dir, size_t n, char tag) {
  std::string s = dir / std::string(1, tag) + "-";
  while (s.size() < n - 4) s += "ёжик_";
  s.resize(n - 4);
  return s + ".jpg";
}

// A literal's bytes, NULs included.
template <size_t N>
std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

class Reliability : public FormTest {
 protected:
  DialogAnswers dialogs;
  std::string& choose = dialogs.choose;

  void Restart() {
    form.reset();
    mutex = testutil::UniqueName("VM_TEST");
    Start("/AUTORUN");
  }
};

}  // namespace

TEST_F(Reliability, LongEntriesStayWholeThroughEveryPathThatTouchesThem) {
  const std::string a = Pic("a.bmp"), d = Pic("d.jpg");
  const std::string l600 = LongEntry(dir, 600, 'a'), l2047 = LongEntry(dir, 2047, 'b'),
                    l5000 = LongEntry(dir, 5000, 'c');

  // Start-up: the first entry is kept whole, the missing one after it pruned.
  WriteIni(FileList({l5000, a, l600}));
  Start("/AUTORUN");
  ASSERT_EQ(Entries(), (Strings{l5000, a}));

  // Next and previous onto them: the preview fails to load and keeps its picture.
  EXPECT_EQ(form->SelectNext(), a);
  EXPECT_EQ(form->SelectNext(), l5000);
  EXPECT_EQ(form->SelectPrev(), a);

  // "Загрузить": a list file's lines are never pruned.
  choose = dir / "long.txt";
  testutil::WriteBytes(choose, l5000 + "\r\n" + l2047 + "\r\n" + l600 + "\r\n");
  Click(form->Button2);
  ASSERT_EQ(Entries(), (Strings{l5000, l2047, l600, l5000, a}));
  EXPECT_EQ(form->SelectNext(), l2047);

  // A drop: the pruning pass after it reads every entry; only the first long one stays.
  SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({l2047, d})), 0);
  ASSERT_EQ(Entries(), (Strings{l5000, a, d}));

  // "Сохранить", then the saved file loaded back over a cleared list.
  choose = dir / "saved.txt";
  Click(form->Button3);
  EXPECT_EQ(testutil::ReadBytes(choose), l5000 + "\r\n" + a + "\r\n" + d + "\r\n");
  form->CheckBox3.SetChecked(true);
  Click(form->Button2);
  EXPECT_EQ(Entries(), (Strings{l5000, a, d}));

  // Close writes the entry whole; the next start-up reads it back whole.
  form->Close();
  EXPECT_NE(ReadIni().find("\r\n0=" + l5000 + "\r\n1=" + a + "\r\n2=" + d + "\r\n"),
            std::string::npos);
  Restart();
  EXPECT_EQ(Entries(), (Strings{l5000, a, d}));
  form->Close();
  EXPECT_NE(ReadIni().find("\r\n0=" + l5000 + "\r\n1=" + a), std::string::npos);
}

TEST_F(Reliability, HostileSettingsFilesStartAndKeepEveryLineNotRewritten) {
  std::mt19937 rng(7);
  // Any bytes, in lines: line ends come back as CR LF, as the profile functions
  // write them, so the pieces use no other.
  auto junk = [&](size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
      s[i] = static_cast<char>(rng());
      if (s[i] == '\r' || s[i] == '\n') s[i] = '\0';
      if (i % 64 == 62 && i + 1 < n) {
        s[i] = '\r';
        s[++i] = '\n';
      }
    }
    return s;
  };
  const std::string a = Pic("a.bmp");
  const std::string list = "[FileList]\r\n0=" + a + "\r\n";
  const std::string binary1 = junk(4096), binary2 = junk(4096);
  std::string big = "[Junk]\r\n";
  while (big.size() < 50u << 20) {
    std::string value = junk(8);
    std::replace(value.begin(), value.end(), '\0', '.');  // text, if strange text
    big += "key" + std::to_string(big.size()) + "=" + value + "\r\n";
  }
  std::string many = "[History]\r\n";
  for (int i = 0; i < 100000; ++i) many += std::to_string(i) + "=" + a + "\r\n";

  struct Case {
    const char* what;
    std::string text;  // the file's bytes, or "" for none
    int interval;      // what start-up makes of it; 0: the file is no text, left unread
    Strings kept;      // pieces of the file a close must leave byte for byte
  } cases[] = {
      // Zero bytes in what is no UTF-16: no settings file this program wrote,
      // so it is neither used nor written over.
      {"binary bytes",
       binary1 + "\r\n[OPTIONS]\r\nInterval=7\r\n" + binary2 + "\r\n" + list,
       0,
       {}},
      {"NUL bytes",
       Bytes("[OPTIONS]\r\nInterval=8\r\nTheme=da\0rk\r\n[Mine]\r\nx=\0\0\r\n") + list,
       0,
       {}},
      {"a 50 MB file", "[OPTIONS]\r\nInterval=9\r\n" + big + list, 9, {big}},
      {"a section of 100,000 lines", "[OPTIONS]\r\nInterval=10\r\n" + many + list, 10, {many}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteIni(c.text);
    mutex = testutil::UniqueName("VM_TEST");
    Start("/AUTORUN");
    if (c.interval == 0) {
      EXPECT_EQ(form->UpDown1.Position(), 60) << "the form's own values";
      EXPECT_EQ(Entries(), Strings{form->SystemWallpaperPath()});
      form->Close();
      form.reset();
      EXPECT_TRUE(ReadIni() == c.text) << "left whole";
      continue;
    }
    EXPECT_EQ(form->UpDown1.Position(), c.interval);
    EXPECT_EQ(Entries(), Strings{a});
    form->Close();
    form.reset();
    const std::string saved = ReadIni();
    for (const auto& piece : c.kept) EXPECT_NE(saved.find(piece), std::string::npos);
    EXPECT_NE(saved.find("Interval=" + std::to_string(c.interval) + "\r\n"), std::string::npos);
  }
}

TEST_F(Reliability, ASettingsFileThatCannotBeReadIsNeitherUsedNorReplaced) {
  struct Case {
    const char* what;
    std::function<HANDLE()> spoil;  // returns a handle to close afterwards, if any
  } cases[] = {
      {"a folder in its place",
       [this] {
         CreateDirectoryA(Ini().c_str(), nullptr);
         return INVALID_HANDLE_VALUE;
       }},
      {"held open by another program",
       [this] {
         WriteIni("[OPTIONS]\r\nInterval=5\r\n[Mine]\r\nx=1\r\n");
         return CreateFileA(Ini().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE held = c.spoil();
    const bool folder = held == INVALID_HANDLE_VALUE;
    mutex = testutil::UniqueName("VM_TEST");
    Start("/AUTORUN");
    EXPECT_EQ(form->UpDown1.Position(), 60) << "the form's own values";
    EXPECT_EQ(Entries(), Strings{form->SystemWallpaperPath()});
    form->Close();
    form.reset();
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    if (folder) {
      const DWORD attr = GetFileAttributesA(Ini().c_str());
      EXPECT_TRUE(attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY));
      RemoveDirectoryA(Ini().c_str());
    } else {
      EXPECT_EQ(ReadIni(), "[OPTIONS]\r\nInterval=5\r\n[Mine]\r\nx=1\r\n");
      DeleteFileA(Ini().c_str());
    }
  }
}

TEST_F(Reliability, ACancelledEndOfSessionLeavesTheProgramReachable) {
  const std::string a = Pic("a.bmp"), b = Pic("b.bmp");
  WriteIni("[OPTIONS]\r\nInterval=30\r\nWork=1\r\n" + FileList({a, b}));
  Start();
  ASSERT_TRUE(form->Working);
  NOTIFYICONDATAA nid{};
  nid.cbSize = NOTIFYICONDATAA_V1_SIZE;
  nid.hWnd = form->Handle();
  nid.uID = 100;
  auto icon_shown = [&] { return Shell_NotifyIconA(NIM_MODIFY, &nid) != FALSE; };
  auto takes_drops = [&] {
    return (GetWindowLongW(form->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
  };
  ASSERT_TRUE(icon_shown());
  ASSERT_TRUE(takes_drops());

  EXPECT_EQ(SendMessageW(form->Handle(), WM_QUERYENDSESSION, 0, 0), 1);
  EXPECT_FALSE(icon_shown());
  EXPECT_FALSE(takes_drops());
  SendMessageW(form->Handle(), WM_ENDSESSION, FALSE, 0);
  EXPECT_TRUE(IsWindow(form->Handle()));
  EXPECT_TRUE(icon_shown());
  EXPECT_TRUE(takes_drops());
  EXPECT_TRUE(form->Working);
  EXPECT_TRUE(form->Timer1.Enabled());
}
