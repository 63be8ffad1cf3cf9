// The list sections of the settings file, through the INI object that a load,
// a save or a restore has open in `IniFile`.
#pragma once
#include <map>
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

// The entries of a Unicode settings file whose names lie beyond the code page,
// as the file holds them: listed by their short forms, and written back as
// they were; where there is no short form, never listed and never lost.
struct UnicodeEntries {
  std::map<std::string, std::string> named;  // listed short form -> as in the file
  std::vector<std::string> unnamed;
};

// Removes the section, then writes key i := entry i for every entry (as the
// file held it, where it came named beyond the code page), and the unnamed
// entries after them.
void SaveListToIni(const std::string& section, const StringList& list,
                   const UnicodeEntries& unicode = {});
// Appends the values of the section's numbered keys in the order of their
// numbers, skipping empty ones, noting in `unicode` what the code page could
// not hold.
void LoadListFromIni(const std::string& section, WallpaperStrings& list,
                     UnicodeEntries* unicode = nullptr);

// The additions' options from the settings file's [Extras] section, read apart
// from the settings object, so that the close never writes them back; the
// defaults when the file is missing or cannot be read.
extras::Options ReadExtras(const std::wstring& path);
// Writes `changes` into that section of the file as it is now, at once and in
// one safe replacement, in the file's own encoding: a key is changed where it
// stands or added at the section's end, the section added at the file's end,
// and every other byte stays. `utf8`: the values are in UTF-8, else in the
// code page. Throws FileError when the file cannot be read or written; it is
// then as it was.
void WriteExtras(const std::wstring& path, const std::vector<extras::Change>& changes, bool utf8);

// The executable's path with its extension replaced by ".ini".
std::wstring SettingsPathFor(const std::wstring& exe_path);
