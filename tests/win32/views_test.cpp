// The two views and the position rule, against the work area of the virtual
// desktop with its taskbar.
#include "form_fixture.h"

namespace {

class Views : public FormTest {
 protected:
  RECT wa{};
  void SetUp() override {
    FormTest::SetUp();
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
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
  MoveTo(wa.left + 100, wa.bottom - 390);
  form->SpeedButton4Click();
  RECT r = Outer();
  EXPECT_EQ(r.left, wa.left + 100);
  EXPECT_EQ(r.bottom, wa.bottom - 301);
}

TEST_F(Views, ShowingAnExpandedWindowKeepsItExpandedAtTheRightEdge) {
  form->SpeedButton4Click();
  MoveTo(wa.left + 100, wa.top + 50);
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
  SetWindowPos(form->Handle(), nullptr, 0, 0, w, 390, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Outer().bottom, wa.bottom);
  EXPECT_EQ(Outer().left, 200);
}

TEST_F(Views, MinimizeHidesToTheTrayInsteadOfMinimizing) {
  SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(Visible());
  EXPECT_TRUE(form->InTray);
  EXPECT_FALSE(IsIconic(form->Handle()));
  EXPECT_EQ(Height(), 89);
}
