// The list sections of the settings file, through the INI object that a load,
// a save or a restore has open in `IniFile`.
#pragma once
#include <string>
#include <vector>

#include "core/extras.h"
#include "platform/inifile.h"
#include "core/string_list.h"

extern TIniFile* IniFile;

// The settings file's section that keeps the list between runs.
inline constexpr char kFileListSection[] = "FileList";

// Holds `IniFile` for the length of one load, save or restore.
class IniFileScope {
 public:
  explicit IniFileScope(TIniFile& ini) { IniFile = &ini; }
  ~IniFileScope() { IniFile = nullptr; }
  IniFileScope(const IniFileScope&) = delete;
  IniFileScope& operator=(const IniFileScope&) = delete;
};

// Entries of a Unicode settings file that the code page cannot name (not even
// by a short form), held as the file holds them: never listed, never lost.
using UnnamedEntries = std::vector<std::string>;

// Removes the section, then writes key i := entry i for every entry, and the
// unnamed entries after them.
void SaveListToIni(const std::string& section, const StringList& list,
                   const UnnamedEntries& unnamed = {});
// Appends the values of keys "0", "1", ... until a key is missing or empty;
// the ones the code page cannot name go to `unnamed` instead.
void LoadListFromIni(const std::string& section, StringList& list,
                     UnnamedEntries* unnamed = nullptr);

// The additions' options from the settings file's [Extras] section, read apart
// from the settings object, so nothing of them can ever write the file; the
// defaults when the file is missing or cannot be read.
extras::Options ReadExtras(const std::wstring& path);

// The executable's path with its extension replaced by ".ini".
std::wstring SettingsPathFor(const std::wstring& exe_path);
