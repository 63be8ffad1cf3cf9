// The two views and the position rule, against the work area of the virtual
// desktop with its taskbar.
#include "form_fixture.h"

namespace {

class Views : public FormTest {
 protected:
  // Read anew for each test, as the fixture is built, before SetUp starts the form.
  RECT wa = WorkArea();
  void SetUp() override {
    FormTest::SetUp();
    WriteIni(FileList({Jpeg("a.jpg", 64, 48), Jpeg("b.jpg", 64, 48)}));
    Start();
  }
  RECT Outer() const {
    RECT r;
    GetWindowRect(form->Handle(), &r);
    return r;
  }
  int Height() const { return Outer().bottom - Outer().top; }
  void MoveTo(int x, int y) {
    SetWindowPos(form->Handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  void ExpectCompactInTheCorner() {
    RECT r = Outer();
    EXPECT_EQ(r.right - r.left, 628);
    EXPECT_EQ(r.bottom - r.top, 89);
    EXPECT_EQ(r.right, wa.right);
    EXPECT_EQ(r.bottom, wa.bottom);
  }
};

}  // namespace

TEST_F(Views, TheWorkAreaLeavesOutTheTaskbar) {
  EXPECT_LT(wa.bottom, GetSystemMetrics(SM_CYSCREEN)) << "the tests run in the shell desktop";
  ExpectCompactInTheCorner();
}

TEST_F(Views, HidingTheExpandedWindowAndShowingItAgainBringsItBackCompact) {
  // This click toggles the two views: compact, 89 high, and expanded, 390 high.
  form->SpeedButton4Click();
  MoveTo(wa.left + 100, wa.top + 50);
  form->HideToTray();
  EXPECT_FALSE(Visible());
  EXPECT_TRUE(form->InTray);
  form->ShowMainWindow();
  EXPECT_TRUE(Visible());
  EXPECT_FALSE(form->InTray);
  ExpectCompactInTheCorner();
}

TEST_F(Views, ExpandingInTheCornerGrowsUpwardAndCollapsingReturnsToIt) {
  form->SpeedButton4Click();
  RECT r = Outer();
  EXPECT_EQ(r.bottom - r.top, 390);
  EXPECT_EQ(r.bottom, wa.bottom);
  EXPECT_EQ(r.right, wa.right);
  form->SpeedButton4Click();
  ExpectCompactInTheCorner();
}

TEST_F(Views, CollapsingAwayFromTheRightEdgeKeepsTheTop) {
  form->SpeedButton4Click();
  // Puts the expanded window's bottom on the work area's edge but its left side far from the right
  // corner.
  MoveTo(wa.left + 100, wa.bottom - 390);
  form->SpeedButton4Click();
  RECT r = Outer();
  EXPECT_EQ(r.left, wa.left + 100);
  // The top stays at wa.bottom - 390 and the height falls to 89, so the bottom is at wa.bottom -
  // 390 + 89 = wa.bottom - 301.
  EXPECT_EQ(r.bottom, wa.bottom - 301);
}

TEST_F(Views, ShowingAnExpandedWindowKeepsItExpandedAtTheRightEdge) {
  form->SpeedButton4Click();
  MoveTo(wa.left + 100, wa.top + 50);
  // Called without hiding first; the window was never in the tray, so the expanded view is kept.
  form->ShowMainWindow();
  RECT r = Outer();
  EXPECT_EQ(r.bottom - r.top, 390);
  EXPECT_EQ(r.right, wa.right);
  EXPECT_EQ(r.top, wa.bottom - 390) << "the position rule lifts it off the taskbar";
}

TEST_F(Views, TheTitleAfterExpandingAndCollapsing) {
  form->SpeedButton4Click();
  EXPECT_EQ(form->Label3.Text(), "Veldmuro v1.2 By Quenorth");
  form->SpeedButton4Click();
  EXPECT_EQ(form->Label3.Text(), "Veldmuro v1.2 By Quenorth - 1/2 - a.jpg [64x48]");
}

TEST_F(Views, EveryMoveAndResizeFollowsThePositionRule) {
  const int w = 628, h = 89;
  // Snapping takes in a gap of 10 pixels and leaves one of 11. With the width of 628, x = wa.right
  // - 638 leaves a gap of 10 on the right and becomes wa.right - 628. The coordinate not under
  // test has to come back unchanged.
  struct Case {
    const char* name;
    int x, y;
    int want_x, want_y;
  } cases[] = {
      {"10 from the left snaps", wa.left + 10, 300, wa.left, 300},
      {"11 from the left stays", wa.left + 11, 300, wa.left + 11, 300},
      {"beyond the left edge", wa.left - 500, 300, wa.left, 300},
      {"10 from the right snaps", wa.right - w - 10, 300, wa.right - w, 300},
      {"beyond the right edge", wa.right - 100, 300, wa.right - w, 300},
      {"10 from the top snaps", 200, wa.top + 10, 200, wa.top},
      {"beyond the top edge", 200, wa.top - 40, 200, wa.top},
      {"11 above the taskbar stays", 200, wa.bottom - h - 11, 200, wa.bottom - h - 11},
      {"10 above the taskbar snaps", 200, wa.bottom - h - 10, 200, wa.bottom - h},
      {"over the taskbar", 200, wa.bottom - 20, 200, wa.bottom - h},
  };
  for (const Case& c : cases) {
    MoveTo(c.x, c.y);
    RECT r = Outer();
    EXPECT_EQ(r.left, c.want_x) << c.name;
    EXPECT_EQ(r.top, c.want_y) << c.name;
  }
  // A resize that would reach below the work area moves the window up.
  MoveTo(200, wa.bottom - h);
  // The top is kept by the call itself, so growing from 89 to 390 would reach 301 pixels below the
  // work area; the position rule has to lift the window by that much.
  SetWindowPos(form->Handle(), nullptr, 0, 0, w, 390, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Outer().bottom, wa.bottom);
  EXPECT_EQ(Outer().left, 200);
}

TEST_F(Views, MinimizeHidesToTheTrayInsteadOfMinimizing) {
  SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(Visible());
  EXPECT_TRUE(form->InTray);
  EXPECT_FALSE(IsIconic(form->Handle()));
  // A minimized window would report another rectangle, so the unchanged height also shows that it
  // was hidden as it stood.
  EXPECT_EQ(Height(), 89);
}

namespace {
std::string FontOf(HWND h, int* height, bool* bold) {
  LOGFONTW lf{};
  // Zeroed first: if the window has no font set, GetObjectW fails and the face name stays empty,
  // so the comparison fails cleanly. A negative lfHeight is a character height, hence the change
  // of sign below.
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  *height = -lf.lfHeight;
  *bold = lf.lfWeight >= FW_BOLD;
  return FromWide(lf.lfFaceName);
}
}  // namespace

TEST_F(Views, CaptionsHintsAndFonts) {
  struct Case {
    const Control* control;
    const char* caption;
  } captions[] = {
      {&form->Button1, "Добавить"},
      {&form->Button7, "Удалить"},
      {&form->Button2, "Загрузить"},
      {&form->Button3, "Сохранить"},
      {&form->Button9, "Реверс"},
      {&form->Button8, "Очистить"},
      {&form->Button10, "Отмена"},
      {&form->Label2, "Интервал в сек."},
      {&form->Label1, "Расположение:"},
      {&form->CheckBox3, "Очищать список при добавлении файлов"},
      {&form->CheckBox2, "Сортировать список обоев"},
      {&form->CheckBox1, "Автозапуск с системой"},
  };
  for (const Case& c : captions) EXPECT_EQ(c.control->Text(), c.caption);

  struct Hint {
    HWND control;
    const char* text;
  } hints[] = {
      {form->SpeedButton8.Handle(), "Свернуть в трей"},
      {form->SpeedButton7.Handle(), "Выйти из программы"},
      {form->SpeedButton1.Handle(), "Предыдущие обои по списку"},
      {form->SpeedButton3.Handle(), "Запустить/остановить автоматическую смену обоев"},
      {form->SpeedButton2.Handle(), "Следующие обои по списку"},
      {form->SpeedButton4.Handle(), "Показать/Скрыть список файлов и опции программы"},
      {form->SpeedButton5.Handle(), "Обновить текущие обои"},
      {form->Button1.Handle(), "Добавить выбранные обои в список"},
      {form->Button7.Handle(), "Удалить выбранные обои из списка"},
      {form->Button9.Handle(), "Перевернуть список"},
      {form->Button8.Handle(), "Удалить все обои из списка"},
      {form->Button10.Handle(), "Восстановить список последних обоев"},
  };
  for (const Hint& h : hints) EXPECT_EQ(form->Hint.Get(h.control), h.text);
  // Button2 has a caption but no hint, and the lookup then gives an empty string.
  EXPECT_EQ(form->Hint.Get(form->Button2.Handle()), "") << "no hint";

  int height;
  bool bold;
  EXPECT_EQ(FontOf(form->Handle(), &height, &bold), "MS Sans Serif");
  EXPECT_EQ(height, 11);
  EXPECT_FALSE(bold);
  EXPECT_EQ(FontOf(form->Label3.Handle(), &height, &bold), "Arial");
  EXPECT_EQ(height, 13);
  EXPECT_TRUE(bold);
  EXPECT_EQ(FontOf(form->Button1.Handle(), &height, &bold), "MS Sans Serif");
}

TEST_F(Views, TheSplitterMovesBetweenThePanesMinimumWidths) {
  form->SpeedButton4Click();
  HWND splitter = form->Splitter1.Handle();
  // Takes the bar one pixel in and lets go with its left edge at x.
  auto drag_to = [&](int x) {
    RECT r;
    GetWindowRect(splitter, &r);
    // Turns both corners from screen into the form's client coordinates, the ones in which x is
    // given.
    MapWindowPoints(HWND_DESKTOP, form->Handle(), reinterpret_cast<POINT*>(&r), 2);
    // Mouse positions are relative to the bar, grabbed at pixel 1. From 300 to 0 the move is 0 -
    // 300 + 1 = -299; the cast to short and then WORD keeps that sign in the 16-bit half of
    // lParam.
    const LPARAM to = MAKELPARAM(static_cast<WORD>(static_cast<short>(x - r.left + 1)), 10);
    SendMessageW(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 10));
    SendMessageW(splitter, WM_MOUSEMOVE, MK_LBUTTON, to);
    SendMessageW(splitter, WM_LBUTTONUP, 0, to);
  };
  auto width = [](HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return static_cast<int>(r.right - r.left);
  };
  drag_to(300);
  // The left pane begins at 105, so with the bar at 300 it is 195 wide. The bar takes 3 more, and
  // the right pane ends at 626, which leaves it 323.
  EXPECT_EQ(width(form->Panel5.Handle()), 300 - 105);
  EXPECT_EQ(width(form->Panel5.Handle()) + 3 + width(form->Panel4.Handle()), 626 - 105);
  // Far beyond the pane's left side, so the bar stops where the pane still has its minimum of 20;
  // the drag to 700 does the same on the right.
  drag_to(0);
  EXPECT_EQ(width(form->Panel5.Handle()), 20);
  drag_to(700);
  EXPECT_EQ(width(form->Panel4.Handle()), 20);
  EXPECT_EQ(width(form->Image1.Handle()), 18) << "the preview fills its pane";
}

TEST_F(Views, AChangedWorkAreaPutsTheWindowShownOrHiddenBackInsideIt) {
  // The work area set here is this process's own under Wine, which is the
  // program's process in these tests.
  struct Restore {
    RECT r;
    // Runs however the test ends, so a failure here does not leave later tests with a smaller work
    // area.
    ~Restore() { SystemParametersInfoW(SPI_SETWORKAREA, 0, &r, 0); }
  } restore{wa};
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    if (!shown) form->HideToTray();
    RECT smaller = wa;
    // Both sizes are cut from the original area. The hidden pass takes off 200 instead of 120, so
    // the window left by the first pass reaches below the new edge and has to move again.
    smaller.bottom -= shown ? 120 : 200;
    smaller.right -= 40;
    SystemParametersInfoW(SPI_SETWORKAREA, 0, &smaller, 0);
    // The call above asks for no broadcast (its last argument is 0), so the form is told of the
    // change by hand.
    SendMessageW(form->Handle(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    RECT r = Outer();
    EXPECT_LE(r.bottom, smaller.bottom);
    EXPECT_LE(r.right, smaller.right);
    EXPECT_EQ(r.bottom, smaller.bottom) << "snapped to the new edge";
  }
}

TEST_F(Views, TheTitleTextShowsTheMoveCursor) {
  // The way the system asks: the control under the pointer first, then its parents.
  for (HWND h : {form->Panel6.Handle(), form->Label3.Handle()}) {
    // Reset before each control, so the move cursor left by the previous one can't pass the test.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // System cursors are shared and load as the same handle each time, so comparing handles is
    // enough.
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEALL));
  }
}

TEST_F(Views, TabWalksTheVisibleControlsInTheirVisualOrder) {
  TForm1& f = *form;
  const std::vector<HWND> compact = {
      f.SpeedButton8.Handle(), f.SpeedButton7.Handle(), f.SpeedButton1.Handle(),
      f.SpeedButton3.Handle(), f.SpeedButton2.Handle(), f.SpeedButton4.Handle(),
      f.SpeedButton5.Handle(), f.Edit1.Handle(),        f.ComboBox1.Handle()};
  std::vector<HWND> expanded = compact;
  for (HWND h : {f.Button1.Handle(), f.Button7.Handle(), f.Button2.Handle(), f.Button3.Handle(),
                 f.Button9.Handle(), f.Button8.Handle(), f.Button10.Handle(), f.ListBox1.Handle(),
                 f.CheckBox3.Handle(), f.CheckBox2.Handle(), f.CheckBox1.Handle()})
    expanded.push_back(h);
  auto walk = [&](bool back) {
    // With no control given, the search returns the form's first tab stop. Hidden controls are
    // skipped, which is why the compact view has the shorter list.
    const HWND first = GetNextDlgTabItem(f.Handle(), nullptr, FALSE);
    std::vector<HWND> seen{first};
    // The walk ends when it comes round to the first control. The size limit stops a ring that
    // never returns there, and the extra entry then fails the comparison.
    for (HWND h = first; seen.size() <= expanded.size();) {
      h = GetNextDlgTabItem(f.Handle(), h, back);
      if (!h || h == first) break;
      seen.push_back(h);
    }
    return seen;
  };
  EXPECT_EQ(walk(false), compact);
  f.SpeedButton4Click();
  EXPECT_EQ(walk(false), expanded);
  // Shift+Tab walks the same ring backwards.
  std::vector<HWND> back = {expanded.front()};
  // The first control stays in front and the rest follow in reverse; rend() - 1 leaves out the
  // first, so a, b, c becomes a, c, b.
  back.insert(back.end(), expanded.rbegin(), expanded.rend() - 1);
  EXPECT_EQ(walk(true), back);
}

TEST_F(Views, CollapsingHidesTheLowerPanesAndTakesTheFocusOutOfThem) {
  TForm1& f = *form;
  EXPECT_FALSE(IsWindowVisible(f.ListBox1.Handle()));
  f.SpeedButton4Click();
  EXPECT_TRUE(IsWindowVisible(f.ListBox1.Handle()));
  SetForegroundWindow(f.Handle());
  SetFocus(f.ListBox1.Handle());
  // Without the focus in the list beforehand, the check after collapsing would prove nothing.
  ASSERT_EQ(GetFocus(), f.ListBox1.Handle());
  f.SpeedButton4Click();
  for (HWND pane : {f.Panel1.Handle(), f.Panel3.Handle(), f.Panel4.Handle(), f.Panel5.Handle(),
                    f.Splitter1.Handle()})
    EXPECT_FALSE(IsWindowVisible(pane));
  // The focus goes to the button that toggles the view, which stays visible in both.
  EXPECT_EQ(GetFocus(), f.SpeedButton4.Handle());
  // Arrow keys now reach nothing of the list.
  const int current = f.ListBox1.ItemIndex();
  // Sent to whatever holds the focus, as a real key press would be; the list's selection must not
  // follow.
  SendMessageW(GetFocus(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(f.ListBox1.ItemIndex(), current);
}
