// Helpers for the tests that run under Wine: throwaway folders, files and keys.
#pragma once
#include <string>

#include "platform/win.h"

namespace testutil {

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// Whether this is the 32-bit build run through the user-mode emulator, which
// hands Wine page faults it cannot tell from illegal instructions.
bool EmulatedFaults();

void WriteBytes(const std::string& path, const std::string& data);
void WriteBytes(const std::wstring& path, const std::string& data);
std::string ReadBytes(const std::string& path);  // "" when missing
std::string ReadBytes(const std::wstring& path);
bool Exists(const std::string& path);

// A throwaway key under HKEY_CURRENT_USER\Software\VeldmuroTests, deleted afterwards.
class TestKey {
 public:
  explicit TestKey(const std::string& name);
  ~TestKey();
  TestKey(const TestKey&) = delete;
  TestKey& operator=(const TestKey&) = delete;
  HKEY get() const { return key_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  HKEY key_ = nullptr;
};

// A string value, or "<none>" when missing.
std::string RegValue(HKEY root, const std::string& key, const std::string& name);

std::string UniqueName(const std::string& stem);

// A path exactly `length` characters long: `root`, folders (created) of names
// up to 200 characters, then `name`.
std::string LongPath(const std::string& root, size_t length, const std::string& name);

}  // namespace testutil
