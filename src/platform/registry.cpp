/*
 * Reads and writes string values under one key opened beneath root_. Both ways of opening close
 * the previous key first, so after a failed open no key is held: reads then come back empty,
 * writes throw, and the two bool queries answer false. The narrow and wide methods follow the same
 * steps through the A and W system calls.
 */
#include "platform/registry.h"

#include <vector>

#include "platform/errors.h"

bool TRegistry::OpenKey(const std::string& key, bool create) {
  CloseKey();
  HKEY k = nullptr;
  LONG rc;
  if (create)
    rc = RegCreateKeyExA(root_, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
  else
    rc = RegOpenKeyExA(root_, key.c_str(), 0, KEY_ALL_ACCESS, &k);
  if (rc != ERROR_SUCCESS) return false;
  key_.Reset(k);
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  CloseKey();
  HKEY k = nullptr;
  if (RegOpenKeyExA(root_, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  key_.Reset(k);
  return true;
}

// Harmless when no key is open, as Reset closes only a valid handle.
void TRegistry::CloseKey() {
  key_.Reset();
}

std::string TRegistry::ReadString(const std::string& name) const {
  if (!key_) return {};
  DWORD type = 0, size = 0;
  // The first query asks only for type and size; the second fetches the data.
  if (RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
  // Stored strings may lack their terminator, so one zero byte is added: "abc" stored as 3 bytes
  // gets a buffer of 4. The result ends at the first zero.
  std::vector<char> buf(size + 1, '\0');
  if (RegQueryValueExA(key_.Get(), name.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(buf.data()), &size) != ERROR_SUCCESS)
    return {};
  return std::string(buf.data());
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  // This starting value sends the case of no open key down the same error path as a refused write.
  LONG rc = ERROR_INVALID_HANDLE;
  if (key_)
    rc = RegSetValueExA(key_.Get(), name.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1));
  if (rc != ERROR_SUCCESS) throw RegistryError("Failed to set data for '" + name + "'");
}

void TRegistry::WriteString(const std::string& name, const std::wstring& value) {
  // The size passed is in bytes with the terminator: L"abc" gives (3 + 1) * 2 = 8.
  LONG rc = ERROR_INVALID_HANDLE;
  if (key_)
    rc = RegSetValueExW(key_.Get(), WidePath(name).c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  if (rc != ERROR_SUCCESS) throw RegistryError("Failed to set data for '" + name + "'");
}

std::wstring TRegistry::ReadWide(const std::string& name) const {
  if (!key_) return {};
  const std::wstring wname = WidePath(name);
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key_.Get(), wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
  // The size is in bytes, so 8 bytes make 4 characters plus one spare zero.
  std::wstring buf(size / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key_.Get(), wname.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(buf.data()), &size) != ERROR_SUCCESS)
    return {};
  return std::wstring(buf.c_str());
}

bool TRegistry::DeleteValue(const std::string& name) {
  return key_ && RegDeleteValueA(key_.Get(), name.c_str()) == ERROR_SUCCESS;
}

bool TRegistry::ValueExists(const std::string& name) const {
  // With no buffers passed, only existence is tested, whatever the value's type.
  return key_ && RegQueryValueExA(key_.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
                     ERROR_SUCCESS;
}
