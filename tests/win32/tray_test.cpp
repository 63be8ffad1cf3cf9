// The tray icon's mouse messages and its menu, in-process.
#include "form_fixture.h"

namespace {

class TrayIcon : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    WriteIni(FileList({Jpeg("a.jpg", 8, 8), Jpeg("b.jpg", 8, 8)}));
    Start("/AUTORUN");
  }
  // Imitates the shell's callback for icon 100, with the mouse message in lParam. Being sent, not
  // posted, it has been handled in full when the call returns.
  void Mouse(UINT message) { SendMessageW(form->Handle(), WM_USER, 100, message); }
  // Takes one matching message off the queue per call, so a check also consumes what it finds.
  bool NullWaiting() {
    MSG m;
    return PeekMessageW(&m, form->Handle(), WM_NULL, WM_NULL, PM_REMOVE) != FALSE;
  }
};

// Seen from inside the menu's own loop: whether it showed, then close it.
bool g_menu_seen = false;
// Runs on every tick until the menu is visible, so a menu that is slow to appear is still caught.
// "#32768" is the system's window class for menus.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
  HWND menu = FindWindowW(L"#32768", nullptr);
  if (menu && IsWindowVisible(menu)) {
    g_menu_seen = true;
    KillTimer(nullptr, id);
    EndMenu();
  }
}

}  // namespace

TEST_F(TrayIcon, RightButtonDownOpensTheMenuThenPostsANullMessage) {
  // Empties the queue first; an older WM_NULL would satisfy the check after the menu closes.
  while (NullWaiting()) {
  }
  g_menu_seen = false;
  // Must be set before the click: the menu's loop holds up Mouse until the menu closes, and only
  // this timer closes it.
  UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseMenu);
  Mouse(WM_RBUTTONDOWN);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(g_menu_seen);
  EXPECT_TRUE(NullWaiting());
  EXPECT_FALSE(Visible()) << "a closed menu changes nothing";

  HMENU menu = form->PopupMenu1.Handle();
  // The options window's item is an addition, after the start item.
  const char* items[] = {
      "Показать/Скрыть окно программы", nullptr, "Запустить/Остановить автосмену обоев",
      "Дополнительные настройки...",    nullptr, "Выход"};
  ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(std::size(items)));
  for (int i = 0; i < static_cast<int>(std::size(items)); ++i) {
    wchar_t text[100] = L"";
    MENUITEMINFOW mi{sizeof mi, MIIM_FTYPE | MIIM_STRING | MIIM_STATE};
    mi.dwTypeData = text;
    mi.cch = 100;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mi);
    // A null entry in `items` stands for a separator.
    if (items[i])
      EXPECT_EQ(FromWide(text), items[i]);
    else
      EXPECT_TRUE(mi.fType & MFT_SEPARATOR) << i;
    EXPECT_FALSE(mi.fState & MFS_DEFAULT) << "no item is the default";
  }
}

TEST_F(TrayIcon, LeftDoubleClickTogglesAndEverythingElseIsIgnored) {
  for (UINT ignored : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP, WM_MOUSEMOVE, WM_MBUTTONDOWN}) {
    Mouse(ignored);
    EXPECT_FALSE(Visible()) << ignored;
  }
  Mouse(WM_LBUTTONDBLCLK);
  EXPECT_TRUE(Visible());
  EXPECT_FALSE(form->InTray);
  Mouse(WM_LBUTTONDBLCLK);
  EXPECT_FALSE(Visible());
  EXPECT_TRUE(form->InTray);
  form->PMShowClick();
  EXPECT_TRUE(Visible());
}

// Calls the item's handler directly; the same command starts and then stops.
TEST_F(TrayIcon, TheMenusStartItemRunsTheStartAndStopCommand) {
  form->N1Click();
  EXPECT_TRUE(form->Working);
  form->N1Click();
  EXPECT_FALSE(form->Working);
}
