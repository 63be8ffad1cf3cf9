// Start-up and shutdown helpers: the single-instance marker, the Local AppData
// folder and the autostart value.
#pragma once
#include <string>

#include "platform/win.h"

inline constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// True when the named mutex already exists. Either way a handle to it stays open
// for the life of the process, which is what marks this instance as running.
bool IsAlreadyRunning(const std::string& name);

// The user's Local AppData folder from the Shell Folders key, or "", in the
// code page: its short form where its name lies beyond it.
std::string GetLocalAppDataDir();

struct RunKeyRoots {
  HKEY machine = HKEY_LOCAL_MACHINE;
  HKEY user = HKEY_CURRENT_USER;
};

// Writes (enable) or deletes the autostart value. The machine-wide Run key comes
// first; when it refuses the write, the user's own Run key takes the value, so a
// user without administrative rights can still close the program and keep the
// option. Disabling deletes the value from both. Throws RegistryError when
// both keys refuse the write, or when a value that is there cannot be deleted.
void SetAutoRun(const std::string& name, const std::wstring& data, bool enable,
                const RunKeyRoots& roots = {});
