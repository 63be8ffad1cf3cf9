// A registry object in the manner of the program's needs: one open key at a time.
#pragma once
#include <string>

#include "platform/scoped.h"
#include "platform/win.h"

class TRegistry {
 public:
  explicit TRegistry(HKEY root = HKEY_CURRENT_USER) : root_(root) {}
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // False, without an error, when the key cannot be opened (or created).
  bool OpenKey(const std::string& key, bool create);
  // For reading only, which a user may where writing is refused.
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  // Empty when the value is missing, not a string, or no key is open.
  std::string ReadString(const std::string& name) const;
  // Throws RegistryError "Failed to set data for '<name>'" when refused,
  // which is always the case while no key is open.
  void WriteString(const std::string& name, const std::string& value);
  void WriteString(const std::string& name, const std::wstring& value);
  // The value as the system holds it, in UTF-16; empty as ReadString is.
  std::wstring ReadWide(const std::string& name) const;
  bool DeleteValue(const std::string& name);
  bool ValueExists(const std::string& name) const;

 private:
  HKEY root_;
  ScopedKey key_;
};
