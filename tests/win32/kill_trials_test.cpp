// A save killed at a random moment leaves the old file or the new one, whole, and
// no pile of temporary files. VELD_KILL_TRIALS sets the number of trials per kind
// of file (20 unless set); scripts/fault.sh runs many more.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "process_util.h"
#include "test_util.h"

namespace {

std::string Victim() {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string path = exe;
  return path.substr(0, path.find_last_of('\\') + 1) + VELD_SAVE_VICTIM;
}

int Trials() {
  const char* v = std::getenv("VELD_KILL_TRIALS");
  return v && std::atoi(v) > 0 ? std::atoi(v) : 20;
}

// Names in the folder other than the target's own.
int StrayFiles(const std::string& dir, const std::string& target_name) {
  int n = 0;
  WIN32_FIND_DATAA f;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::string name = f.cFileName;
    if (name != "." && name != ".." && name != target_name) ++n;
  } while (FindNextFileA(h, &f));
  FindClose(h);
  return n;
}

long SaveTimes(const std::string& kind, const std::string& path, int count) {
  testutil::Program p(Victim(), kind + " \"" + path + "\" " + std::to_string(count));
  return p.WaitExit(60000);
}

}  // namespace

TEST(KillDuringSave, TheFileIsAlwaysTheOldOrTheNewOneWhole) {
  std::mt19937 rng(std::random_device{}());
  for (const std::string kind : {"settings", "list"}) {
    SCOPED_TRACE(kind);
    testutil::TempDir dir;
    const std::string name = kind == "settings" ? "veldmuro.ini" : "list.txt";
    const std::string target = dir / name;
    ASSERT_EQ(SaveTimes(kind, target, 1), 0);
    const std::string a = testutil::ReadBytes(target);
    ASSERT_EQ(SaveTimes(kind, target, 2), 0);
    const std::string b = testutil::ReadBytes(target);
    ASSERT_NE(a, b);
    ASSERT_GT(a.size(), 200000u);

    // How long one save takes, to spread the kills over several.
    const DWORD t0 = GetTickCount();
    ASSERT_EQ(SaveTimes(kind, target, 9), 0);
    const DWORD per_save = std::max<DWORD>(1, (GetTickCount() - t0) / 9);

    const std::string event = testutil::UniqueName("VELD_VICTIM");
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
    int lost = 0, interrupted = 0, most_strays = 0;
    const int trials = Trials();
    for (int t = 0; t < trials; ++t) {
      ResetEvent(ready);
      {
        testutil::Program p(Victim(), kind + " \"" + target + "\" 0 " + event);
        ASSERT_EQ(WaitForSingleObject(ready, 60000), WAIT_OBJECT_0);
        Sleep(std::uniform_int_distribution<DWORD>(0, 3 * per_save)(rng));
      }  // killed here, at a random moment of some save
      const std::string now = testutil::ReadBytes(target);
      if (now != a && now != b) ++lost;
      const int strays = StrayFiles(dir.path(), name);
      if (strays > 0) ++interrupted;
      most_strays = std::max(most_strays, strays);
    }
    CloseHandle(ready);
    // The next whole save clears what interrupted ones left.
    ASSERT_EQ(SaveTimes(kind, target, 1), 0);
    EXPECT_EQ(testutil::ReadBytes(target), a);
    EXPECT_EQ(StrayFiles(dir.path(), name), 0);
    std::printf(
        "kill trials (%s, %zu bytes, %lu ms a save): %d run, %d files lost, "
        "%d left a temporary file behind (at most %d at once)\n",
        kind.c_str(), a.size(), static_cast<unsigned long>(per_save), trials, lost, interrupted,
        most_strays);
    EXPECT_EQ(lost, 0);
    EXPECT_LE(most_strays, 1) << "a killed save leaves at most its own temporary file";
  }
}
