// The real program under Wine with lists of 1 and 10,000 entries: start-up to the
// shown window, every list command, the preview's repaint and peak memory, and
// close, side by side with the bare system calls that the same work needs.
// Commands are sent to the controls synchronously from outside, so each time is
// the program's own handling. Usage: program_timing <veldmuro.exe> [entries...]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "picture_fixtures.h"
#include "process_util.h"
#include "test_util.h"
#include "ui/control_ids.h"

using testutil::Control;
using testutil::WaitDialog;

namespace {

template <class F>
double Millis(F&& f) {
  const double t0 = testutil::Seconds();
  f();
  return (testutil::Seconds() - t0) * 1e3;
}

// A bottom-up 24-bit bitmap of w x h in a gradient.
std::string Bitmap(int w, int h) {
  const int stride = (w * 3 + 3) & ~3;
  std::string f(54 + static_cast<size_t>(stride) * h, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  f[26] = 1;
  f[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      char* p = &f[54 + static_cast<size_t>(y) * stride + x * 3];
      p[0] = static_cast<char>(x * 255 / w);
      p[1] = static_cast<char>(y * 255 / h);
      p[2] = static_cast<char>(128);
    }
  return f;
}

// The private bytes of a process, sampled every millisecond; Wine keeps no peak.
class PeakWatch {
 public:
  explicit PeakWatch(HANDLE process) : process_(process) {
    thread_ = std::thread([this] {
      while (!stop_) {
        size_t now = Bytes();
        if (now > peak_) peak_ = now;
        Sleep(1);
      }
    });
  }
  ~PeakWatch() {
    stop_ = true;
    thread_.join();
  }
  size_t Bytes() const {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(process_, &pmc, sizeof pmc);
    return pmc.PagefileUsage;
  }
  size_t Peak() const { return peak_; }
  void ResetPeak() { peak_ = Bytes(); }

 private:
  HANDLE process_;
  std::atomic<size_t> peak_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Row {
  std::string what;
  double ms[2];  // 1 entry, many entries (-1: not measured)
};

// A click as the control reports it to its parent, handled before SendMessage returns.
void Click(HWND button) {
  SendMessageW(button, BM_CLICK, 0, 0);
}
void SpeedClick(HWND button) {
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}
int Count(HWND list) {
  return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
}

// One run of the program on a list of `n` pictures in `dir`; fills `col` of the rows.
bool RunProgram(const std::string& exe, const std::string& dir, int n, int col,
                std::vector<Row>& rows) {
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string prog = dir + "\\veldmuro.exe";
  CopyFileA(exe.c_str(), prog.c_str(), FALSE);
  const std::string small = Bitmap(64, 48);
  std::string ini = "[Extras]\r\nFolders=1\r\n[OPTIONS]\r\nInterval=60\r\n[FileList]\r\n";
  std::string listfile;
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "\\p%05d.bmp", i);
    testutil::WriteBytes(dir + name, small);
    ini += std::to_string(i) + "=" + dir + name + "\r\n";
    listfile += dir + name + "\r\n";
  }
  const std::string big_bmp = dir + "\\big.bmp", big_gif = dir + "\\big.gif";
  testutil::WriteBytes(big_bmp, Bitmap(8000, 6000));
  testutil::WriteBytes(
      big_gif, fixtures::EncodeGif(
                   {.w = 30000, .h = 4000, .left = 100, .top = 100, .fw = 2000, .fh = 1500}));
  testutil::WriteBytes(dir + "\\veldmuro.ini", ini);
  testutil::WriteBytes(dir + "\\list.txt", listfile);

  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::string cmd = "\"" + prog + "\"";
  HWND w = nullptr;
  const double start = Millis([&] {
    if (!CreateProcessA(prog.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
      return;
    for (int i = 0; i < 60000 && !(w && IsWindowVisible(w)); ++i) {
      w = testutil::WindowOf(pi.dwProcessId);
      if (!(w && IsWindowVisible(w))) Sleep(1);
    }
  });
  if (!w) return false;
  PeakWatch watch(pi.hProcess);
  auto set = [&](const std::string& what, double ms) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.what == what; });
    if (it == rows.end()) it = rows.insert(rows.end(), Row{what, {-1, -1}});
    it->ms[col] = ms;
  };
  set("start-up to the shown window", start);

  HWND list = Control(w, "ListBox1");
  SpeedClick(Control(w, "SpeedButton4"));  // the expanded view
  Sleep(300);
  if (n > 1) {  // with one entry they only show their message
    set("Next", Millis([&] { SpeedClick(Control(w, "SpeedButton2")); }));
    set("Previous", Millis([&] { SpeedClick(Control(w, "SpeedButton1")); }));
  }
  set("sorting on", Millis([&] { Click(Control(w, "CheckBox2")); }));
  set("sorting off", Millis([&] { Click(Control(w, "CheckBox2")); }));
  set("\"Реверс\"", Millis([&] { Click(Control(w, "Button9")); }));
  for (int i = 0; i < Count(list); i += 2) SendMessageW(list, LB_SETSEL, TRUE, i);
  set("\"Удалить\", half marked", Millis([&] { Click(Control(w, "Button7")); }));
  set("\"Очистить\"", Millis([&] { Click(Control(w, "Button8")); }));
  set("\"Отмена\" (restore)", Millis([&] { Click(Control(w, "Button10")); }));
  if (Count(list) != n) std::fprintf(stderr, "restore gave %d entries\n", Count(list));

  // "Загрузить" with the list cleared first: from the dialog's OK to the full list.
  Click(Control(w, "Button8"));
  PostMessageW(Control(w, "Button2"), BM_CLICK, 0, 0);
  if (HWND dialog = WaitDialog(pi.dwProcessId)) {
    HWND name = GetDlgItem(dialog, 0x47C);
    if (HWND edit = FindWindowExW(name, nullptr, L"Edit", nullptr)) name = edit;
    if (!name) name = GetDlgItem(dialog, 0x480);
    const std::wstring file = L"list.txt";
    std::wstring path(dir.begin(), dir.end());
    path += L"\\" + file;
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    set("\"Загрузить\" (from OK)", Millis([&] {
          PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
          while (Count(list) < n) Sleep(0);
          SendMessageW(w, WM_NULL, 0, 0);  // the handler has returned
        }));
  }

  // Dropping the pictures onto an emptied list: as files, and as their folder
  // (which holds the two large pictures besides).
  std::vector<std::wstring> dropped;
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "\\p%05d.bmp", i);
    const std::string path = dir + name;
    dropped.emplace_back(path.begin(), path.end());
  }
  auto drop = [&](const char* what, const std::vector<std::wstring>& items, int want) {
    Click(Control(w, "Button8"));
    set(what, Millis([&] {
          testutil::DropFiles(w, items);
          while (Count(list) < want) Sleep(0);
          SendMessageW(w, WM_NULL, 0, 0);
        }));
  };
  drop("drop of the files", dropped, n);
  drop("drop of their folder ([Extras] Folders=1)", {std::wstring(dir.begin(), dir.end())}, n + 2);

  // The preview of a large picture: its load as a change of the current entry,
  // how far that raised the program's memory, and a repaint of the pane.
  HWND image = Control(w, "Image1");
  for (const auto& [path, label] : {std::pair{big_bmp, std::string("BMP 8000 x 6000")},
                                    std::pair{big_gif, std::string("GIF claiming 30000 x 4000")}}) {
    // Listed as the user lists a picture (the program keeps the entries beside
    // its control, so none is put into the control from here).
    const int listed = Count(list);
    testutil::DropFiles(w, {std::wstring(path.begin(), path.end())});
    while (Count(list) == listed) Sleep(1);
    SendMessageW(list, LB_SETCARETINDEX, static_cast<WPARAM>(listed), FALSE);
    const size_t before = watch.Bytes();
    watch.ResetPeak();
    set(("preview of a " + label + ": load").c_str(), Millis([&] {
          SendMessageW(w, WM_COMMAND, MAKEWPARAM(control_ids::IdOf("ListBox1"), LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list));
        }));
    set(("preview of a " + label + ": peak MiB above before").c_str(),
        static_cast<double>(watch.Peak() - before) / 1048576.0);
    double paint = 0;
    for (int i = 0; i < 5; ++i)
      paint += Millis([&] {
        RedrawWindow(image, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        SendMessageW(w, WM_NULL, 0, 0);
      });
    set(("preview of a " + label + ": one repaint").c_str(), paint / 5);
  }

  set("close (to the end of the process)", Millis([&] {
        PostMessageW(w, WM_CLOSE, 0, 0);
        WaitForSingleObject(pi.hProcess, 120000);
      }));
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return true;
}

// The floor: the same number of bare system calls in this process, on the
// pictures of the last run.
void BareCalls(const std::string& dir, int n, std::vector<Row>& rows) {
  std::vector<std::string> paths;
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "\\p%05d.bmp", i);
    paths.push_back(dir + name);
  }
  const double exist = Millis([&] {
    for (const auto& p : paths) GetFileAttributesA(p.c_str());
  });
  HWND list = CreateWindowExW(0, L"LISTBOX", L"", LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VSCROLL, 0, 0,
                              200, 200, nullptr, nullptr, nullptr, nullptr);
  std::vector<std::wstring> wide;
  for (const auto& p : paths) wide.emplace_back(p.begin(), p.end());
  const double add = Millis([&] {
    for (const auto& p : wide)
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.c_str()));
  });
  wchar_t buf[512];
  const double get = Millis([&] {
    for (int i = 0; i < n; ++i) SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
  });
  const double clear = Millis([&] { SendMessageW(list, LB_RESETCONTENT, 0, 0); });
  DestroyWindow(list);
  rows.push_back({"bare: " + std::to_string(n) + " existence queries", {-1, exist}});
  rows.push_back({"bare: " + std::to_string(n) + " LB_ADDSTRING", {-1, add}});
  rows.push_back({"bare: " + std::to_string(n) + " LB_GETTEXT", {-1, get}});
  rows.push_back({"bare: LB_RESETCONTENT of " + std::to_string(n), {-1, clear}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: program_timing <veldmuro.exe> [entries]\n");
    return 2;
  }
  const int many = argc > 2 ? std::atoi(argv[2]) : 10000;
  std::vector<Row> rows;
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  std::string dir;
  for (int col = 0; col < 2; ++col) {
    dir = std::string(tmp) + "veld-bench-" + std::to_string(GetTickCount());
    if (!RunProgram(argv[1], dir, col == 0 ? 1 : many, col, rows)) {
      std::fprintf(stderr, "the program did not show its window\n");
      return 1;
    }
  }
  BareCalls(dir, many, rows);
  std::printf("| %-52s | %10s | %13s |\n", "under Wine, ms", "1 entry",
              (std::to_string(many) + " entries").c_str());
  std::printf("|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(12, '-').c_str(),
              std::string(15, '-').c_str());
  for (const Row& r : rows) {
    char a[32] = "", b[32] = "";
    if (r.ms[0] >= 0) std::snprintf(a, sizeof a, "%.1f", r.ms[0]);
    if (r.ms[1] >= 0) std::snprintf(b, sizeof b, "%.1f", r.ms[1]);
    std::printf("| %-52s | %10s | %13s |\n", r.what.c_str(), a, b);
  }
  return 0;
}
