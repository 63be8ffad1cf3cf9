// Watched folders: their pictures join the list at start-up and as they come,
// and leave it as they go; a folder that goes is watched again when it comes.
#include "e2e_fixture.h"

namespace {

class WatchE2E : public E2E {
 protected:
  std::string watched = dir / "watched", other = dir / "other";

  void SetUp() override {
    E2E::SetUp();
    ASSERT_TRUE(CreateDirectoryA(watched.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((watched + "\\sub").c_str(), nullptr));
  }
  static size_t Count(HWND list) {
    return static_cast<size_t>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  }
  // Whether the system tells a watch of changes in a subfolder that was there
  // before it: Wine 8 does not (it follows only the first level).
  static bool SubfoldersReported(const std::string& folder) {
    const std::string sub = folder + "\\probe", file = sub + "\\probe.txt";
    CreateDirectoryA(sub.c_str(), nullptr);
    HANDLE dir = CreateFileA(
        folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    OVERLAPPED ov{};
    ov.hEvent = event;
    alignas(DWORD) BYTE buffer[4096];
    DWORD bytes = 0;
    const bool reported =
        ReadDirectoryChangesW(dir, buffer, sizeof buffer, TRUE, FILE_NOTIFY_CHANGE_FILE_NAME,
                              nullptr, &ov, nullptr) &&
        (testutil::WriteBytes(file, ""), WaitForSingleObject(event, 5000) == WAIT_OBJECT_0);
    CancelIoEx(dir, &ov);
    GetOverlappedResult(dir, &ov, &bytes, TRUE);
    CloseHandle(event);
    CloseHandle(dir);
    DeleteFileA(file.c_str());
    RemoveDirectoryA(sub.c_str());
    return reported;
  }
  // One question to the list, however long it is.
  static bool Has(HWND list, const std::string& entry) {
    return SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>(entry.c_str())) != LB_ERR;
  }
};

}  // namespace

TEST_F(WatchE2E, PicturesComeAndGoWithTheirFolders) {
  const std::string outside = Pic("outside.bmp"), a = watched + "\\sub\\a.bmp",
                    c = other + "\\c.bmp";
  const bool subfolders = SubfoldersReported(watched);
  testutil::WriteBytes(a, "BM");
  testutil::WriteBytes(c, "BM");
  testutil::WriteBytes(watched + "\\notes.txt", "not a picture");
  testutil::WriteBytes(ini, "[Extras]\r\nWatch=" + watched + " | " + other +
                                "\\\r\n[FileList]\r\n0=" + outside + "\r\n");
  Program p(exe, "/AUTORUN");
  HWND w = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (w = p.Window()) != nullptr; }, 300));
  HWND list = Control(w, "ListBox1");
  // At start-up: what the folders hold, below them too, pictures only.
  EXPECT_TRUE(WaitFor([&] { return Count(list) == 3u; }, 300))
      << ::testing::PrintToString(ListEntries(list));
  EXPECT_TRUE(Has(list, a) && Has(list, c) && Has(list, outside));

  // A picture copied in joins; one deleted leaves, also below the folder.
  const std::string b = watched + "\\b.bmp";
  ASSERT_TRUE(CopyFileA(outside.c_str(), b.c_str(), FALSE));
  EXPECT_TRUE(WaitFor([&] { return Has(list, b); }, 300));
  ASSERT_TRUE(DeleteFileA(b.c_str()));
  EXPECT_TRUE(WaitFor([&] { return !Has(list, b); }, 300));
  if (subfolders) {
    ASSERT_TRUE(DeleteFileA(a.c_str()));
    EXPECT_TRUE(WaitFor([&] { return !Has(list, a); }, 300));
  } else {
    std::printf(
        "[ NOTE     ] this system reports no changes below a watched folder's first level\n");
  }
  EXPECT_TRUE(Has(list, outside)) << "what lies elsewhere stays";

  // A picture still being written joins once it can be read whole.
  const std::string e = watched + "\\e.bmp";
  HANDLE writing = CreateFileA(e.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(writing, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(writing, "BM", 2, &written, nullptr);
  EXPECT_TRUE(testutil::HoldsFor([&] { return !Has(list, e); }, 2500));
  CloseHandle(writing);
  EXPECT_TRUE(WaitFor([&] { return Has(list, e); }, 300));

  // One written by what holds no Windows handle on it (a share's server, a
  // sync client), a piece every half second for four seconds: it can be read
  // whole all along, and joins only once it has stood still.
  const std::string slow = watched + "\\slow.bmp";
  testutil::WriteBytes(slow, "");
  const std::string unix_slow = testutil::UnixQuoted(slow);
  ASSERT_TRUE(testutil::Unix("{ (for i in 1 2 3 4 5 6 7 8; do printf BM >> " + unix_slow +
                             "; sleep 0.5; done; printf done > " + unix_slow +
                             ".finished) "
                             ">/dev/null 2>&1 & }"));
  EXPECT_TRUE(testutil::HoldsFor([&] { return !Has(list, slow); }, 3500)) << "listed half-written";
  EXPECT_TRUE(WaitFor([&] { return testutil::Exists(slow + ".finished"); }, 300));
  EXPECT_TRUE(WaitFor([&] { return Has(list, slow); }, 300));
  EXPECT_EQ(testutil::ReadBytes(slow).size(), 16u);
  DeleteFileA((slow + ".finished").c_str());
  ASSERT_TRUE(DeleteFileA(slow.c_str()));
  EXPECT_TRUE(WaitFor([&] { return !Has(list, slow); }, 300));

  // 10,000 at once.
  const std::string many = watched + "\\many";
  ASSERT_TRUE(CreateDirectoryA(many.c_str(), nullptr));
  for (int i = 0; i < 10000; ++i)
    testutil::WriteBytes(many + "\\" + std::to_string(i) + ".jpg", "");
  EXPECT_TRUE(WaitFor([&] { return Count(list) == (subfolders ? 10003u : 10004u); }, 1200))
      << Count(list);

  // The other folder goes, with its picture, and comes back with another.
  // It goes the way Explorer deletes a folder: moved to the Recycle Bin.
  const std::string bin = dir / "bin";
  ASSERT_TRUE(CreateDirectoryA(bin.c_str(), nullptr));
  ASSERT_TRUE(MoveFileA(other.c_str(), (bin + "\\other").c_str()));
  EXPECT_TRUE(WaitFor([&] { return !Has(list, c); }, 300));
  const std::wstring unavailable = L"\u043D\u0435\u0434\u043E\u0441\u0442\u0443\u043F\u043D\u0430";
  EXPECT_TRUE(WaitFor(
      [&] { return WindowText(Control(w, "Label3")).find(unavailable) != std::wstring::npos; },
      300))
      << "the status line tells of the folder gone";
  ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr));
  const std::string d = other + "\\d.bmp";
  testutil::WriteBytes(d, "BM");
  EXPECT_TRUE(WaitFor([&] { return Has(list, d); }, 300));
  EXPECT_FALSE(Has(list, bin + "\\other\\c.bmp")) << "what went is not followed";
  EXPECT_TRUE(WaitFor([&] {
    return WindowText(Control(w, "Label3")).find(unavailable) == std::wstring::npos;
  })) << "and the status line no longer tells of it";

  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(p.WaitExit(60000), 0);
}
