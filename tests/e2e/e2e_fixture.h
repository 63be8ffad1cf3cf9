// The real program copied into a throwaway folder, started in the virtual
// desktop and driven from outside.
#pragma once
#include <gtest/gtest.h>

#include "app/startup_utils.h"
#include "process_util.h"
#include "test_util.h"

using testutil::Program;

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
  std::string Pic(const std::string& name) {
    std::string p = dir / name;
    testutil::WriteBytes(p, "BM");
    return p;
  }
  static HWND WaitVisible(const Program& p) {
    for (int i = 0; i < 100; ++i) {
      HWND h = p.Window();
      if (h && IsWindowVisible(h)) return h;
      Sleep(100);
    }
    return nullptr;
  }
};

