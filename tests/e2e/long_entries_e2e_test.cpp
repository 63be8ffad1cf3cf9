// Entries longer than any fixed buffer, through the real program: start-up with
// them in the settings file, Next onto them, the list-file dialogs, and close.
#include "e2e_fixture.h"

namespace {

using LongEntriesE2E = E2E;
using Strings = std::vector<std::string>;

}  // namespace

TEST_F(LongEntriesE2E, StartNextLoadSaveAndCloseKeepThemWhole) {
  auto long_entry = [&](size_t n, char tag) {
    std::string s = dir / std::string(1, tag) + "-";
    while (s.size() < n - 4) s += "ёжик_";
    s.resize(n - 4);
    return s + ".jpg";
  };
  const std::string a = dir / "a.bmp";
  testutil::WriteSolidBmp(a, 16, 16, 0, 0, 255);
  const std::string l600 = long_entry(600, 'a'), l2047 = long_entry(2047, 'b'),
                    l5000 = long_entry(5000, 'c');
  testutil::WriteBytes(ini, "[FileList]\r\n0=" + l5000 + "\r\n1=" + a + "\r\n2=" + l600 + "\r\n");

  {
    Program p(exe, "");
    HWND w = WaitVisible(p);
    ASSERT_TRUE(w) << "start-up with long entries in the settings file";
    HWND list = Control(w, "ListBox1");
    ASSERT_EQ(ListEntries(list), (Strings{l5000, a}));

    // Next onto the long entry and back.
    for (int want : {1, 0, 1, 0}) {
      Click(Control(w, "SpeedButton2"));
      ASSERT_TRUE(WaitFor([&] { return Current(list) == want; }, 50)) << want;
    }

    // "Загрузить" a list file of long lines, then Next through them.
    const std::string file = dir / "long.txt";
    testutil::WriteBytes(file, l5000 + "\r\n" + l2047 + "\r\n" + l600 + "\r\n");
    PostMessageW(Control(w, "Button2"), BM_CLICK, 0, 0);
    HWND open = WaitDialog(p.Pid());
    ASSERT_TRUE(open);
    Choose(open, file);
    ASSERT_TRUE(WaitFor([&] { return ListEntries(list).size() == 5; }));
    EXPECT_EQ(ListEntries(list), (Strings{l5000, l2047, l600, l5000, a}));
    for (int want : {1, 2, 3}) {
      Click(Control(w, "SpeedButton2"));
      ASSERT_TRUE(WaitFor([&] { return Current(list) == want; }, 50)) << want;
    }

    // "Сохранить" writes every entry whole.
    PostMessageW(Control(w, "Button3"), BM_CLICK, 0, 0);
    HWND save = WaitDialog(p.Pid());
    ASSERT_TRUE(save);
    const std::string saved = dir / "saved.txt";
    Choose(save, saved);
    ASSERT_TRUE(WaitFor([&] { return testutil::Exists(saved); }));
    ASSERT_TRUE(WaitFor([&] {
      return testutil::ReadBytes(saved) ==
             l5000 + "\r\n" + l2047 + "\r\n" + l600 + "\r\n" + l5000 + "\r\n" + a + "\r\n";
    }));

    // Close: the pruned list goes to the settings file, its first entry whole.
    PostMessageW(w, WM_CLOSE, 0, 0);
    ASSERT_EQ(p.WaitExit(10000), 0);
    const std::string text = testutil::ReadBytes(ini);
    EXPECT_NE(text.find("[FileList]\r\n0=" + l5000 + "\r\n1=" + a + "\r\n"), std::string::npos);
  }
  {
    // The next run reads the entry back whole, and keeps it so.
    Program p(exe, "");
    HWND w = WaitVisible(p);
    ASSERT_TRUE(w);
    EXPECT_EQ(ListEntries(Control(w, "ListBox1")), (Strings{l5000, a}));
    PostMessageW(w, WM_CLOSE, 0, 0);
    ASSERT_EQ(p.WaitExit(10000), 0);
    EXPECT_NE(testutil::ReadBytes(ini).find("[FileList]\r\n0=" + l5000 + "\r\n1=" + a + "\r\n"),
              std::string::npos);
  }
}
