// Libraries from the system's own folder only. Windows looks for a library
// the program loads first in the program's folder, where anyone who can write
// there (a portable copy unpacked in Downloads) could put one of the same name
// and have it run inside the program. So the program imports at load time only
// the system's known libraries, and everything else comes through here.
#pragma once
#include "platform/win.h"

#include <commdlg.h>

namespace libraries {

// Before anything else: every later load by name, the system's own included,
// looks in the system folder only.
void RestrictSearchToSystem();

// A function of a library in the system folder, or null where the library or
// the function is missing (an older system).
FARPROC SystemFunction(const wchar_t* library, const char* name);

template <class F>
F SystemFunction(const wchar_t* library, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(SystemFunction(library, name)));
}

}  // namespace libraries

// The common controls and the common dialogs, which no system knows as its
// own libraries (the controls come from the side-by-side store the manifest
// names), and which Wine's dialogs bring in with their own helpers: looked up
// when first used, from the system folder.
namespace comctl {
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
BOOL ImageList_Draw(HIMAGELIST list, int i, HDC dc, int x, int y, UINT style);
BOOL ImageList_Destroy(HIMAGELIST list);
BOOL SetWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data);
BOOL RemoveWindowSubclass(HWND h, SUBCLASSPROC proc, UINT_PTR id);
LRESULT DefSubclassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
}  // namespace comctl

namespace comdlg {
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);
DWORD CommDlgExtendedError();
}  // namespace comdlg
