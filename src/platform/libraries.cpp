#include "platform/libraries.h"

namespace libraries {

void RestrictSearchToSystem() {
  // Windows 8 and later, and Windows 7 with its 2011 update, have the call.
  using SetDirectories = BOOL(WINAPI*)(DWORD);
  if (const auto set = SystemFunction<SetDirectories>(L"kernel32.dll", "SetDefaultDllDirectories"))
    set(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Elsewhere the current folder at least leaves the search.
  SetDllDirectoryW(L"");
  // What the system's own libraries load later through their delayed imports,
  // which look beside the program first whatever the default (Wine's common
  // controls and themes take msimg32 so): loaded now from the system folder,
  // those loads find it already in.
  for (const wchar_t* name : {L"msimg32.dll"})
    if (!GetModuleHandleW(name)) LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

FARPROC SystemFunction(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  if (!module) module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
    // A system without the flag: the library by its full path in the system folder.
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
      module = LoadLibraryExW((std::wstring(folder) + L"\\" + library).c_str(), nullptr,
                              LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  return module ? GetProcAddress(module, name) : nullptr;
}

}  // namespace libraries

namespace {
// Each function looked up once, where it is first called.
template <class F>
F Comctl(const char* name) {
  return libraries::SystemFunction<F>(L"comctl32.dll", name);
}
template <class F>
F Comdlg(const char* name) {
  return libraries::SystemFunction<F>(L"comdlg32.dll", name);
}
}  // namespace

namespace comctl {
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  static const auto f = Comctl<decltype(&::InitCommonControlsEx)>("InitCommonControlsEx");
  return f && f(icc);
}
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  static const auto f = Comctl<decltype(&::ImageList_Create)>("ImageList_Create");
  return f ? f(cx, cy, flags, initial, grow) : nullptr;
}
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  static const auto f = Comctl<decltype(&::ImageList_Add)>("ImageList_Add");
  return f ? f(list, image, mask) : -1;
}
BOOL ImageList_Draw(HIMAGELIST list, int i, HDC dc, int x, int y, UINT style) {
  static const auto f = Comctl<decltype(&::ImageList_Draw)>("ImageList_Draw");
  return f && f(list, i, dc, x, y, style);
}
BOOL ImageList_Destroy(HIMAGELIST list) {
  static const auto f = Comctl<decltype(&::ImageList_Destroy)>("ImageList_Destroy");
  return f && f(list);
}
BOOL SetWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
  static const auto f = Comctl<decltype(&::SetWindowSubclass)>("SetWindowSubclass");
  return f && f(h, proc, id, data);
}
BOOL RemoveWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id) {
  static const auto f = Comctl<decltype(&::RemoveWindowSubclass)>("RemoveWindowSubclass");
  return f && f(h, proc, id);
}
LRESULT DefSubclassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  static const auto f = Comctl<decltype(&::DefSubclassProc)>("DefSubclassProc");
  return f ? f(h, msg, wp, lp) : DefWindowProcW(h, msg, wp, lp);
}
}  // namespace comctl

namespace comdlg {
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) {
  static const auto f = Comdlg<decltype(&::GetOpenFileNameW)>("GetOpenFileNameW");
  return f && f(ofn);
}
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn) {
  static const auto f = Comdlg<decltype(&::GetSaveFileNameW)>("GetSaveFileNameW");
  return f && f(ofn);
}
DWORD CommDlgExtendedError() {
  static const auto f = Comdlg<decltype(&::CommDlgExtendedError)>("CommDlgExtendedError");
  return f ? f() : 0;
}
}  // namespace comdlg
