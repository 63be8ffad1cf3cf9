#include "system/startup_utils.h"

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/registry.h"

bool IsAlreadyRunning(const std::string& name) {
  HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str());
  if (h) return true;  // stays open: nobody waits on it, it only marks the instance
  CreateMutexA(nullptr, FALSE, name.c_str());
  return false;
}

std::string GetLocalAppDataDir() {
  TRegistry reg(HKEY_CURRENT_USER);
  reg.OpenKey(kShellFoldersKey, false);
  const std::wstring dir = reg.ReadWide("Local AppData");
  reg.CloseKey();
  if (dir.empty()) return {};
  const std::string named = files::AnsiPath(dir);
  return named.empty() ? FromWide(dir, CP_ACP) : named;
}

void SetAutoRun(const std::string& name, const std::wstring& data, bool enable,
                const RunKeyRoots& roots) {
  TRegistry machine(roots.machine);
  machine.OpenKey(kRunKey, true);
  TRegistry user(roots.user);
  if (!enable) {
    machine.DeleteValue(name);
    if (user.OpenKey(kRunKey, false)) user.DeleteValue(name);
    return;
  }
  try {
    machine.WriteString(name, data);
    // A copy left in the user's key by an earlier refused write would start a
    // second instance at log-on; it has no purpose any more.
    if (user.OpenKey(kRunKey, false)) user.DeleteValue(name);
  } catch (const RegistryError&) {
    user.OpenKey(kRunKey, true);
    user.WriteString(name, data);
  }
}
