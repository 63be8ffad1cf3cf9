// Saving and loading the list through the real file dialogs, driven from outside.
#include "e2e_fixture.h"
#include "ui/control_ids.h"

namespace {

using ListFilesE2E = E2E;

HWND Control(HWND top, const char* name) {
  struct Search {
    int id;
    HWND found;
  } s{control_ids::IdOf(name), nullptr};
  EnumChildWindows(
      top,
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (GetDlgCtrlID(h) != s->id) return TRUE;
        s->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// The program's file dialog, once it shows.
HWND WaitDialog(DWORD pid) {
  for (int i = 0; i < 100; ++i) {
    HWND found = nullptr;
    for (HWND h = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); h;
         h = FindWindowExW(nullptr, h, L"#32770", nullptr)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(h, &owner);
      if (owner == pid && IsWindowVisible(h)) found = h;
    }
    if (found) return found;
    Sleep(100);
  }
  return nullptr;
}

// Types the file name into the dialog and presses its OK button.
void Choose(HWND dialog, const std::string& path) {
  HWND name = GetDlgItem(dialog, 0x47C);  // the file name box
  if (HWND edit = FindWindowExW(name, nullptr, L"Edit", nullptr)) name = edit;
  if (!name) name = GetDlgItem(dialog, 0x480);
  ASSERT_TRUE(name);
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WidePath(path).c_str()));
  PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

std::vector<std::string> ListEntries(HWND list) {
  std::vector<std::string> out;
  // Across processes the text comes marshalled as UTF-16.
  LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    wchar_t buf[1024] = L"";
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    out.push_back(FromWide(buf, CP_ACP));
  }
  return out;
}

template <class F>
bool WaitFor(F done) {
  for (int i = 0; i < 100; ++i) {
    if (done()) return true;
    Sleep(100);
  }
  return false;
}

}  // namespace

TEST_F(ListFilesE2E, SaveAndLoadThroughTheRealDialogs) {
  std::string a = Pic("a.bmp"), b = Pic("b.bmp");
  testutil::WriteBytes(ini, "[FileList]\r\n0=" + a + "\r\n1=" + b + "\r\n");
  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);

  PostMessageW(Control(w, "Button3"), BM_CLICK, 0, 0);  // "Сохранить"
  HWND save = WaitDialog(p.Pid());
  ASSERT_TRUE(save);
  testutil::SaveScreenshot(testutil::ArtifactPath("save-dialog.bmp"));
  std::string saved = dir / "saved";  // the dialog adds ".txt"
  Choose(save, saved);
  ASSERT_TRUE(WaitFor([&] { return testutil::Exists(saved + ".txt"); }));
  Sleep(200);
  EXPECT_EQ(testutil::ReadBytes(saved + ".txt"), a + "\r\n" + b + "\r\n");

  std::string list = dir / "other.txt";
  std::string c = Pic("c.bmp");
  testutil::WriteBytes(list, c + "\n" + a + "\n");
  PostMessageW(Control(w, "Button2"), BM_CLICK, 0, 0);  // "Загрузить"
  HWND open = WaitDialog(p.Pid());
  ASSERT_TRUE(open);
  Choose(open, list);
  HWND box = Control(w, "ListBox1");
  ASSERT_TRUE(WaitFor([&] { return ListEntries(box).size() == 4; }));
  EXPECT_EQ(ListEntries(box), (std::vector<std::string>{c, a, a, b}));
}
