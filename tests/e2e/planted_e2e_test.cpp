// A library planted beside the program (the portable archive unpacked in
// Downloads, any folder the user can write) never runs inside it.
#include "e2e_fixture.h"
#include "planted.h"

namespace {

class PlantedE2E : public E2E {
 protected:
  void TearDown() override {
    planted::Forget(exe);
    E2E::TearDown();
  }
};

}  // namespace

TEST_F(PlantedE2E, LibrariesPlantedBesideTheProgramNeverRun) {
  // At load time the program imports the system's known libraries only.
  std::vector<std::string> unknown;
  for (const std::string& name : planted::Imports(exe))
    if (!planted::Known(name)) unknown.push_back(name);
  EXPECT_EQ(unknown, std::vector<std::string>{});

  const std::vector<std::string> marks = planted::Beside(dir.path(), exe);
  // Reapply=1 has the session's notifications, from a library loaded by name.
  testutil::WriteBytes(ini, "[Extras]\r\nReapply=1\r\n[FileList]\r\n0=" + Pic("a.bmp") + "\r\n");
  {
    Program p(exe, "");
    HWND w = ShowExpanded(p);
    EXPECT_TRUE(w) << "the program starts and works";
    if (w) {
      // The picture dialog, which brings much of the shell in.
      PostMessageW(Control(w, "Button1"), BM_CLICK, 0, 0);
      HWND dialog = WaitDialog(p.Pid());
      EXPECT_TRUE(dialog);
      if (dialog) PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
      EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
      PostMessageW(w, WM_CLOSE, 0, 0);
      EXPECT_EQ(p.WaitExit(10000), 0);
    }
  }
  EXPECT_EQ(planted::Ran(marks), std::vector<std::string>{});
}
