// Saving and loading the list through the real file dialogs, driven from outside.
#include "e2e_fixture.h"

#include <set>

using ListFilesE2E = E2E;

TEST_F(ListFilesE2E, SaveAndLoadThroughTheRealDialogs) {
  std::string a = Pic("a.bmp"), b = Pic("b.bmp");
  testutil::WriteBytes(ini, "[FileList]\r\n0=" + a + "\r\n1=" + b + "\r\n");
  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);

  // Posted, not sent: a sent click would not return until the modal dialog closed, and the test
  // could never drive it.
  PostMessageW(Control(w, "Button3"), BM_CLICK, 0, 0);  // "Сохранить"
  HWND save = WaitDialog(p.Pid());
  ASSERT_TRUE(save);
  testutil::SaveScreenshot(testutil::ArtifactPath("save-dialog.bmp"));
  std::string saved = dir / "saved";  // the dialog adds ".txt"
  Choose(save, saved);
  // The dialog closes before the file is sure to be complete, so the exact bytes are waited for.
  // Every entry ends in CR LF, the last one too.
  EXPECT_TRUE(WaitFor([&] {
    return testutil::ReadBytes(saved + ".txt") == a + "\r\n" + b + "\r\n";
  })) << testutil::ReadBytes(saved + ".txt");

  std::string list = dir / "other.txt";
  std::string c = Pic("c.bmp");
  // Bare LF line ends here, unlike the CR LF that saving writes: loading has to take both.
  testutil::WriteBytes(list, c + "\n" + a + "\n");
  PostMessageW(Control(w, "Button2"), BM_CLICK, 0, 0);  // "Загрузить"
  HWND open = WaitDialog(p.Pid());
  ASSERT_TRUE(open);
  Choose(open, list);
  HWND box = Control(w, "ListBox1");
  ASSERT_TRUE(WaitFor([&] { return ListEntries(box).size() == 4; }));
  // Loaded entries go in front of the held ones and duplicates stay: c, a from the file, then the
  // old a, b.
  EXPECT_EQ(ListEntries(box), (std::vector<std::string>{c, a, a, b}));
}

TEST_F(ListFilesE2E, ThePictureDialogAddsTheChosenFilesAndACancelAfterClearingLeavesNone) {
  std::string a = dir / "a.bmp", b = dir / "b.bmp", c = dir / "c.bmp";
  for (const auto& p : {a, b, c}) testutil::WriteSolidBmp(p, 16, 16, 0, 128, 0);
  testutil::WriteBytes(ini, "[FileList]\r\n0=" + a + "\r\n");
  Program p(exe, "");
  HWND w = WaitVisible(p);
  ASSERT_TRUE(w);
  HWND list = Control(w, "ListBox1");

  PostMessageW(Control(w, "Button1"), BM_CLICK, 0, 0);  // "Добавить"
  HWND dialog = WaitDialog(p.Pid());
  ASSERT_TRUE(dialog);
  Choose(dialog, dir.path());  // into the folder first, which empties the name box
  // Names typed before the folder change is done would be emptied along with the box.
  ASSERT_TRUE(WaitFor([&] { return NameBoxText(dialog).empty(); }));
  Choose(dialog, "\"c.bmp\" \"b.bmp\" \"a.bmp\"");
  // One held entry plus three chosen, less the a already held, makes three.
  ASSERT_TRUE(WaitFor([&] { return ListEntries(list).size() == 3; }));
  std::vector<std::string> got = ListEntries(list);
  EXPECT_EQ(got[0], a) << "the list's own entry stays first; a held path is not added twice";
  // Compared as a set, since the order in which the dialog hands back several files is not
  // checked.
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), (std::set<std::string>{a, b, c}));

  // Posted to one queue, the two clicks are taken in this order.
  PostMessageW(Control(w, "CheckBox3"), BM_CLICK, 0, 0);  // clear the list when adding
  PostMessageW(Control(w, "Button1"), BM_CLICK, 0, 0);
  dialog = WaitDialog(p.Pid());
  ASSERT_TRUE(dialog);
  testutil::SaveScreenshot(testutil::ArtifactPath("picture-dialog.bmp"));
  PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
  // Read without waiting: the list has to be empty by the time the dialog is gone, and cancelling
  // must not bring the old entries back.
  EXPECT_TRUE(ListEntries(list).empty());
}
