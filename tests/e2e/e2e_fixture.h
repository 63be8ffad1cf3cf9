// The real program copied into a throwaway folder, started in the virtual
// desktop and driven from outside.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "system/startup_utils.h"
#include "process_util.h"
#include "test_util.h"
#include "ui/control_ids.h"

using testutil::Program;

using testutil::WaitFor;

inline bool WaitHeight(HWND w, int height) {
  return WaitFor(
      [&] {
        RECT r;
        GetWindowRect(w, &r);
        return r.bottom - r.top == height;
      },
      50);
}

// A control's text: across processes only the window's own answer gives it.
inline std::wstring WindowText(HWND h) {
  wchar_t text[1024] = L"";
  SendMessageW(h, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  return text;
}

// The centre of a window, in screen coordinates.
inline POINT CentreOf(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline void Click(HWND button);

class E2E : public ::testing::Test {
 protected:
  testutil::TempDir dir;
  std::string exe = dir / "veldmuro.exe";
  std::string ini = dir / "veldmuro.ini";

  void SetUp() override {
    std::string product = testutil::EnvPath("VELD_PRODUCT");
    ASSERT_FALSE(product.empty()) << "VELD_PRODUCT names the program under test";
    ASSERT_TRUE(CopyFileA(product.c_str(), exe.c_str(), FALSE));
    ClearAutostart();
  }
  void TearDown() override { ClearAutostart(); }

  static void ClearAutostart() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      HKEY k;
      if (RegOpenKeyExA(root, kRunKey, 0, KEY_SET_VALUE, &k) == ERROR_SUCCESS) {
        RegDeleteValueA(k, "Veldmuro");
        RegCloseKey(k);
      }
    }
  }
  // The settings file: `sections` as they are, then `list` as the list.
  void WriteSettings(const std::string& sections, const std::vector<std::string>& list) {
    std::string text = sections + "[FileList]\r\n";
    for (size_t i = 0; i < list.size(); ++i) text += std::to_string(i) + "=" + list[i] + "\r\n";
    testutil::WriteBytes(ini, text);
  }
  std::string Pic(const std::string& name) {
    std::string p = dir / name;
    testutil::WriteBytes(p, "BM");
    return p;
  }
  // The program's window, shown or not (in the tray); null if none came. A
  // start in a desktop just made, on a loaded two-core machine, has taken more
  // than ten seconds; the deadline only matters when no window ever comes.
  static HWND WaitWindow(const Program& p) {
    HWND h = nullptr;
    return WaitFor([&] { return (h = p.Window()) != nullptr; }, kStartTries) ? h : nullptr;
  }
  static constexpr int kStartTries = 300;
  static HWND WaitVisible(const Program& p) {
    HWND h = nullptr;
    return WaitFor([&] { return (h = p.Window()) && IsWindowVisible(h); }, kStartTries) ? h
                                                                                        : nullptr;
  }
  // The program's window, shown and switched to the expanded view; null if not.
  static HWND ShowExpanded(const Program& p) {
    HWND w = WaitVisible(p);
    if (!w) return nullptr;
    Click(testutil::Control(w, "SpeedButton4"));
    return WaitHeight(w, 390) ? w : nullptr;
  }
};

// With three pictures of one colour each beside the program.
class ColoursE2E : public E2E {
 protected:
  std::string red = dir / "red.bmp", green = dir / "green.bmp", blue = dir / "blue.bmp";

  void SetUp() override {
    E2E::SetUp();
    testutil::WriteSolidBmp(red, 64, 64, 255, 0, 0);
    testutil::WriteSolidBmp(green, 64, 64, 0, 255, 0);
    testutil::WriteSolidBmp(blue, 64, 64, 0, 0, 255);
  }
};

// Helpers for driving the program's controls and dialogs from outside.
using testutil::Control;
using testutil::WaitDialog;

// A click on one of the program's painted buttons.
inline void Click(HWND button) {
  PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// The list's current entry, as its caret.
inline int Current(HWND list) {
  return static_cast<int>(SendMessageW(list, LB_GETCARETINDEX, 0, 0));
}

// Types the file name into the dialog and presses its OK button.
inline void Choose(HWND dialog, const std::wstring& path) {
  HWND name = GetDlgItem(dialog, 0x47C);  // the file name box
  if (HWND edit = FindWindowExW(name, nullptr, L"Edit", nullptr)) name = edit;
  if (!name) name = GetDlgItem(dialog, 0x480);
  ASSERT_TRUE(name);
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}
inline void Choose(HWND dialog, const std::string& path) {
  Choose(dialog, WidePath(path));
}

// What the dialog's file name box holds.
inline std::wstring NameBoxText(HWND dialog) {
  HWND name = GetDlgItem(dialog, 0x47C);
  if (HWND edit = FindWindowExW(name, nullptr, L"Edit", nullptr)) name = edit;
  if (!name) name = GetDlgItem(dialog, 0x480);
  wchar_t text[1024] = L"";
  SendMessageW(name, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  return text;
}

inline std::vector<std::string> ListEntries(HWND list) {
  std::vector<std::string> out;
  // Across processes the text comes marshalled as UTF-16.
  LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    LRESULT len = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    // The program may change the entry between the two messages, and the text
    // comes whole whatever room there is: room for any entry a test makes.
    std::wstring buf(std::max<size_t>(static_cast<size_t>(len < 0 ? 0 : len) + 1, 1 << 16), L'\0');
    len = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i),
                       reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(len < 0 ? 0 : static_cast<size_t>(len));
    out.push_back(FromWide(buf, CP_ACP));
  }
  return out;
}
