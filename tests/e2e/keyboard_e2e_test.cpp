// The window from the keyboard alone, keys pressed through the X server.
#include "e2e_fixture.h"

namespace {

class KeyboardE2E : public E2E {
 protected:
  static bool Press(const std::string& keys) {
    // The virtual desktop's X window takes the keys wherever the pointer rests.
    return testutil::Xdotool("mousemove 5 5 key --clearmodifiers " + keys);
  }
  // Presses `key` and waits until the focus has moved off `from`.
  static HWND PressAndFollow(HWND w, const std::string& key, HWND from) {
    if (!Press(key)) return nullptr;
    HWND now = nullptr;
    WaitFor([&] { return (now = testutil::FocusOf(w)) != from; }, 30);
    return now;
  }
  static std::vector<HWND> Named(HWND w, std::initializer_list<const char*> names) {
    std::vector<HWND> out;
    for (const char* n : names) out.push_back(Control(w, n));
    return out;
  }
};

}  // namespace

TEST_F(KeyboardE2E, TabWalksTheControlsEnterPressesAButtonAndCollapsingDropsTheFocus) {
  const std::string a = Pic("a.bmp"), b = Pic("b.bmp"), c = Pic("c.bmp");
  testutil::WriteBytes(ini, "[FileList]\r\n0=" + a + "\r\n1=" + b + "\r\n2=" + c + "\r\n");
  Program p(exe, "");
  HWND w = ShowExpanded(p);
  ASSERT_TRUE(w);
  HWND list = Control(w, "ListBox1");
  const std::vector<HWND> ring =
      Named(w, {"SpeedButton8", "SpeedButton7", "SpeedButton1", "SpeedButton3", "SpeedButton2",
                "SpeedButton4", "SpeedButton5", "Edit1",        "ComboBox1",    "Button1",
                "Button7",      "Button2",      "Button3",      "Button9",      "Button8",
                "Button10",     "ListBox1",     "CheckBox3",    "CheckBox2",    "CheckBox1"});

  // Tab from the first control through every one and round to the first again.
  HWND focus = testutil::FocusOf(w);
  std::vector<HWND> seen;
  for (size_t i = 0; i <= ring.size(); ++i) {
    focus = PressAndFollow(w, "Tab", focus);
    seen.push_back(focus);
  }
  // Before the first Tab the window itself may hold the focus; from there the
  // first Tab goes to the first control.
  ASSERT_EQ(seen.size(), ring.size() + 1);
  EXPECT_EQ(std::vector<HWND>(seen.begin(), seen.end() - 1), ring);
  EXPECT_EQ(seen.back(), ring.front());
  focus = PressAndFollow(w, "shift+Tab", focus);
  EXPECT_EQ(focus, ring.back());

  // Enter on "Реверс" reverses the list.
  while (focus != Control(w, "Button9") && focus) focus = PressAndFollow(w, "shift+Tab", focus);
  ASSERT_EQ(focus, Control(w, "Button9"));
  ASSERT_TRUE(Press("Return"));
  EXPECT_TRUE(WaitFor([&] { return ListEntries(list) == std::vector<std::string>{c, b, a}; }, 50));

  // The list focused, then the window collapsed: Down reaches no unseen list.
  focus = PressAndFollow(w, "Tab", focus);  // "Очистить"
  focus = PressAndFollow(w, "Tab", focus);  // "Отмена"
  focus = PressAndFollow(w, "Tab", focus);
  ASSERT_EQ(focus, list);
  const int current = Current(list);
  Click(Control(w, "SpeedButton4"));
  ASSERT_TRUE(WaitHeight(w, 89));
  EXPECT_NE(testutil::FocusOf(w), list);
  ASSERT_TRUE(Press("Down"));
  // Keys are taken in order: once the Tab after it has moved the focus, the
  // Down has been handled.
  const HWND before = testutil::FocusOf(w);
  ASSERT_NE(PressAndFollow(w, "Tab", before), before);
  EXPECT_EQ(Current(list), current);

  // Alt+F4 is the system's close command: the program closes as it always did.
  ASSERT_TRUE(Press("alt+F4"));
  EXPECT_EQ(p.WaitExit(10000), 0);
  EXPECT_NE(testutil::ReadBytes(ini).find("[FileList]\r\n0=" + c), std::string::npos);
}
