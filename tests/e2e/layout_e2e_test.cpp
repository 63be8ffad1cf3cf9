// The main window's layout, read from outside the program control by control.
#include "e2e_fixture.h"
#include "picture_fixtures.h"

namespace {

// A control's rectangle in its parent's client coordinates.
RECT InParent(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  // Passing 2 treats the RECT as two points, so both corners move from screen to parent
  // coordinates in one call and the width and height stay as they were.
  MapWindowPoints(HWND_DESKTOP, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Real pointer input: to `pt`, then a small move, as a resting hand makes, so
// that the window under the pointer sees it move there.
bool RestAt(POINT pt) {
  // The pointer ends 2 pixels right of and 1 below `pt`, so a caller's target needs at least that
  // much room around it.
  return testutil::Xdotool("mousemove " + std::to_string(pt.x) + " " + std::to_string(pt.y) +
                           " sleep 0.2 mousemove " + std::to_string(pt.x + 2) + " " +
                           std::to_string(pt.y + 1));
}

using Layout = E2E;

}  // namespace

// Compact, expanded and compact again in one run: the corner is checked at each stage, the table
// only while expanded, when the lower panels have room.
TEST_F(Layout, EveryControlWhereTheTableHasItInBothViews) {
  std::string sea = dir / "sea.jpg";
  testutil::WriteBytes(sea, fixtures::EncodeJpeg(fixtures::MakePixels(1024, 768)));
  testutil::WriteBytes(ini, "[FileList]\r\n0=" + sea + "\r\n");
  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);

  RECT wa = WorkArea(), outer, client;
  GetWindowRect(w, &outer);
  EXPECT_EQ(outer.right, wa.right) << "compact view sits in the bottom-right corner";
  EXPECT_EQ(outer.bottom, wa.bottom);
  EXPECT_EQ(outer.right - outer.left, 628);
  EXPECT_EQ(outer.bottom - outer.top, 89);
  EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a plain border style alone would fail
  // this as well.
  EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));
  testutil::SaveScreenshot(testutil::ArtifactPath("layout_compact.bmp"));

  Click(Control(w, "SpeedButton4"));
  ASSERT_TRUE(WaitHeight(w, 390));
  GetWindowRect(w, &outer);
  GetClientRect(w, &client);
  EXPECT_EQ(outer.bottom, wa.bottom) << "grows upward from the corner";
  EXPECT_EQ(client.right, 626);
  EXPECT_EQ(client.bottom, 388);
  // The height can be right before the controls have painted; the pause gives them time to appear
  // in the screenshot.
  Sleep(300);
  testutil::SaveScreenshot(testutil::ArtifactPath("layout_expanded.bmp"));

  // Positions count from the parent's client area, so the rows of the window's own children must
  // add up to the client size checked above: 89 + 238 + 61 = 388 down, 105 + 249 + 3 + 269 = 626
  // across. Changing one panel means changing its neighbours too.
  struct Expect {
    const char* name;
    const char* parent;  // "" for the window itself
    int x, y, w, h;      // -1: sized by the system or to the text
  } table[] = {
      {"Panel2", "", 0, 0, 626, 89},
      {"Panel6", "Panel2", 1, 1, 624, 24},
      {"Label3", "Panel6", 8, 5, -1, -1},
      {"SpeedButton8", "Panel6", 576, 0, 23, 22},
      {"SpeedButton7", "Panel6", 600, 0, 23, 22},
      {"GroupBox3", "Panel2", 8, 32, 241, 49},
      {"SpeedButton1", "GroupBox3", 8, 8, 33, 33},
      {"SpeedButton3", "GroupBox3", 56, 8, 33, 33},
      {"SpeedButton2", "GroupBox3", 104, 8, 33, 33},
      {"SpeedButton4", "GroupBox3", 152, 8, 33, 33},
      {"SpeedButton5", "GroupBox3", 200, 8, 33, 33},
      {"GroupBox6", "Panel2", 256, 32, 361, 49},
      {"Label2", "GroupBox6", 8, 24, -1, -1},
      {"Edit1", "GroupBox6", 96, 16, 65, 21},
      {"UpDown1", "GroupBox6", 161, 16, 16, 21},
      {"Label1", "GroupBox6", 184, 24, -1, -1},
      {"ComboBox1", "GroupBox6", 272, 16, 81, -1},
      {"Panel1", "", 0, 327, 626, 61},
      {"GroupBox5", "Panel1", 8, 8, 609, 41},
      {"CheckBox3", "GroupBox5", 8, 16, 233, 17},
      {"CheckBox2", "GroupBox5", 256, 16, 169, 17},
      {"CheckBox1", "GroupBox5", 456, 16, 145, 17},
      {"Panel3", "", 0, 89, 105, 238},
      {"GroupBox2", "Panel3", 8, 3, 89, 63},
      {"Button1", "GroupBox2", 7, 12, 75, 20},
      {"Button7", "GroupBox2", 7, 36, 75, 20},
      {"GroupBox1", "Panel3", 8, 72, 89, 63},
      {"Button2", "GroupBox1", 8, 12, 75, 20},
      {"Button3", "GroupBox1", 8, 36, 75, 20},
      {"Button9", "Panel3", 16, 144, 75, 20},
      {"GroupBox4", "Panel3", 8, 171, 89, 63},
      {"Button8", "GroupBox4", 7, 12, 75, 20},
      {"Button10", "GroupBox4", 7, 36, 75, 20},
      {"Panel5", "", 105, 89, 249, 238},
      {"ListBox1", "Panel5", 1, 1, 247, 236},
      {"Splitter1", "", 354, 89, 3, 238},
      {"Panel4", "", 357, 89, 269, 238},
      {"Image1", "Panel4", 1, 1, 267, 236},
  };
  for (const Expect& e : table) {
    SCOPED_TRACE(e.name);
    HWND h = Control(w, e.name);
    ASSERT_TRUE(h);
    HWND parent = *e.parent ? Control(w, e.parent) : w;
    // The rectangle below is measured against whatever parent the control really has, so the same
    // numbers under a wrong parent would pass without this check.
    EXPECT_EQ(GetParent(h), parent);
    RECT r = InParent(h);
    EXPECT_EQ(r.left, e.x);
    EXPECT_EQ(r.top, e.y);
    // A size of -1 skips only that dimension; the position is still compared.
    if (e.w >= 0) {
      EXPECT_EQ(r.right - r.left, e.w);
    }
    if (e.h >= 0) {
      EXPECT_EQ(r.bottom - r.top, e.h);
    }
    EXPECT_TRUE(IsWindowVisible(h));
  }

  Click(Control(w, "SpeedButton4"));
  ASSERT_TRUE(WaitHeight(w, 89));
  GetWindowRect(w, &outer);
  EXPECT_EQ(outer.bottom, wa.bottom) << "back in the corner";
  EXPECT_EQ(outer.right, wa.right);
}

TEST_F(Layout, TheListsHintShowsUnderThePointer) {
  const std::string sea = dir / "sea.bmp";
  testutil::WriteSolidBmp(sea, 16, 12, 0, 0, 255);
  testutil::WriteBytes(ini, "[FileList]\r\n0=" + sea + "\r\n");
  Program p(exe, "");
  HWND w = ShowExpanded(p);
  ASSERT_TRUE(w);
  // The tooltip follows the pointer through the program's message loop.
  const POINT centre = CentreOf(Control(w, "ListBox1"));
  ASSERT_TRUE(RestAt(centre));
  // (A tooltip answers no text from outside; the texts are checked in process.)
  RECT tip{};
  // Walks the top-level tooltip windows one after another. Other programs may have tooltips, and
  // this one may keep hidden ones, hence the test of both process and visibility. The match leaves
  // its rectangle in `tip` for the check below.
  EXPECT_TRUE(WaitFor(
      [&] {
        for (HWND h = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); h;
             h = FindWindowExW(nullptr, h, TOOLTIPS_CLASSW, nullptr)) {
          DWORD pid = 0;
          GetWindowThreadProcessId(h, &pid);
          if (pid == p.Pid() && IsWindowVisible(h)) return GetWindowRect(h, &tip) != FALSE;
        }
        return false;
      },
      50));
  EXPECT_LE(std::abs(tip.left - centre.x), 60) << "beside the pointer";
  testutil::SaveScreenshot(testutil::ArtifactPath("list_hint.bmp"));
}

// No stored picture is needed: what the drag left on the screen is compared with a fresh load at
// the same pane size, so the test holds for any width the splitter ends at.
TEST_F(Layout, AfterSplitterDragsThePaneShowsWhatLoadingTheEntryAgainShows) {
  const std::string sea = dir / "sea.jpg";
  testutil::WriteBytes(sea, fixtures::EncodeJpeg(fixtures::MakePixels(1024, 768)));
  testutil::WriteBytes(ini, "[FileList]\r\n0=" + sea + "\r\n");
  Program p(exe, "");
  HWND w = ShowExpanded(p);
  ASSERT_TRUE(w);
  HWND split = Control(w, "Splitter1"), image = Control(w, "Image1"), list = Control(w, "ListBox1");
  // Each drag starts where the last one ended. Unless a limit stops the splitter, it stands at
  // +120, -120 and -60 from its first place, so the pane is narrowed, widened past its first
  // width, then narrowed again.
  for (int by : {120, -240, 60}) {
    SCOPED_TRACE(by);
    RECT s, before, r;
    GetWindowRect(split, &s);
    GetWindowRect(image, &before);
    const int x = (s.left + s.right) / 2, y = (s.top + s.bottom) / 2;
    auto at = [](int px, int py) { return std::to_string(px) + " " + std::to_string(py); };
    // The stop halfway gives the drag a move between press and release, for 120 first to +60 and
    // then to +120.
    ASSERT_TRUE(testutil::Xdotool("mousemove " + at(x, y) + " sleep 0.2 mousedown 1 sleep 0.2 " +
                                  "mousemove " + at(x + by / 2, y) + " sleep 0.2 mousemove " +
                                  at(x + by, y) + " sleep 0.2 mouseup 1"));
    // `r` keeps the last reading, and both captures below use that one rectangle.
    ASSERT_TRUE(WaitFor(
        [&] {
          GetWindowRect(image, &r);
          return r.left != before.left;
        },
        30));
    const std::vector<uint32_t> dragged =
        testutil::Settled([&] { return testutil::ScreenPixels(r); });
    // The entry loaded again, as a click in the list does.
    SendMessageW(list, LB_SETCARETINDEX, 0, FALSE);
    // A list box sends no LBN_SELCHANGE for changes made by messages, so it is sent by hand,
    // straight to the main window although the list's parent is Panel5. SendMessageW returns only
    // once it has been handled, so the second capture comes after that.
    SendMessageW(w, WM_COMMAND, MAKEWPARAM(control_ids::IdOf("ListBox1"), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
    const RECT changed = testutil::ChangedArea(
        r, dragged, testutil::Settled([&] { return testutil::ScreenPixels(r); }));
    EXPECT_TRUE(IsRectEmpty(&changed)) << "stale pixels in " << changed.left << "," << changed.top
                                       << " - " << changed.right << "," << changed.bottom;
  }
  testutil::SaveScreenshot(testutil::ArtifactPath("splitter_dragged.bmp"));
}

TEST_F(Layout, TheTitleTextShowsTheMoveCursorAsTheTitleBarDoes) {
  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);
  // The cursor the program sets where the pointer rests.
  auto cursor_at = [](POINT pt) {
    RestAt(pt);
    WaitFor([&] {
      POINT at;
      return GetCursorPos(&at) && at.x == pt.x && at.y == pt.y;
    });
    return testutil::Settled([] {
      CURSORINFO ci{sizeof ci};
      // GetCursorInfo reports the cursor on the screen whichever process set it, where GetCursor
      // would answer for this thread. It needs the structure's size filled in first.
      GetCursorInfo(&ci);
      return ci.hCursor;
    });
  };
  RECT title;
  GetWindowRect(Control(w, "Label3"), &title);
  // The label is as wide as its text, so the point is taken from its measured right edge: 20
  // pixels past it, at the bar's middle height.
  const HCURSOR over_bar = cursor_at({title.right + 20, CentreOf(Control(w, "Panel6")).y});
  const HCURSOR over_title = cursor_at(CentreOf(Control(w, "Label3")));
  const HCURSOR over_button = cursor_at(CentreOf(Control(w, "SpeedButton2")));
  // Without this, one cursor used everywhere would satisfy the comparison below.
  EXPECT_NE(over_bar, over_button) << "the bar's cursor is not the buttons' hand";
  EXPECT_EQ(over_title, over_bar);
}

TEST_F(Layout, ADisplayChangePutsTheWindowBackInsideTheWorkArea) {
  // Under Wine a work area set by another program stays that program's own; a
  // smaller screen moves the taskbar, which every program sees.
  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);
  // A null mode returns to the settings in the registry. The destructor runs on a failed ASSERT's
  // early return too, and before `p` is destroyed, as it is declared later.
  struct Restore {
    ~Restore() { ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr); }
  } restore;
  auto resize_screen = [](int width, int height) {
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmPelsWidth = width;
    dm.dmPelsHeight = height;
    dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    // Flags of 0 change the mode without storing it in the registry, which is what lets `Restore`
    // undo it.
    return ChangeDisplaySettingsExW(nullptr, &dm, nullptr, 0, nullptr) == DISP_CHANGE_SUCCESSFUL;
  };
  // Both rectangles are read afresh on each call, since the window and the work area move at
  // different moments.
  auto inside = [&] {
    RECT r;
    GetWindowRect(w, &r);
    const RECT area = WorkArea();
    return r.left >= area.left && r.top >= area.top && r.right <= area.right &&
           r.bottom <= area.bottom;
  };
  ASSERT_TRUE(resize_screen(800, 600));
  EXPECT_TRUE(WaitFor([&] { return inside(); }, 300)) << "the shown window";
  testutil::SaveScreenshot(testutil::ArtifactPath("display_changed.bmp"));
  // Hidden to the tray, it is kept inside too, and comes back there.
  SendMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_FALSE(IsWindowVisible(w));
  // The window is 628 wide, so a 640-pixel screen leaves it only 12 to spare.
  ASSERT_TRUE(resize_screen(640, 480));
  EXPECT_TRUE(WaitFor([&] { return inside(); }, 300)) << "the hidden window";
  // Has the form of a tray icon's callback, with the mouse message in lParam. It is posted, not
  // sent, so the window's return has to be waited for.
  PostMessageW(w, WM_USER, 100, WM_LBUTTONDBLCLK);
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(w) != FALSE; }, 30));
  EXPECT_TRUE(inside());
}
