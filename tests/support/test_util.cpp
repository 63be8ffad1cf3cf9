#include "test_util.h"

#include <atomic>
#include <vector>

namespace testutil {

std::string UniqueName(const std::string& stem) {
  static std::atomic<int> n{0};
  return stem + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++n) + "-" +
         std::to_string(GetTickCount());
}

static void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string n = fd.cFileName;
      if (n == "." || n == "..") continue;
      std::string p = dir + "\\" + n;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(p);
      else {
        SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(p.c_str());
      }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
}

TempDir::TempDir() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  path_ = std::string(base) + UniqueName("veld");
  CreateDirectoryA(path_.c_str(), nullptr);
}

TempDir::~TempDir() {
  RemoveTree(path_);
}

void WriteBytes(const std::string& path, const std::string& data) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD put = 0;
  if (f != INVALID_HANDLE_VALUE) {
    WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &put, nullptr);
    CloseHandle(f);
  }
}

std::string ReadBytes(const std::string& path) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "";
  std::string data;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) data.append(buf, got);
  CloseHandle(f);
  return data;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TestKey::TestKey(const std::string& name) : path_("Software\\VeldmuroTests\\" + UniqueName(name)) {
  RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                  nullptr);
}

TestKey::~TestKey() {
  if (key_) RegCloseKey(key_);
  RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
}

std::string RegValue(HKEY root, const std::string& key, const std::string& name) {
  char buf[4096];
  DWORD size = sizeof buf;
  DWORD type = 0;
  if (RegGetValueA(root, key.c_str(), name.c_str(), RRF_RT_ANY, &type, buf, &size) != ERROR_SUCCESS)
    return "<none>";
  if (type != REG_SZ) return "<type " + std::to_string(type) + ">";
  return std::string(buf);
}

}  // namespace testutil
