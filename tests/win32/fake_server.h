// The recording stand-in for the desktop's components (fake_active_desktop,
// beside the test), registered for one class while it lives.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "test_util.h"

namespace fakes {

// A string value; none where it is missing.
inline std::optional<std::string> ReadValue(HKEY root, const std::string& key, const char* name) {
  std::string v = testutil::RegValue(root, key, name);
  if (v == "<none>") return std::nullopt;
  return v;
}

// Writes a string value, or deletes it for none.
inline void SetValue(HKEY root, const std::string& key, const char* name,
                     const std::optional<std::string>& v) {
  HKEY k;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr))
    return;
  if (v)
    RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v->c_str()),
                   static_cast<DWORD>(v->size() + 1));
  else
    RegDeleteValueA(k, name);
  RegCloseKey(k);
}

// Registered machine-wide, as under Wine a per-user registration does not
// take precedence; whatever was registered before is put back, and a class
// that was not registered is left unregistered again.
class Server {
 public:
  Server(const std::string& clsid, const char* threading_model)
      : class_key_("Software\\Classes\\CLSID\\" + clsid),
        server_key_(class_key_ + "\\InprocServer32"),
        class_was_(KeyExists(class_key_)),
        old_path_(ReadValue(HKEY_LOCAL_MACHINE, server_key_, "")),
        old_model_(ReadValue(HKEY_LOCAL_MACHINE, server_key_, "ThreadingModel")) {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dll = exe;
    dll = dll.substr(0, dll.find_last_of('\\') + 1) + VELD_FAKE_AD_DLL;
    SetValue(HKEY_LOCAL_MACHINE, server_key_, "", dll);
    SetValue(HKEY_LOCAL_MACHINE, server_key_, "ThreadingModel", std::string(threading_model));
  }
  ~Server() {
    if (!class_was_) {
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, server_key_.c_str());
      RegDeleteKeyA(HKEY_LOCAL_MACHINE, class_key_.c_str());
      return;
    }
    SetValue(HKEY_LOCAL_MACHINE, server_key_, "", old_path_);
    SetValue(HKEY_LOCAL_MACHINE, server_key_, "ThreadingModel", old_model_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

 private:
  static bool KeyExists(const std::string& key) {
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
      return false;
    RegCloseKey(k);
    return true;
  }

  std::string class_key_, server_key_;
  bool class_was_;
  std::optional<std::string> old_path_, old_model_;
};

}  // namespace fakes
