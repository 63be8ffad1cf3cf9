/*
 * Lets a test run a program as a separate process and observe it from outside: its windows and
 * controls, its memory, its exit code and what it leaves on the screen. Waiting is done by polling
 * against a time limit, and running out of time shows in the return value as null, -1 or false.
 * Screen reading goes through GDI copies of the desktop, on which the screenshots, the comparison
 * of two snapshots and the wallpaper timing rest. Under Wine, further helpers run Unix commands
 * and pick up their exit status from a marker file.
 */
#include "process_util.h"

#include <psapi.h>
#include <shlobj.h>

#include "picture_fixtures.h"

#include "test_util.h"
#include "ui/control_ids.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace testutil {

// The counter starts at an arbitrary moment, so only the difference between two calls means
// anything.
double Seconds() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Bytes() reads process_, and members are initialised in the order the class declares them, so
// process_ has to be declared ahead of base_ and peak_. The sampling thread starts last, once
// these are set.
PeakWatch::PeakWatch(DWORD pid)
    : process_(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid)),
      base_(Bytes()),
      peak_(base_) {
  thread_ = std::thread([this] {
    while (!stop_) {
      const size_t now = Bytes();
      if (now > peak_) peak_ = now;
      Sleep(1);
    }
  });
}

// The thread uses the process handle, so it is joined before the handle is closed.
PeakWatch::~PeakWatch() {
  if (thread_.joinable()) Rise();
  if (process_) CloseHandle(process_);
}

// Joining first means peak_ is no longer being written when it is read. A later call finds nothing
// to join and returns the same figure. The peak starts at the base and only grows, so the
// difference cannot wrap.
size_t PeakWatch::Rise() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  return peak_ - base_;
}

// Measures committed memory rather than the working set. A process that cannot be opened or
// queried counts as 0.
size_t PeakWatch::Bytes() const {
  PROCESS_MEMORY_COUNTERS pmc{};
  return process_ && GetProcessMemoryInfo(process_, &pmc, sizeof pmc) ? pmc.PagefileUsage : 0;
}

namespace {
struct Search {
  int id;
  HWND found;
};
// A callback of the system's: its own calling convention, which a lambda lacks
// in the 32-bit program.
BOOL CALLBACK FindById(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  // Returning TRUE goes on to the next window, FALSE ends the enumeration.
  if (GetDlgCtrlID(h) != s->id) return TRUE;
  s->found = h;
  return FALSE;
}
}  // namespace

// The enumeration also descends into nested children, so a control inside a panel is found; null
// means no child has the id.
HWND Control(HWND top, const char* name) {
  Search s{control_ids::IdOf(name), nullptr};
  EnumChildWindows(top, FindById, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// #32770 is the system's dialog class, shared by all programs, so the owning process is compared
// too. Hidden dialogs are passed over until they are shown.
HWND WaitDialog(DWORD pid) {
  for (int i = 0; i < 3000; ++i) {  // 30 s: a dialog opens slowly where 32-bit code runs emulated
    for (HWND h = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); h;
         h = FindWindowExW(nullptr, h, L"#32770", nullptr)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(h, &owner);
      if (owner == pid && IsWindowVisible(h)) return h;
    }
    Sleep(10);
  }
  return nullptr;
}

// Turns a Unix path into one on Wine's Z: drive: /tmp/out becomes Z:\tmp\out. Other values come
// back unchanged, and an unset variable gives the same empty string as an empty one.
std::string EnvPath(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return "";
  std::string p = v;
  if (p[0] != '/') return p;
  for (char& c : p)
    if (c == '/') c = '\\';
  return "Z:" + p;
}

Program::Program(const std::string& exe, const std::string& args) {
  std::string cmd = "\"" + exe + "\"" + (args.empty() ? "" : " " + args);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  // CreateProcess takes the command line as a writable buffer, so it gets a terminated copy.
  std::vector<char> buf(cmd.begin(), cmd.end());
  buf.push_back('\0');
  if (CreateProcessA(exe.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                     &pi_))
    WaitForInputIdle(pi_.hProcess, 15000);
}

// An empty `cwd` lets the child inherit the caller's current directory.
Program::Program(const std::wstring& exe, const std::wstring& args, const std::wstring& cwd) {
  std::wstring cmd = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     cwd.empty() ? nullptr : cwd.c_str(), &si, &pi_))
    WaitForInputIdle(pi_.hProcess, 15000);
}

Program::~Program() {
  // A null process handle stands for a program that did not start; Running and WaitExit test for
  // it as well.
  if (!pi_.hProcess) return;
  if (Running()) {
    TerminateProcess(pi_.hProcess, 1);
    // Termination is only requested by the call above. Waiting for it lets the system release the
    // program's open files before the test goes on, for instance to delete its folder.
    WaitForSingleObject(pi_.hProcess, 5000);
  }
  CloseHandle(pi_.hProcess);
  CloseHandle(pi_.hThread);
}

bool Program::Running() const {
  return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

// Gives -1 both when nothing was started and when the time runs out. A long has 32 bits here, so
// an exit code of 0xFFFFFFFF also reads as -1.
long Program::WaitExit(DWORD ms) {
  if (!pi_.hProcess || WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(pi_.hProcess, &code);
  return static_cast<long>(code);
}

namespace {
struct FindCtx {
  DWORD pid;
  const wchar_t* cls;
  HWND found;
};
BOOL CALLBACK FindProc(HWND h, LPARAM lp) {
  auto* ctx = reinterpret_cast<FindCtx*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  wchar_t cls[64];
  if (pid == ctx->pid && GetClassNameW(h, cls, 64) && wcscmp(cls, ctx->cls) == 0) {
    ctx->found = h;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

// Enumerates top-level windows only and stops at the first match; unlike WaitDialog it neither
// waits nor asks for visibility.
HWND WindowOf(DWORD pid, const wchar_t* cls) {
  FindCtx ctx{pid, cls, nullptr};
  EnumWindows(FindProc, reinterpret_cast<LPARAM>(&ctx));
  return ctx.found;
}

HWND Program::Window(const wchar_t* cls) const {
  return WindowOf(pi_.dwProcessId, cls);
}

// An empty result means that no artifact folder is configured. The result of creating the folder
// is ignored because it usually exists already; only its last level can be created.
std::string ArtifactPath(const std::string& name) {
  std::string dir = EnvPath("VELD_ARTIFACTS");
  if (dir.empty()) return "";
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir + "\\" + name;
}

void WriteSolidBmp(const std::string& path, int w, int h, BYTE r, BYTE g, BYTE b) {
  const uint8_t bgr[3] = {b, g, r};
  WriteBytes(path, picture::EncodeBmp24(fixtures::MakePixels(w, h, bgr)));
}

bool SaveScreenshot(const std::string& path) {
  return SaveScreenshot(path, {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

bool SaveScreenshot(const std::string& path, const RECT& area) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a device context, so the old one goes
  // back first.
  SelectObject(mem, old);
  // GetDIBits may write a colour table after the header, so the header alone
  // is not room enough.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  BITMAPINFOHEADER& bi = info.header;
  bi = {sizeof bi, w, h, 1, 24, BI_RGB};
  // Rows are padded to four bytes, as both GetDIBits and the file format expect: w = 5 takes 15
  // bytes, padded to 16. The positive height asks for bottom-up rows, the order a BMP file has.
  int stride = ((w * 3 + 3) / 4) * 4;
  std::vector<char> pixels(static_cast<size_t>(stride) * h);
  GetDIBits(mem, bmp, 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER bf{};
  bf.bfType = 0x4D42;
  bf.bfOffBits = sizeof bf + sizeof bi;
  bf.bfSize = bf.bfOffBits + static_cast<DWORD>(pixels.size());
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD put;
  WriteFile(f, &bf, sizeof bf, &put, nullptr);
  WriteFile(f, &bi, sizeof bi, &put, nullptr);
  WriteFile(f, pixels.data(), static_cast<DWORD>(pixels.size()), &put, nullptr);
  CloseHandle(f);
  return true;
}

// `start` comes from the caller, so time spent before this call counts towards the result, while
// the 20-second limit runs from the call itself. Each channel may be off by up to 39.
double SecondsUntilCentreShows(COLORREF colour, double start) {
  auto close_to = [](int a, int b) { return std::abs(a - b) < 40; };
  for (const double deadline = Seconds() + 20; Seconds() < deadline; Sleep(1)) {
    const COLORREF c = ScreenCentre();
    if (close_to(GetRValue(c), GetRValue(colour)) && close_to(GetGValue(c), GetGValue(colour)) &&
        close_to(GetBValue(c), GetBValue(colour)))
      return Seconds() - start;
  }
  return -1;
}

namespace {
void SetWallpaperFile(const std::string& path) {
  // The system call takes a non-const pointer, hence the copy.
  std::string copy = path;
  SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, copy.data(), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}
}  // namespace

SystemSet::SystemSet(const std::string& dir)
    : grey_(dir + "\\grey.bmp"), ready_(dir + "\\ready.bmp") {
  WriteSolidBmp(grey_, 8, 8, 128, 128, 128);
  WriteSolidBmp(ready_, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                GetRValue(kReady), GetGValue(kReady), GetBValue(kReady));
}

void SystemSet::ToGrey() const {
  SetWallpaperFile(grey_);
  SecondsUntilCentreShows(RGB(128, 128, 128), Seconds());
}

double SystemSet::Time() const {
  // Going through grey first makes sure the ready colour is not still on screen from an earlier
  // round, which would end the measurement at once.
  ToGrey();
  // The clock starts before the wallpaper is set, so the duration of that call is part of the
  // result.
  const double start = Seconds();
  SetWallpaperFile(ready_);
  return SecondsUntilCentreShows(kReady, start);
}

COLORREF ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return c;
}

std::vector<uint32_t> ScreenPixels(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  // The negative height puts the top row first, so pixel (x, y) lies at y * w + x, the index
  // ChangedArea uses.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // GDI may still hold the copy in its batch, and the bits are read directly below, so it has to
  // be flushed first.
  GdiFlush();
  std::memcpy(px.data(), bits, px.size() * 4);
  // The fourth byte carries no colour and would disturb comparisons. What remains is 0xRRGGBB, the
  // reverse channel order of a COLORREF.
  for (uint32_t& p : px) p &= 0xFFFFFF;
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return px;
}

RECT ChangedArea(const RECT& r, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The rectangle starts inside out, so the first differing pixel sets all four sides. Right and
  // bottom are exclusive: with r starting at (10, 10), a lone change at x = 3, y = 2 gives 13, 12,
  // 14, 13. Without a change it stays inverted, and an empty one is returned.
  RECT out{r.right, r.bottom, r.left, r.top};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t i = static_cast<size_t>(y) * w + x;
      if (i >= a.size() || i >= b.size() || a[i] == b[i]) continue;
      out.left = std::min<LONG>(out.left, r.left + x);
      out.top = std::min<LONG>(out.top, r.top + y);
      out.right = std::max<LONG>(out.right, r.left + x + 1);
      out.bottom = std::max<LONG>(out.bottom, r.top + y + 1);
    }
  if (out.left >= out.right) return RECT{};
  return out;
}

bool Unix(const std::string& command) {
  // Wine starts a Unix program when given one (it inherits DISPLAY), but its
  // handle cannot be waited on: the shell leaves the exit status in a file.
  static int serial = 0;
  // The process id and the counter keep the marker apart from those of other test processes and of
  // earlier calls.
  const std::string mark =
      "/tmp/veld-unix-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
  std::string mark_dos = "Z:" + mark;
  std::replace(mark_dos.begin(), mark_dos.end(), '/', '\\');
  // The status is written under a temporary name and then renamed, so the polling below cannot
  // read a half-written file. The command stands inside double quotes, so an argument within it
  // needs single ones, as UnixQuoted makes them.
  std::string cmd = "/bin/sh -c \"" + command + "; echo $? > " + mark + ".tmp; mv " + mark +
                    ".tmp " + mark + "\"";
  std::vector<char> buf(cmd.begin(), cmd.end());
  buf.push_back('\0');
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA("Z:\\bin\\sh", buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return false;
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  for (int i = 0; i < 300; ++i) {
    std::string status = ReadBytes(mark_dos);
    if (!status.empty()) {
      DeleteFileA(mark_dos.c_str());
      // The shell writes the status in decimal, so only success begins with a 0.
      return status[0] == '0';
    }
    Sleep(100);
  }
  return false;
}

std::string UnixQuoted(const std::string& dos_path) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  // This export exists only in Wine's kernel32, so it is looked up at run time; elsewhere the
  // result is an empty quoted word.
  const auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  char* name = unix_name ? unix_name(WidePath(dos_path).c_str()) : nullptr;
  if (!name) return "''";
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
  // quote added and the quoting reopened: it's becomes 'it'\''s'.
  for (const char* c = name; *c; ++c)
    quoted += *c == '\'' ? std::string("'\\''") : std::string(1, *c);
  // Wine allocates the name on the process heap and leaves it to the caller to free.
  HeapFree(GetProcessHeap(), 0, name);
  return quoted + "'";
}

bool Xdotool(const std::string& args) {
  return Unix("/usr/bin/xdotool " + args);
}

COLORREF ScreenCentre() {
  return ScreenPixel(GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2);
}

bool DropFiles(HWND target, const std::vector<std::wstring>& paths) {
  std::wstring names;
  for (const auto& p : paths) names += p + L'\0';
  names += L'\0';
  std::string block(sizeof(DROPFILES), '\0');
  auto* df = reinterpret_cast<DROPFILES*>(block.data());
  // An offset from the start of the block, not a pointer, so it stays valid at whatever address
  // the block gets in the other process.
  df->pFiles = sizeof(DROPFILES);
  df->fWide = TRUE;
  // Appending can move the string's storage, so `df` must not be used from here on.
  block.append(reinterpret_cast<const char*>(names.data()), names.size() * sizeof(wchar_t));
  DWORD pid = 0;
  GetWindowThreadProcessId(target, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return false;
  // Fixed memory: the system's drop routines take its address as the handle.
  void* remote =
      VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  const bool ok =
      remote && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
  CloseHandle(process);
  // The message is only posted: true means that it was queued, not that the window has handled the
  // drop.
  return ok && PostMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

// GetFocus would answer only for the calling thread, so the thread owning `top` is asked instead.
// Null also means that nothing there has the focus.
HWND FocusOf(HWND top) {
  GUITHREADINFO info{sizeof info};
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

}  // namespace testutil
