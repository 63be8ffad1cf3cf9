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

namespace {
bool RunValueStays(HKEY root, const std::string& name) {
  TRegistry run(root);
  return run.OpenKeyReadOnly(kRunKey) && run.ValueExists(name);
}
}  // namespace

void SetAutoRun(const std::string& name, const std::wstring& data, bool enable,
                const RunKeyRoots& roots) {
  TRegistry machine(roots.machine);
  machine.OpenKey(kRunKey, true);
  TRegistry user(roots.user);
  if (!enable) {
    // A value that stays would start the program at the next log-on though
    // the option is off (one an elevated run wrote for all users, which this
    // user may not change): the user hears of it.
    const bool machine_kept = !machine.DeleteValue(name) && RunValueStays(roots.machine, name);
    const bool user_kept = !(user.OpenKey(kRunKey, false) && user.DeleteValue(name)) &&
                           RunValueStays(roots.user, name);
    if (machine_kept || user_kept)
      throw RegistryError("Не удалось убрать программу из автозапуска: значение \"" + name +
                          "\" в разделе " +
                          (machine_kept ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER") + "\\" +
                          kRunKey + " можно удалить только с правами администратора.");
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
