// The options window, in process: what it shows, what its OK and "Применить"
// take into the running program at once, and the bytes they write.
#include "form_fixture.h"
#include "process_util.h"

namespace {

using W = OptionsWindow;
using Strings = std::vector<std::string>;

// Drives the window as a user would, by messages to its controls. The window lives on the test's
// own thread and SendMessageW returns only when a message has been handled, so a test can check
// the settings, the file and the message line right after a press.
class Options : public FormTest {
 protected:
  // The hook is a global that outlives the test, and a test may set it to a lambda that refers to
  // its own locals. It is cleared so that no later test calls into a stack frame that is gone.
  void TearDown() override {
    pick_folder_hook = nullptr;
    FormTest::TearDown();
  }
  // Goes through the tray item's own handler. The result is null both when there is no options
  // object and when the object is there but its window is closed, so callers assert on it before
  // using Item().
  HWND Open() {
    form->PMOptionsClick();
    return form->Options() ? form->Options()->Handle() : nullptr;
  }
  // Looks the control up anew at each call, so it stays right after the window was closed and
  // opened again. The options object must exist: call Open() first.
  HWND Item(int id) const { return GetDlgItem(form->Options()->Handle(), id); }
  // As the user's click reaches a control: the control's own handling, then
  // its notification to the window.
  void Press(int id) { SendMessageW(Item(id), BM_CLICK, 0, 0); }
  // CB_SETCURSEL sends the parent no selection notice, so a choice made this way counts only if
  // the window reads the box itself when it applies.
  void Choose(int stretch_item) { SendMessageW(Item(W::kStretch), CB_SETCURSEL, stretch_item, 0); }
  bool Checked(int id) const { return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  std::string Said() const {
    wchar_t text[512] = L"";
    GetWindowTextW(Item(W::kMessage), text, 512);
    return FromWide(text);
  }
  // Counts the visible top-level windows of this thread with exactly this caption. Two would mean
  // that a second window was opened beside the first.
  static int WindowsCaptioned(const char* caption) {
    Count count{Wide(caption)};
    EnumThreadWindows(GetCurrentThreadId(), CountOne, reinterpret_cast<LPARAM>(&count));
    return count.n;
  }
  // Carries the wanted caption in and the count out through the LPARAM. It lives on the stack of
  // WindowsCaptioned, which is enough, as EnumThreadWindows returns only after the last callback.
  struct Count {
    std::wstring caption;
    int n = 0;
  };
  // Returns TRUE after a match too: stopping at the first would hide a duplicate.
  static BOOL CALLBACK CountOne(HWND h, LPARAM lp) {
    auto* c = reinterpret_cast<Count*>(lp);
    wchar_t text[256] = L"";
    GetWindowTextW(h, text, 256);
    if (IsWindowVisible(h) && c->caption == text) ++c->n;
    return TRUE;
  }
};

}  // namespace

TEST_F(Options, TheTrayItemOpensOneWindowShowingWhatTheFileSays) {
  // "zoom" is no value the program knows for Stretch, so the box must fall back to its first item.
  // The other keys are readable and must show as they stand.
  WriteIni("[Extras]\r\nHotkeys=0\r\nShuffle=1\r\nStretch=zoom\r\nFormats=webp,avif\r\n" +
           FileList({Jpeg("a.jpg", 8, 8), Jpeg("b.jpg", 8, 8)}));
  Start("/AUTORUN");
  HMENU menu = form->PopupMenu1.Handle();
  ASSERT_EQ(GetMenuItemCount(menu), 6);
  wchar_t text[100] = L"";
  GetMenuStringW(menu, 3, text, 100, MF_BYPOSITION);
  EXPECT_EQ(FromWide(text), "Дополнительные настройки...") << "right after the start item";
  EXPECT_EQ(GetMenuState(menu, 4, MF_BYPOSITION) & MF_SEPARATOR, UINT{MF_SEPARATOR});

  HWND first = Open();
  ASSERT_TRUE(first);
  EXPECT_EQ(Open(), first) << "asked again, the same window comes to the front";
  EXPECT_EQ(WindowsCaptioned(W::kCaption), 1);
  EXPECT_TRUE(Checked(W::kShuffle));
  EXPECT_TRUE(Checked(W::kWebp));
  EXPECT_TRUE(Checked(W::kAvif));
  EXPECT_FALSE(Checked(W::kPng));
  EXPECT_FALSE(Checked(W::kHeic));
  EXPECT_FALSE(Checked(W::kHotkeys));
  EXPECT_FALSE(IsWindowEnabled(Item(W::kNextKey))) << "the keys wait for their switch";
  EXPECT_EQ(SendMessageW(Item(W::kStretch), CB_GETCURSEL, 0, 0), 0) << "unreadable: the default";
  const char* items[] = {"Растянуть", "Заполнить", "Вписать", "На все мониторы"};
  ASSERT_EQ(SendMessageW(Item(W::kStretch), CB_GETCOUNT, 0, 0), 4);
  for (int i = 0; i < 4; ++i) {
    SendMessageW(Item(W::kStretch), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(FromWide(text), items[i]);
  }
  SendMessageW(Item(W::kShuffle), WM_GETTEXT, 100, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(FromWide(text), "&Случайный порядок");
  // The three pairs must have one type for the braced list to be deduced. int{} makes the last a
  // pair of int and text like the other two.
  for (auto [id, caption] : {std::pair{IDOK, "ОК"}, std::pair{IDCANCEL, "Отмена"},
                             std::pair{int{W::kApply}, "Применить"}}) {
    GetWindowTextW(Item(id), text, 100);
    EXPECT_EQ(FromWide(text), caption);
  }
  // The file has webp and avif. Ticking HEIC puts it between them, so the names are written in a
  // set order and not in the order they were ticked.
  Press(W::kHeic);
  Press(W::kApply);
  EXPECT_TRUE(form->Extras().formats.heic) << "taken at once";
  EXPECT_NE(ReadIni().find("Formats=webp,heic,avif\r\n"), std::string::npos) << ReadIni();
  // The command that the dialog manager makes of Escape, sent straight to the window. It is
  // handled before the call returns, so the handle is already dead at the next line.
  SendMessageW(first, WM_COMMAND, IDCANCEL, 0);  // Escape
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(form->RunCommand({command::Verb::kOptions, {}}), command::kDone);
  EXPECT_EQ(WindowsCaptioned(W::kCaption), 1) << "/options opens it again";
}

// What the user changes is written at once, each key where it stands or at
// the section's end, and every other byte of the file stays.
TEST_F(Options, ApplyWritesOnlyTheChangedKeysInTheFilesOwnForm) {
  const std::string a = Jpeg("a.jpg", 8, 8), b = Jpeg("b.jpg", 8, 8);
  // In the first case Stretch is rewritten on its own line, losing the spaces round its "=", and
  // the new Shuffle goes after the section's last line but before the blank one. In the second the
  // whole section is added at the end of the file, with only the two changed keys and none of the
  // defaults.
  const struct {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"code page 1251, LF, a comment and a section of the user's",
       "; мои настройки\n[Extras]\nHotkeys=0\nStretch = zoom\n; конец\n\n[Моё]\nключ=значение\n" +
           FileList({a, b}),
       "; мои настройки\n[Extras]\nHotkeys=0\nStretch=fill\n; конец\nShuffle=1\n\n[Моё]\n"
       "ключ=значение\n" +
           FileList({a, b})},
      {"UTF-8 with its mark, no section yet",
       "\xEF\xBB\xBF; настройки \xD0\xBC\xD0\xBE\xD0\xB8\r\n[OPTIONS]\r\nInterval=90\r\n[Свои]\r\n"
       "x=\xD1\x8F\r\n" +
           FileList({a, b}),
       "\xEF\xBB\xBF; настройки \xD0\xBC\xD0\xBE\xD0\xB8\r\n[OPTIONS]\r\nInterval=90\r\n[Свои]\r\n"
       "x=\xD1\x8F\r\n" +
           FileList({a, b}) + "[Extras]\r\nStretch=fill\r\nShuffle=1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The program is started once for each case within one test, so each start gets a mutex name
    // of its own.
    mutex = testutil::UniqueName("VM_TEST");
    WriteIni(c.before);
    Start("/AUTORUN");
    ASSERT_TRUE(Open());
    Press(W::kShuffle);
    Choose(1);  // "Заполнить"
    Press(W::kApply);
    EXPECT_EQ(Said(), "");
    EXPECT_TRUE(form->Extras().shuffle) << "taken at once";
    EXPECT_EQ(form->Extras().stretch, extras::Stretch::kFill);
    EXPECT_EQ(ReadIni(), c.after);
    // A second press without a change must leave the same bytes: no key doubled, no section added
    // again.
    Press(W::kApply);
    EXPECT_EQ(ReadIni(), c.after) << "nothing new to write";
    Press(IDOK);
    // The options object outlives its window, and a null handle is how a closed window shows.
    EXPECT_FALSE(form->Options()->Handle()) << "OK closes it";
    form->Close();
    form.reset();
    // Only the key is looked for here, not the whole text, so the test leaves room for what the
    // close itself writes.
    const std::string closed = ReadIni();
    EXPECT_NE(closed.find("Shuffle=1"), std::string::npos) << closed;
  }
}

// The presses change the check boxes alone. The settings and the file are touched only by OK or
// Apply, so Cancel has nothing to undo.
TEST_F(Options, CancelWritesAndTakesNothing) {
  const std::string before = "[Extras]\r\nHotkeys=0\r\n" + FileList({Jpeg("a.jpg", 8, 8)});
  WriteIni(before);
  Start("/AUTORUN");
  ASSERT_TRUE(Open());
  Press(W::kShuffle);
  Press(W::kPng);
  Press(IDCANCEL);
  EXPECT_FALSE(form->Extras().shuffle);
  EXPECT_FALSE(form->Extras().formats.png);
  EXPECT_EQ(ReadIni(), before);
}

TEST_F(Options, AFileThatCouldNotBeReadIsNotWrittenAndTheWindowSaysSo) {
  // The length is given because the text holds NUL bytes, at the first of which a plain C string
  // would end.
  const std::string binary = std::string("[Extras]\r\nShuffle=0\r\n\0\0\x01junk", 24);
  WriteIni(binary);
  Start("/AUTORUN");
  ASSERT_TRUE(Open());
  EXPECT_NE(Said().find("не прочитан"), std::string::npos) << Said();
  Press(W::kShuffle);
  Press(W::kApply);
  // The two effects of Apply are separate: the running program takes the change even where the
  // file is left alone.
  EXPECT_TRUE(form->Extras().shuffle) << "for this run";
  EXPECT_NE(Said().find("не записываются"), std::string::npos) << Said();
  EXPECT_EQ(ReadIni(), binary);
}

TEST_F(Options, KeysAreLetGoAndTakenAndOneHeldElsewhereIsNamed) {
  WriteIni(FileList({Jpeg("a.jpg", 8, 8), Jpeg("b.jpg", 8, 8)}));
  Start("/AUTORUN");
  // Held by someone else: this thread, for a window of no one's.
  ASSERT_TRUE(RegisterHotKey(nullptr, 7, MOD_CONTROL | MOD_ALT, VK_F7));
  ASSERT_TRUE(Open());
  // The control takes the key in the low byte and the modifiers in the high one, as HOTKEYF_
  // flags. These are not the MOD_ values that RegisterHotKey takes below.
  SendMessageW(Item(W::kNextKey), HKM_SETHOTKEY, MAKEWORD(VK_F8, HOTKEYF_CONTROL | HOTKEYF_ALT), 0);
  SendMessageW(Item(W::kPrevKey), HKM_SETHOTKEY, MAKEWORD(VK_F7, HOTKEYF_CONTROL | HOTKEYF_ALT), 0);
  Press(W::kApply);
  EXPECT_NE(Said().find("Ctrl+Alt+F7"), std::string::npos) << Said();
  // One key that cannot be had does not hold back the other: Next is taken although Previous
  // failed.
  EXPECT_EQ(form->Extras().next, (extras::HotKey{extras::kControl | extras::kAlt, VK_F8}));
  // The old Next and Previous are free; the new Next is the program's.
  for (UINT key : {VK_RIGHT, VK_LEFT}) {
    // A combination can be registered only while nobody holds it, so success here shows that the
    // program let it go. It is released at once, as the next pass uses the same id.
    EXPECT_TRUE(RegisterHotKey(nullptr, 8, MOD_CONTROL | MOD_ALT | MOD_SHIFT, key)) << key;
    UnregisterHotKey(nullptr, 8);
  }
  EXPECT_FALSE(RegisterHotKey(nullptr, 8, MOD_CONTROL | MOD_ALT, VK_F8));
  UnregisterHotKey(nullptr, 7);
  const std::string saved = ReadIni();
  // Both keys are saved, also the one held elsewhere: being in use now does not make a combination
  // invalid in the file.
  EXPECT_NE(saved.find("[Extras]\r\nNextKey=Ctrl+Alt+F8\r\nPrevKey=Ctrl+Alt+F7\r\n"),
            std::string::npos)
      << saved;
  // A key the file has no name for is refused, and nothing of it is taken.
  SendMessageW(Item(W::kNextKey), HKM_SETHOTKEY, MAKEWORD(VK_OEM_3, HOTKEYF_CONTROL), 0);
  Press(IDOK);
  ASSERT_TRUE(form->Options()->Handle()) << "the window stays to say why";
  EXPECT_NE(Said().find("нельзя"), std::string::npos) << Said();
  EXPECT_EQ(form->Extras().next.key, unsigned{VK_F8});
}

TEST_F(Options, AWatchedFolderAddedIsLookedThroughAndWatchedAndOneRemovedIsLetGo) {
  const std::string a = Jpeg("a.jpg", 8, 8);
  const std::string first = dir / "first", second = dir / "second";
  CreateDirectoryA(first.c_str(), nullptr);
  CreateDirectoryA(second.c_str(), nullptr);
  // Made before the folder is watched, so no change notice can report it. It can be listed only by
  // looking through the folder.
  const std::string inside = Jpeg("first\\in.jpg", 8, 8);
  WriteIni("[Extras]\r\nHotkeys=0\r\n" + FileList({a}));
  Start("/AUTORUN");
  ASSERT_TRUE(Open());
  std::string picked;
  // Takes the place of the folder dialog. It refers to `picked`, so each pass of the loop below
  // only has to set the string before pressing the button.
  pick_folder_hook = [&](HWND) { return std::optional<std::wstring>(WidePath(picked)); };
  // Three picks make two entries: the first folder with a trailing backslash and without it is the
  // same folder. The file below gets the form without it.
  for (const std::string& folder : {first + "\\", first, second}) {  // the first once
    picked = folder;
    Press(W::kWatchAdd);
  }
  EXPECT_EQ(SendMessageW(Item(W::kWatchList), LB_GETCOUNT, 0, 0), 2);
  Press(W::kApply);
  // New entries arrive while messages are handled, so the wait has to pump them. The whole list is
  // compared: an entry too many fails the wait just as a missing one does.
  auto listed = [&](const Strings& want) {
    return testutil::WaitFor([&] {
      Application::Get().ProcessMessages();
      return Entries() == want;
    });
  };
  EXPECT_TRUE(listed({a, inside})) << "looked through at once";
  EXPECT_NE(ReadIni().find("Watch=" + first + " | " + second + "\r\n"), std::string::npos)
      << ReadIni();
  const std::string came = Jpeg("first\\came.jpg", 8, 8);
  EXPECT_TRUE(listed({a, inside, came})) << "and watched";

  SendMessageW(Item(W::kWatchList), LB_SETCURSEL, 0, 0);
  Press(W::kWatchRemove);
  Press(W::kApply);
  EXPECT_EQ(form->Extras().watch, Strings{second});
  EXPECT_EQ(Entries(), (Strings{a, inside, came})) << "its entries stay";
  // A picture in each: the one still watched is listed, the other never is.
  const std::string late_first = Jpeg("first\\late.jpg", 8, 8);
  const std::string late_second = Jpeg("second\\late.jpg", 8, 8);
  EXPECT_TRUE(listed({a, inside, came, late_second})) << testing::PrintToString(Entries());
  EXPECT_NE(ReadIni().find("Watch=" + second + "\r\n"), std::string::npos) << ReadIni();
}

TEST_F(Options, AHandEditOfTheSectionWhileRunningOutlivesTheClose) {
  WriteIni("[Extras]\r\nHotkeys=0\r\n" + FileList({Jpeg("a.jpg", 8, 8)}));
  Start("/AUTORUN");
  const std::string edited =
      "[Extras]\r\nHotkeys=0\r\nShuffle=1\r\n; по-своему\r\n" + FileList({dir / "a.jpg"});
  WriteIni(edited);
  form->Close();
  form.reset();
  // rfind with position 0 can match only at the start, so this tests a prefix. The hand edit has
  // to survive byte for byte, while what follows it may be rewritten at the close.
  EXPECT_EQ(
      ReadIni().rfind(std::string("[Extras]\r\nHotkeys=0\r\nShuffle=1\r\n; по-своему\r\n"), 0), 0u)
      << ReadIni();
}

TEST_F(Options, ShuffleTurnedOnIsANewRoundFromTheCurrentEntryAndOffIsTheListsOrder) {
  std::vector<std::string> pictures;
  std::string list = "[FileList]\r\n";
  for (int i = 0; i < 12; ++i) {
    pictures.push_back(Pic("p" + std::to_string(i) + ".bmp"));
    list += std::to_string(i) + "=" + pictures.back() + "\r\n";
  }
  // Twelve entries, with the one at index 3 current. So many make it very unlikely that a shuffled
  // round comes out in the list's order by chance.
  WriteIni("[OPTIONS]\r\nSort=0\r\nLastWallp=3\r\n[Extras]\r\nHotkeys=0\r\n" + list);
  Start("/AUTORUN");
  ASSERT_EQ(form->ListBox1.ItemIndex(), 3);
  ASSERT_TRUE(Open());
  Press(W::kShuffle);
  Press(W::kApply);
  std::vector<int> round;
  // Twelve steps are exactly one round. An index that came twice would push another out, and the
  // sorted copy would no longer be 0 to 11.
  for (int i = 0; i < 12; ++i) {
    form->SpeedButton2Click();
    round.push_back(form->ListBox1.ItemIndex());
  }
  std::vector<int> sorted = round;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) << "each once";
  EXPECT_NE(round.front(), 3) << "not beginning with the entry shown";
  EXPECT_NE(round, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3}))
      << "not the list's order";
  Press(W::kShuffle);
  Press(W::kApply);
  // The current entry is now the last of the shuffled round, which may be any index. The remainder
  // covers the list's end: from 11 the next is 0.
  const int at = form->ListBox1.ItemIndex();
  form->SpeedButton2Click();
  EXPECT_EQ(form->ListBox1.ItemIndex(), (at + 1) % 12) << "the list's order, from where it stands";
}

// The keys of a dialog, as the program's own loop hands them to the dialog
// manager: Tab, Space on a check box, a mnemonic, Enter for OK, Escape for
// Cancel.
TEST_F(Options, TheKeyboardWorksItAsADialog) {
  WriteIni("[Extras]\r\nHotkeys=0\r\n" + FileList({Jpeg("a.jpg", 8, 8)}));
  Start("/AUTORUN");
  HWND window = Open();
  ASSERT_TRUE(window);
  // The keys are posted, not sent, because the dialog manager sees only what the program's loop
  // takes from the queue. The focus is read once, before the key-down, so that the key-up goes to
  // the same control even if the focus moves.
  auto key = [&](UINT down, WPARAM vk, LPARAM flags = 0) {
    HWND focus = GetFocus();
    PostMessageW(focus ? focus : window, down, vk, flags | 1);
    // Bits 30 and 31 mark a key that was down and is now released; the low 1 is the repeat count.
    PostMessageW(focus ? focus : window, down == WM_KEYDOWN ? WM_KEYUP : WM_SYSKEYUP, vk,
                 flags | 0xC0000001);
    Application::Get().ProcessMessages();
  };
  SetFocus(Item(W::kShuffle));
  key(WM_KEYDOWN, VK_SPACE);
  EXPECT_TRUE(Checked(W::kShuffle)) << "Space toggles";
  key(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(GetFocus(), Item(W::kEach)) << "Tab goes to the next control";
  // Alt and the underlined letter of "&Поворачивать фотографии...": the focus
  // and a click. (Wine's dialog manager matches a Cyrillic mnemonic by its
  // capital only, where Windows takes either.)
  PostMessageW(GetFocus(), WM_SYSCHAR, L'П', 1 << 29);
  Application::Get().ProcessMessages();
  EXPECT_EQ(GetFocus(), Item(W::kExif)) << "its mnemonic";
  // The mnemonic's click has cleared the box, so it was ticked before: that is the default where
  // the file says nothing of it.
  EXPECT_FALSE(Checked(W::kExif));
  key(WM_KEYDOWN, VK_RETURN);
  EXPECT_FALSE(form->Options()->Handle()) << "Enter is OK";
  EXPECT_TRUE(form->Extras().shuffle);
  EXPECT_FALSE(form->Extras().upright);

  window = Open();
  SetFocus(Item(W::kPng));
  key(WM_KEYDOWN, VK_SPACE);
  key(WM_KEYDOWN, VK_ESCAPE);
  EXPECT_FALSE(form->Options()->Handle()) << "Escape is Cancel";
  EXPECT_FALSE(form->Extras().formats.png);
}

TEST_F(Options, ACombinationHeldSinceTheStartIsNamedWhenTheWindowOpens) {
  WriteIni(FileList({Jpeg("a.jpg", 8, 8)}));
  // Taken before the start, so the program already fails to get its default Next key while
  // starting. The message must then be there on opening, without any Apply.
  ASSERT_TRUE(RegisterHotKey(nullptr, 9, MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_RIGHT));
  Start("/AUTORUN");
  ASSERT_TRUE(Open());
  EXPECT_NE(Said().find("Ctrl+Alt+Shift+Right"), std::string::npos) << Said();
  Press(W::kShuffle);
  // The key is still held elsewhere, yet OK closes the window. Only a problem with what was just
  // changed may keep it open.
  Press(IDOK);
  EXPECT_FALSE(form->Options()->Handle()) << "a change of something else closes it";
  // The registration belongs to the thread, which goes on to run other tests, and would keep this
  // default key from them.
  UnregisterHotKey(nullptr, 9);
}

TEST_F(Options, ThePlaceIsShownTakenWithADecimalCommaAndRefusedOutOfRange) {
  WriteIni("[Extras]\r\nHotkeys=0\r\nLocation=55.75,37.62\r\n" + FileList({Jpeg("a.jpg", 8, 8)}));
  Start("/AUTORUN");
  ASSERT_TRUE(Open());
  auto text = [&](int id) {
    wchar_t t[64] = L"";
    GetWindowTextW(Item(id), t, 64);
    return FromWide(t);
  };
  EXPECT_EQ(text(W::kLatitude), "55.75");
  EXPECT_EQ(text(W::kLongitude), "37.62");
  // The comma here is a decimal sign, but in the file it parts the two numbers, so the value must
  // be written with a point: 59.94,30.31. The space before the longitude is dropped.
  SetWindowTextW(Item(W::kLatitude), L"59,94");
  SetWindowTextW(Item(W::kLongitude), L" 30.31");
  Press(W::kApply);
  EXPECT_EQ(Said(), "");
  ASSERT_TRUE(form->Extras().location);
  EXPECT_DOUBLE_EQ(form->Extras().location->latitude, 59.94);
  EXPECT_NE(ReadIni().find("Location=59.94,30.31\r\n"), std::string::npos) << ReadIni();
  SetWindowTextW(Item(W::kLatitude), L"100");
  Press(W::kApply);
  EXPECT_NE(Said().find("широта от -90 до 90"), std::string::npos) << Said();
  // The longitude was still valid, but one bad field refuses the place as a whole, and the last
  // good one stays.
  EXPECT_DOUBLE_EQ(form->Extras().location->latitude, 59.94) << "nothing taken";
  SetWindowTextW(Item(W::kLatitude), L"");
  SetWindowTextW(Item(W::kLongitude), L"");
  Press(W::kApply);
  EXPECT_FALSE(form->Extras().location) << "both empty: no place";
  // The key stays in the file with an empty value instead of being removed.
  EXPECT_NE(ReadIni().find("Location=\r\n"), std::string::npos) << ReadIni();
}
