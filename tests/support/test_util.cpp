/*
 * Gives tests throwaway folders, files and registry keys, and reads back their contents.
 * Constructors create under a UniqueName and destructors remove what was created, so runs don't
 * meet each other's leftovers. The narrow-string file helpers widen the path and hand over to the
 * wide ones, which open it in the form files::SystemForm returns.
 */
#include "test_util.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/files.h"

namespace testutil {

// The counter separates names within one process, the process id separates processes running
// together, and the tick count helps when an id is used again later.
std::string UniqueName(const std::string& stem) {
  static std::atomic<int> n{0};
  return stem + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++n) + "-" +
         std::to_string(GetTickCount());
}

// Paths of any length, as the program itself takes them.
static std::wstring Sys(const std::string& path) {
  return files::SystemForm(path);
}

static void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(files::SystemForm(dir + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring n = fd.cFileName;
      // In a do-while, continue still evaluates FindNextFileW, so the walk moves on; recursing
      // into the two dot entries would never end.
      if (n == L"." || n == L"..") continue;
      std::wstring p = dir + L"\\" + n;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(p);
      } else {
        // DeleteFileW refuses a read-only file, so the attributes are reset first.
        SetFileAttributesW(files::SystemForm(p).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(files::SystemForm(p).c_str());
      }
    } while (FindNextFileW(h, &fd));
    // An open search handle holds on to the folder, so it is closed before the folder is removed.
    FindClose(h);
  }
  RemoveDirectoryW(files::SystemForm(dir).c_str());
}

std::string LongPath(const std::string& root, size_t length, const std::string& name) {
  std::string p = root;
  // Characters left for "\folder" parts before "\name".
  size_t left = length - root.size() - 1 - name.size();
  // Each turn spends one backslash and up to 200 letters. With left = 202, taking 201 would strand
  // one character, so take drops to 200 and the last folder is a single letter.
  while (left > 0) {
    size_t take = std::min<size_t>(left, 201);
    if (left - take == 1) --take;  // no part can be one character: a backslash alone
    p += "\\" + std::string(take - 1, 'l');
    CreateDirectoryW(files::SystemForm(p).c_str(), nullptr);
    left -= take;
  }
  return p + "\\" + name;
}

TempDir::TempDir() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  path_ = std::string(base) + UniqueName("veld");
  CreateDirectoryA(path_.c_str(), nullptr);
}

TempDir::~TempDir() {
  RemoveTree(WidePath(path_));
}

bool EmulatedFaults() {
  char value[8] = "";
  return sizeof(void*) == 4 && GetEnvironmentVariableA("VELD_EMULATED", value, sizeof value) > 0;
}

void WriteBytes(const std::string& path, const std::string& data) {
  WriteBytes(WidePath(path), data);
}

std::string ReadBytes(const std::string& path) {
  return ReadBytes(WidePath(path));
}

void WriteBytes(const std::wstring& path, const std::string& data) {
  HANDLE f = CreateFileW(files::SystemForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         0, nullptr);
  DWORD put = 0;
  if (f != INVALID_HANDLE_VALUE) {
    WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &put, nullptr);
    CloseHandle(f);
  }
}

std::string ReadBytes(const std::wstring& path) {
  HANDLE f = CreateFileW(files::SystemForm(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // A file that can't be opened and an empty one give the same result.
  if (f == INVALID_HANDLE_VALUE) return "";
  std::string data;
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) data.append(buf, got);
  CloseHandle(f);
  return data;
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(Sys(path).c_str()) != INVALID_FILE_ATTRIBUTES;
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
  // A value too large for buf fails here too and reads as missing; a REG_DWORD, type 4, comes back
  // as "<type 4>".
  if (RegGetValueA(root, key.c_str(), name.c_str(), RRF_RT_ANY, &type, buf, &size) != ERROR_SUCCESS)
    return "<none>";
  if (type != REG_SZ) return "<type " + std::to_string(type) + ">";
  return std::string(buf);
}

}  // namespace testutil
