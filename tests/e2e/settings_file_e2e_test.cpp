// The settings file as users leave it: saved as Unicode by an editor, or made
// read-only; and the exit that writes it, asked for twice.
#include "e2e_fixture.h"

namespace {

class SettingsFileE2E : public E2E {
 protected:
  // A top-level message box of the program's with this caption, or null.
  static HWND Box(const wchar_t* caption) {
    HWND h = FindWindowW(L"#32770", caption);
    return h && IsWindowVisible(h) ? h : nullptr;
  }
  static int CountBoxes(const wchar_t* caption) {
    Count count{caption, 0};
    EnumWindows(CountBox, reinterpret_cast<LPARAM>(&count));
    return count.n;
  }
  struct Count {
    const wchar_t* caption;
    int n;
  };
  static BOOL CALLBACK CountBox(HWND h, LPARAM lp) {
    auto* c = reinterpret_cast<Count*>(lp);
    wchar_t cls[16] = L"", text[64] = L"";
    GetClassNameW(h, cls, 16);
    GetWindowTextW(h, text, 64);
    if (IsWindowVisible(h) && !wcscmp(cls, L"#32770") && !wcscmp(text, c->caption)) ++c->n;
    return TRUE;
  }
  static std::wstring BoxText(HWND box) {
    wchar_t text[2048] = L"";
    GetDlgItemTextW(box, 0xFFFF, text, 2048);  // a message box's text
    return text;
  }
};

std::string Utf16File(const std::wstring& text) {
  return "\xFF\xFE" +
         std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

}  // namespace

TEST_F(SettingsFileE2E, AUnicodeFileIsReadAndWrittenBackAsUnicode) {
  const std::string a = Pic("a.bmp"), b = Pic("b.bmp");
  // Someone's own section with text no 8-bit code page holds, and [Extras].
  const std::wstring head =
      L"; \u041C\u043E\u0438 \u043D\u0430\u0441\u0442\u0440\u043E\u0439\u043A\u0438\r\n"
      L"[OPTIONS]\r\nInterval=30\r\nPosition=1\r\nAdding=0\r\nRunWithWin=0\r\nSort=0\r\n"
      L"Work=0\r\nLastWallp=";
  const std::wstring tail =
      L"\r\n\r\n[Mine]\r\nname=\u58C1\u7EB8 \u0451\u043B\u043A\u0430\r\n\r\n"
      L"[Extras]\r\nHotkeys=1\r\nNextKey=Ctrl+Alt+Shift+F9\r\n[FileList]\r\n0=" +
      WidePath(a) + L"\r\n1=" + WidePath(b) + L"\r\n";
  testutil::WriteBytes(ini, Utf16File(head + L"1" + tail));

  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);
  HWND list = Control(w, "ListBox1");
  EXPECT_EQ(ListEntries(list), (std::vector<std::string>{a, b}));
  EXPECT_EQ(Current(list), 1);
  EXPECT_EQ(SendMessageW(Control(w, "ComboBox1"), CB_GETCURSEL, 0, 0), 1);
  wchar_t interval[16] = L"";
  SendMessageW(Control(w, "Edit1"), WM_GETTEXT, 16, reinterpret_cast<LPARAM>(interval));
  EXPECT_STREQ(interval, L"30");
  // [Extras] read: its Next key steps the list.
  ASSERT_TRUE(testutil::Xdotool("mousemove 5 5 key --clearmodifiers ctrl+alt+shift+F9"));
  EXPECT_TRUE(WaitFor([&] { return Current(list) == 0; }, 50));

  PostMessageW(w, WM_CLOSE, 0, 0);
  ASSERT_EQ(p.WaitExit(10000), 0);
  // Only what changed (the current entry) differs, and the file is Unicode still.
  EXPECT_EQ(testutil::ReadBytes(ini), Utf16File(head + L"0" + tail));
}

TEST_F(SettingsFileE2E, ADoubleClickOnExitGivesOneBoxAndAReadOnlyFileAsksBeforeItIsLost) {
  const std::string a = Pic("a.bmp"), b = Pic("b.bmp");
  const std::string old =
      "[OPTIONS]\r\nLastWallp=1\r\n[FileList]\r\n0=" + a + "\r\n1=" + b + "\r\n";
  testutil::WriteBytes(ini, old);
  SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY);
  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);

  // "X" twice in quick succession: one confirmation.
  HWND x = Control(w, "SpeedButton7");
  Click(x);
  Click(x);
  HWND confirm = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (confirm = Box(L"Подтверждение")) != nullptr; }));
  EXPECT_TRUE(testutil::HoldsFor([] { return CountBoxes(L"Подтверждение") == 1; }, 1000));
  PostMessageW(GetDlgItem(confirm, IDYES), BM_CLICK, 0, 0);

  // The file cannot be written: the user is told where and why, and may retry.
  HWND failed = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (failed = Box(L"Veldmuro")) != nullptr; }));
  const std::wstring text = BoxText(failed);
  EXPECT_NE(text.find(WidePath(ini)), std::wstring::npos);
  EXPECT_TRUE(GetDlgItem(failed, IDRETRY) && GetDlgItem(failed, IDCANCEL));
  testutil::SaveScreenshot(testutil::ArtifactPath("settings-not-saved.bmp"));
  EXPECT_TRUE(p.Running());
  EXPECT_EQ(testutil::ReadBytes(ini), old);

  SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
  PostMessageW(GetDlgItem(failed, IDRETRY), BM_CLICK, 0, 0);
  ASSERT_EQ(p.WaitExit(10000), 0);
  const std::string saved = testutil::ReadBytes(ini);
  EXPECT_NE(saved.find("Interval=60\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[FileList]\r\n0=" + a + "\r\n1=" + b + "\r\n"), std::string::npos);
}

TEST_F(SettingsFileE2E, HandMadeFilesAreReadWholeAndKeepTheirForm) {
  // Through the real program, each file started and closed: its entries all
  // listed, saved numbered anew, and every line it does not change kept, in
  // the file's own encoding and line ends.
  const std::string a = Pic("a.bmp"), b = Pic("b.bmp"), photo = Pic("Фото.bmp"),
                    tree = Pic("ёлка.bmp");
  // A picture of the user's that shares the placeholder's name.
  CreateDirectoryA((dir / "Photos").c_str(), nullptr);
  const std::string own = Pic("Photos\\Wallpaper1.bmp");
  const std::string utf8_photo = FromWide(WidePath(photo), CP_UTF8);
  auto le = [](const std::string& utf8) {
    const std::wstring w = WideFromUtf8(utf8);
    return std::string(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t));
  };
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> listed;
    std::string saved;  // what the close leaves
  } cases[] = {
      {"a gap, an empty value, numbered from 1",
       "[FileList]\r\n1=" + a + "\r\n2=\r\n4=" + b + "\r\n7=" + own + "\r\n",
       {a, b, own},
       "[OPTIONS]\r\nInterval=60\r\nPosition=0\r\nAdding=0\r\nRunWithWin=0\r\nSort=0\r\n"
       "Work=0\r\nLastWallp=0\r\n[FileList]\r\n0=" +
           a + "\r\n1=" + b + "\r\n2=" + own + "\r\n"},
      {"LF line ends and [Extras]",
       "; mine\n[OPTIONS]\nInterval=30\n[Extras]\nShuffle=1\n[FileList]\n0=" + a + "\n",
       {a},
       "; mine\n[OPTIONS]\nInterval=30\nPosition=0\nAdding=0\nRunWithWin=0\nSort=0\nWork=0\n"
       "LastWallp=0\n[Extras]\nShuffle=1\n[FileList]\n0=" +
           a + "\n"},
      {"UTF-8 but for one line in the code page",
       "[OPTIONS]\r\nInterval=30\r\n[FileList]\r\n0=" + utf8_photo + "\r\n1=" + a + "\r\n",
       {photo, a},
       "[OPTIONS]\r\nInterval=30\r\nPosition=0\r\nAdding=0\r\nRunWithWin=0\r\nSort=0\r\nWork=0\r\n"
       "LastWallp=0\r\n[FileList]\r\n0=" +
           utf8_photo + "\r\n1=" + a + "\r\n"},
      {"UTF-16 without a mark",
       le("[OPTIONS]\r\nInterval=30\r\n[FileList]\r\n0=" + utf8_photo + "\r\n"),
       {photo},
       le("[OPTIONS]\r\nInterval=30\r\nPosition=0\r\nAdding=0\r\nRunWithWin=0\r\nSort=0\r\n"
          "Work=0\r\nLastWallp=0\r\n[FileList]\r\n0=" +
          utf8_photo + "\r\n")},
  };
  // (The code page line of the mixed file: written in the code page.)
  cases[2].file.replace(cases[2].file.find(a), a.size(), a + "\r\n2=" + tree);
  cases[2].listed.push_back(tree);
  cases[2].saved.replace(cases[2].saved.rfind(a), a.size(), a + "\r\n2=" + tree);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testutil::WriteBytes(ini, c.file);
    Program p(exe, "/AUTORUN");
    HWND w = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (w = p.Window()) != nullptr; }, 300));
    EXPECT_EQ(ListEntries(Control(w, "ListBox1")), c.listed);
    PostMessageW(w, WM_CLOSE, 0, 0);
    ASSERT_EQ(p.WaitExit(60000), 0);
    EXPECT_TRUE(testutil::ReadBytes(ini) == c.saved) << testutil::ReadBytes(ini);
  }
}
