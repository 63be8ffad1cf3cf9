// The real program with a photo library's worth of entries (100,000 by
// default), under Wine: start-up to the shown window (sorting off and on), a
// drop of one file and of 20,000, the list's commands ("Реверс", sorting off
// and on, "Удалить" of every other entry, "Очистить", "Отмена"), and close;
// for each the longest the window
// went without answering (a message sent every 20 ms), the process's peak and
// steady memory, and beside them the bare system calls the same work needs,
// measured in this process in the same run. The pictures lie 1,000 to a
// folder: Wine looks through a whole folder for every name it creates.
// With --commands, only the sorted run, `rounds` times, each beside its own
// bare adds and keys: the commands' figures of two builds compared.
// Usage: scale_timing <veldmuro.exe> [entries] [--commands rounds]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/scoped.h"
#include "process_util.h"
#include "test_util.h"

namespace {

double Ms() {
  return testutil::Seconds() * 1e3;
}

size_t Bytes(HANDLE process) {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(process, &pmc, sizeof pmc);
  return pmc.PagefileUsage;
}

// The process's largest private bytes, sampled every 20 ms from its start;
// once its window is given, a WM_NULL sent to it as often, and the longest
// time between two answers kept (20 ms where it always answers at once).
class Watch {
 public:
  explicit Watch(HANDLE process) : process_(process) {
    thread_ = std::thread([this] {
      double last = Ms();
      while (!stop_) {
        const double sent = Ms();
        if (HWND window = window_) {
          DWORD_PTR ignored;
          SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored);
          const double now = Ms();
          if (measuring_) longest_ = std::max(longest_.load(), now - last);
          last = now;
        }
        peak_ = std::max(peak_.load(), Bytes(process_));
        const double next = sent + 20 - Ms();
        if (next > 0) Sleep(static_cast<DWORD>(next));
      }
    });
  }
  void SetWindow(HWND window) { window_ = window; }
  ~Watch() {
    stop_ = true;
    thread_.join();
  }
  // The longest gap from now on.
  void Begin() {
    longest_ = 0;
    measuring_ = true;
  }
  double Longest() const { return longest_; }
  size_t Peak() const { return peak_; }

 private:
  std::atomic<HWND> window_{nullptr};
  HANDLE process_;
  std::atomic<bool> stop_{false}, measuring_{false};
  std::atomic<double> longest_{0};
  std::atomic<size_t> peak_{0};
  std::thread thread_;
};

std::string PicturePath(const std::string& dir, int i) {
  char name[48];
  std::snprintf(name, sizeof name, "\\d%03d\\p%06d.bmp", i / 1000, i);
  return dir + name;
}

// A file in a folder that is not there.
std::string GonePath(const std::string& dir, int i) {
  return dir + "\\gone\\p" + std::to_string(i) + ".bmp";
}

std::string SmallBitmap() {
  std::string f(54 + 4 * 4 * 3, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
  };
  f[0] = 'B', f[1] = 'M';
  put32(2, static_cast<uint32_t>(f.size()));
  put32(10, 54), put32(14, 40), put32(18, 4), put32(22, 4);
  f[26] = 1, f[28] = 24;
  return f;
}

// A list command's time (until its handler has returned) and longest gap.
struct Command {
  double took = -1, gap = -1;
};

struct Figures {
  double startup = -1, startup_gap = -1;
  double drop1 = -1, drop1_gap = -1, drop_many = -1, drop_many_gap = -1;
  double command_add = -1, command_add_gap = -1;
  Command sort_off, reverse, sort_on, delete_half, clear, restore;
  int after_delete = -1, restored = -1;
  double close = -1;
  double steady_mb = -1, peak_mb = -1;
};

// Clicks a control of the program's window as the mouse would, and returns
// once its handler has run: the click is sent from another thread, so the
// watch's messages meet the window as busy as the user's would.
Command Click(Watch& watch, HWND control) {
  watch.Begin();
  const double t0 = Ms();
  SendMessageW(control, BM_CLICK, 0, 0);
  Command c;
  c.took = Ms() - t0;
  Sleep(200);  // the answers that were owed meanwhile
  c.gap = watch.Longest();
  return c;
}

// The list's commands on the list as it stands, sorted: sorting off, the
// list reversed, sorting on again, every other entry marked and deleted, the
// list cleared, and the saved list restored.
void Commands(Watch& watch, HWND w, Figures& f) {
  HWND list = testutil::Control(w, "ListBox1");
  auto count = [list] { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); };
  f.sort_off = Click(watch, testutil::Control(w, "CheckBox2"));
  f.reverse = Click(watch, testutil::Control(w, "Button9"));
  f.sort_on = Click(watch, testutil::Control(w, "CheckBox2"));
  SendMessageW(list, LB_SETSEL, FALSE, -1);
  for (int i = 0, n = count(); i < n; i += 2) SendMessageW(list, LB_SETSEL, TRUE, i);
  f.delete_half = Click(watch, testutil::Control(w, "Button7"));
  f.after_delete = count();
  f.clear = Click(watch, testutil::Control(w, "Button8"));
  f.restore = Click(watch, testutil::Control(w, "Button10"));
  f.restored = count();
}

// One run on the list of `n` pictures; with `sorted` the list sorts itself.
// `fresh` holds the pictures to drop (first the single one).
bool Run(const std::string& dir, int n, bool sorted, const std::vector<std::wstring>& fresh,
         Figures& f) {
  std::string ini = "[OPTIONS]\r\nInterval=3600\r\nSort=" + std::string(sorted ? "1" : "0") +
                    "\r\n[Extras]\r\nHotkeys=0\r\n[FileList]\r\n";
  for (int i = 0; i < n; ++i) ini += std::to_string(i) + "=" + PicturePath(dir, i) + "\r\n";
  testutil::WriteBytes(dir + "\\veldmuro.ini", ini);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const std::string prog = dir + "\\veldmuro.exe";
  std::string cmd = "\"" + prog + "\"";
  const double start = Ms();
  if (!CreateProcessA(prog.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return false;
  HWND w = nullptr;
  {
    Watch watch(pi.hProcess);
    while (!(w && IsWindowVisible(w)) && Ms() - start < 120000) {
      w = testutil::WindowOf(pi.dwProcessId);
      if (!(w && IsWindowVisible(w))) Sleep(1);
    }
    if (!w) return false;
    f.startup = Ms() - start;
    watch.SetWindow(w);
    HWND list = testutil::Control(w, "ListBox1");
    Sleep(1000);
    f.steady_mb = static_cast<double>(Bytes(pi.hProcess)) / 1048576.0;
    if (sorted) Commands(watch, w, f);
    if (!sorted) {
      // A drop: done when the dropped files are listed and the pruning
      // pass has taken out the entry whose file went meanwhile.
      int gone = n - 2;
      auto count = [list] { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); };
      auto last = [&] {
        wchar_t text[MAX_PATH] = L"";
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(count() - 1),
                     reinterpret_cast<LPARAM>(text));
        return std::wstring(text);
      };
      auto drop = [&](const std::vector<std::wstring>& items, double& took, double& gap) {
        const int want = count() + static_cast<int>(items.size()) - 1;
        DeleteFileA(PicturePath(dir, gone--).c_str());
        watch.Begin();
        const double t0 = Ms();
        testutil::DropFiles(w, items);
        while ((count() != want || last() != items.back()) && Ms() - t0 < 120000) Sleep(1);
        took = Ms() - t0;
        Sleep(200);  // the answers that were owed meanwhile
        gap = watch.Longest();
      };
      drop({fresh.front()}, f.drop1, f.drop1_gap);
      drop(std::vector<std::wstring>(fresh.begin() + 1, fresh.end()), f.drop_many, f.drop_many_gap);
      // A file added by a second copy's command line, until listed.
      const std::string added = PicturePath(dir, n + 1 + static_cast<int>(fresh.size()));
      testutil::WriteBytes(added, SmallBitmap());
      const std::wstring wide_added(added.begin(), added.end());
      const int want = count() + 1;
      watch.Begin();
      const double t0 = Ms();
      {
        testutil::Program command(prog, "/add \"" + added + "\"");
        while ((count() != want || last() != wide_added) && Ms() - t0 < 120000) Sleep(1);
        f.command_add = Ms() - t0;
        command.WaitExit(60000);
      }
      Sleep(200);
      f.command_add_gap = watch.Longest();
    }
    f.peak_mb = static_cast<double>(watch.Peak()) / 1048576.0;
  }
  const double t0 = Ms();
  PostMessageW(w, WM_CLOSE, 0, 0);
  WaitForSingleObject(pi.hProcess, 120000);
  f.close = Ms() - t0;
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return true;
}

// Every other entry of `n` naming a file that is gone: from the start to the
// list as the pruning pass leaves it; then the pictures of the first 20
// folders gone too (their folders renamed), and one file dropped, until the
// pass has taken them out, with the longest gap meanwhile.
bool RunGone(const std::string& dir, int n, const std::wstring& dropped, double& startup,
             double& drop, double& drop_gap, int& dropped_out) {
  std::string ini = "[OPTIONS]\r\nInterval=3600\r\n[Extras]\r\nHotkeys=0\r\n[FileList]\r\n";
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const std::string path = i % 2 ? GonePath(dir, i) : PicturePath(dir, i);
    ini += std::to_string(i) + "=" + path + "\r\n";
    kept += i == 0 || GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  testutil::WriteBytes(dir + "\\veldmuro.ini", ini);
  const double start = Ms();
  testutil::Program p(dir + "\\veldmuro.exe", "");
  HWND w = nullptr, list = nullptr;
  auto count = [&list] { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); };
  if (!testutil::WaitFor([&] { return (w = p.Window()) && IsWindowVisible(w); }, 1200))
    return false;
  list = testutil::Control(w, "ListBox1");
  if (!testutil::WaitFor([&] { return count() == kept; }, 1200)) return false;
  startup = Ms() - start;
  const ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, p.Pid()));
  Watch watch(process.Get());
  watch.SetWindow(w);
  Sleep(200);
  auto folder = [&dir](int k, const char* suffix) {
    const std::string path = PicturePath(dir, k * 1000);
    return path.substr(0, path.rfind('\\')) + suffix;
  };
  constexpr int kFolders = 20;
  for (int k = 0; k < kFolders; ++k) MoveFileA(folder(k, "").c_str(), folder(k, "-").c_str());
  // The first entry (in the first folder) is never examined.
  dropped_out = kFolders * 500 - 1;
  const int want = count() - dropped_out + 1;
  watch.Begin();
  const double t0 = Ms();
  testutil::DropFiles(w, {dropped});
  while (count() != want && Ms() - t0 < 120000) Sleep(1);
  drop = Ms() - t0;
  Sleep(200);
  drop_gap = watch.Longest();
  for (int k = 0; k < kFolders; ++k) MoveFileA(folder(k, "-").c_str(), folder(k, "").c_str());
  PostMessageW(w, WM_CLOSE, 0, 0);
  p.WaitExit(60000);
  return true;
}

// 10,002 pictures in a watched folder, 5,000 of them deleted at once: until
// the list has let them go, the longest the window went without answering,
// and the bare questions the pass must ask (whether each gone file is there).
bool RunWatched(const std::string& dir, double& took, double& gap, double& deleting,
                double& asking) {
  const std::string folder = dir + "\\watched";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string bmp = SmallBitmap();
  constexpr int kWatched = 10002, kDeleted = 5000;
  for (int i = 0; i < kWatched; ++i)
    testutil::WriteBytes(folder + "\\w" + std::to_string(i) + ".bmp", bmp);
  testutil::WriteBytes(
      dir + "\\veldmuro.ini",
      "[OPTIONS]\r\nInterval=3600\r\n[Extras]\r\nHotkeys=0\r\nWatch=" + folder + "\r\n");
  testutil::Program p(dir + "\\veldmuro.exe", "");
  HWND w = nullptr;
  if (!testutil::WaitFor([&] { return (w = p.Window()) && IsWindowVisible(w); }, 1200))
    return false;
  HWND list = testutil::Control(w, "ListBox1");
  auto count = [list] { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); };
  // The placeholder stays first, before the watched pictures.
  if (!testutil::WaitFor([&] { return count() >= kWatched; }, 1200)) return false;
  const int want = count() - kDeleted;
  const ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, p.Pid()));
  Watch watch(process.Get());
  watch.SetWindow(w);
  Sleep(200);
  watch.Begin();
  const double t0 = Ms();
  for (int i = 0; i < kDeleted; ++i)
    DeleteFileA((folder + "\\w" + std::to_string(i * 2) + ".bmp").c_str());
  deleting = Ms() - t0;
  while (count() != want && Ms() - t0 < 300000) Sleep(5);
  took = Ms() - t0;
  Sleep(200);
  gap = watch.Longest();
  // What the pass had to ask, bare: whether each gone file is there.
  const double t1 = Ms();
  for (int i = 0; i < kDeleted; ++i)
    GetFileAttributesA((folder + "\\w" + std::to_string(i * 2) + ".bmp").c_str());
  asking = Ms() - t1;
  PostMessageW(w, WM_CLOSE, 0, 0);
  p.WaitExit(60000);
  return true;
}

// LB_ADDSTRING of every one of `wide` into a list control that does not
// redraw, as the program fills its list.
double BareAdds(const std::vector<std::wstring>& wide) {
  HWND box = CreateWindowExW(0, L"LISTBOX", L"", LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL, 0, 0,
                             200, 200, nullptr, nullptr, nullptr, nullptr);
  SendMessageW(box, WM_SETREDRAW, FALSE, 0);
  const double t0 = Ms();
  for (const std::wstring& p : wide)
    SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.c_str()));
  const double add = Ms() - t0;
  DestroyWindow(box);
  return add;
}

// The keys of a sorted order, one after another.
double BareKeys(const std::vector<std::wstring>& wide) {
  const double t0 = Ms();
  for (const std::wstring& p : wide) {
    wchar_t key[1024];
    LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, p.c_str(),
                 static_cast<int>(p.size()), key, 1024);
  }
  return Ms() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scale_timing <veldmuro.exe> [entries]\n");
    return 2;
  }
  const int n = argc > 2 ? std::atoi(argv[2]) : 100000;
  const int rounds = argc > 4 && std::string(argv[3]) == "--commands" ? std::atoi(argv[4]) : 0;
  constexpr int kDropped = 20000;
  const testutil::TempDir temp;
  const std::string dir = temp.path();
  CopyFileA(argv[1], (dir + "\\veldmuro.exe").c_str(), FALSE);
  const std::string bmp = SmallBitmap();
  // The list's pictures, and the ones dropped after them (numbered on).
  std::vector<std::wstring> fresh;
  for (int i = 0; i < n + 1 + kDropped; ++i) {
    const std::string path = PicturePath(dir, i);
    if (i % 1000 == 0) CreateDirectoryA(path.substr(0, path.rfind('\\')).c_str(), nullptr);
    testutil::WriteBytes(path, bmp);
    if (i >= n) fresh.emplace_back(path.begin(), path.end());
  }

  if (rounds > 0) {
    std::vector<std::wstring> wide;
    for (int i = 0; i < n; ++i) {
      const std::string p = PicturePath(dir, i);
      wide.emplace_back(p.begin(), p.end());
    }
    std::printf("%d entries, sorted, under Wine, ms (longest gap)\n", n);
    std::printf("%9s %9s %9s %9s %9s %9s %11s %9s %9s\n", "start-up", "sort off", "reverse",
                "sort on", "delete", "clear", "restore", "bare add", "bare key");
    for (int r = 0; r < rounds; ++r) {
      Figures f;
      if (!Run(dir, n, true, fresh, f)) {
        std::fprintf(stderr, "the program did not show its window\n");
        return 1;
      }
      auto cell = [](const Command& c) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f (%.0f)", c.took, c.gap);
        return std::string(text);
      };
      std::printf("%9.0f %9s %9s %9s %9s %9s %11s %9.0f %9.0f\n", f.startup,
                  cell(f.sort_off).c_str(), cell(f.reverse).c_str(), cell(f.sort_on).c_str(),
                  cell(f.delete_half).c_str(), cell(f.clear).c_str(), cell(f.restore).c_str(),
                  BareAdds(wide), BareKeys(wide));
    }
    return 0;
  }

  Figures unsorted, sorted;
  double watched = -1, watched_gap = -1, deleting = -1, asking = -1;
  double gone_startup = -1, gone_drop = -1, gone_drop_gap = -1;
  int gone_out = 0;
  if (!Run(dir, n, false, fresh, unsorted) || !Run(dir, n, true, fresh, sorted) ||
      !RunGone(dir, n, fresh.back(), gone_startup, gone_drop, gone_drop_gap, gone_out) ||
      !RunWatched(dir, watched, watched_gap, deleting, asking)) {
    std::fprintf(stderr, "the program did not show its window\n");
    return 1;
  }

  // The bare calls: every entry's existence asked once, the list control
  // filled, and the settings file's bytes written.
  std::vector<std::string> paths;
  for (int i = 0; i < n; ++i) paths.push_back(PicturePath(dir, i));
  double t0 = Ms();
  for (const std::string& p : paths) GetFileAttributesA(p.c_str());
  const double exist = Ms() - t0;
  t0 = Ms();
  for (int i = 0; i < n; ++i)
    GetFileAttributesA((i % 2 ? GonePath(dir, i) : paths[static_cast<size_t>(i)]).c_str());
  const double exist_gone = Ms() - t0;
  std::vector<std::wstring> wide;
  for (const std::string& p : paths) wide.emplace_back(p.begin(), p.end());
  const double add = BareAdds(wide);
  // The list's commands, bare: the list filled again as a whole (what
  // reversing and sorting come to), the keys of a sorted order made, every
  // other entry deleted one by one, and the control emptied.
  HWND box = CreateWindowExW(0, L"LISTBOX", L"", LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL, 0, 0,
                             200, 200, nullptr, nullptr, nullptr, nullptr);
  SendMessageW(box, WM_SETREDRAW, FALSE, 0);
  for (const std::wstring& p : wide)
    SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.c_str()));
  t0 = Ms();
  for (int i = 0; i < n / 2; ++i) SendMessageW(box, LB_DELETESTRING, i + 1, 0);
  const double delete_each = Ms() - t0;
  t0 = Ms();
  SendMessageW(box, LB_RESETCONTENT, 0, 0);
  const double reset = Ms() - t0;
  DestroyWindow(box);
  const double keys = BareKeys(wide);
  const std::string text = testutil::ReadBytes(dir + "\\veldmuro.ini");
  t0 = Ms();
  testutil::WriteBytes(dir + "\\written.ini", text);
  const double write = Ms() - t0;

  // In ASCII: Wine's console drops a line it cannot convert whole.
  std::printf("%d entries, under Wine, ms\n", n);
  std::printf("%-44s %10s %14s\n", "", "took", "longest gap");
  auto row = [](const char* what, double took, double gap) {
    std::printf("%-44s %10.0f %14.0f\n", what, took, gap);
  };
  row("start-up to the shown window", unsorted.startup, -1);
  row("start-up, sorting on", sorted.startup, -1);
  row("drop of 1 file", unsorted.drop1, unsorted.drop1_gap);
  row("drop of 20,000 files", unsorted.drop_many, unsorted.drop_many_gap);
  row("/add of 1 file, until listed", unsorted.command_add, unsorted.command_add_gap);
  row("sorting off (a sorted list)", sorted.sort_off.took, sorted.sort_off.gap);
  row("reversed (\"Reverse\")", sorted.reverse.took, sorted.reverse.gap);
  row("sorting on", sorted.sort_on.took, sorted.sort_on.gap);
  row("every other entry deleted (\"Delete\")", sorted.delete_half.took, sorted.delete_half.gap);
  row("cleared (\"Clear\")", sorted.clear.took, sorted.clear.gap);
  row("the saved list restored (\"Undo\")", sorted.restore.took, sorted.restore.gap);
  std::printf("(entries after the deletion: %d; restored: %d)\n", sorted.after_delete,
              sorted.restored);
  row("start-up, every other file gone", gone_startup, -1);
  std::printf("%-44s %10.0f %14.0f\n",
              ("drop of 1 file, " + std::to_string(gone_out) + " entries gone").c_str(), gone_drop,
              gone_drop_gap);
  row("close", unsorted.close, -1);
  row("close, sorting on", sorted.close, -1);
  row("5,000 of 10,002 watched pictures deleted", watched, watched_gap);
  std::printf("%-44s %10.0f\n", "bare: deleting those 5,000 files", deleting);
  std::printf("%-44s %10.0f\n", "bare: existence of those 5,000, once gone", asking);
  std::printf("%-44s %10.0f\n", "bare: existence of every entry", exist);
  std::printf("%-44s %10.0f\n", "bare: the same, every other file gone", exist_gone);
  std::printf("%-44s %10.0f\n", "bare: LB_ADDSTRING of every entry", add);
  std::printf("%-44s %10.0f\n", "bare: writing the settings file's bytes", write);
  std::printf("%-44s %10.0f\n", "bare: sort keys of every entry", keys);
  std::printf("%-44s %10.0f\n", "bare: LB_DELETESTRING of every other entry", delete_each);
  std::printf("%-44s %10.0f\n", "bare: LB_RESETCONTENT of the entries left", reset);
  std::printf("memory, MiB: steady %.1f, peak %.1f (sorting on: %.1f, %.1f)\n", unsorted.steady_mb,
              unsorted.peak_mb, sorted.steady_mb, sorted.peak_mb);
  return 0;
}
