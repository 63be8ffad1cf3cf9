#include "system/settings.h"

#include "core/path_rules.h"
#include "platform/files.h"
#include "platform/win.h"

#include "core/text.h"
#include "core/utf16.h"

TIniFile* IniFile = nullptr;

void SaveListToIni(const std::string& section, const StringList& list,
                   const UnicodeEntries& unicode) {
  const size_t count = static_cast<size_t>(list.Count());
  const bool unicode_file = IniFile->Unicode();
  IniFile->ReplaceSection(section, count + unicode.unnamed.size(), [&](size_t i) {
    TIniFile::NewEntry e;
    e.key = text::IntToStr(static_cast<int64_t>(i));
    if (i >= count) {
      e.held = unicode.unnamed[i - count];
      return e;
    }
    e.value = list.Get(static_cast<int>(i));
    // Hashed only where there is anything to find (nearly never).
    const auto held = unicode.named.empty() ? unicode.named.end() : unicode.named.find(e.value);
    if (held != unicode.named.end()) {
      e.held = held->second;
      return e;
    }
    // A file that can hold any name gets a picture's own name, not the short
    // one that stood in for it in the list.
    const std::wstring long_name =
        unicode_file ? files::LongNameBeyondCodePage(e.value) : std::wstring();
    if (!long_name.empty()) e.held = FromWide(long_name, CP_UTF8);
    return e;
  });
}

void LoadListFromIni(const std::string& section, WallpaperStrings& list, UnicodeEntries* unicode) {
  ListUpdate update(list);
  // A sorted list takes them together and orders them once (one by one, a
  // file saved in another order would move the rest of the list for each);
  // what was read before a failure is added all the same.
  const bool together = list.Sorted();
  std::vector<std::string> entries;
  try {
    // Every numbered key, whatever gaps a hand edit left: stopping at the first
    // one would lose the rest at the next save, which numbers the list anew.
    IniFile->ReadNumbered(section,
                          [&](const std::optional<std::string>& value, const std::string& held) {
                            // A device's name (NUL.bmp) is no picture, and opening it would open
                            // the device.
                            if (!value || paths::NamesDevice(*value)) return;
                            if (!value->empty()) {
                              if (together)
                                entries.push_back(*value);
                              else
                                list.Add(*value);
                            }
                            if (!unicode || held.empty()) return;
                            if (value->empty())
                              unicode->unnamed.push_back(held);
                            else
                              unicode->named.emplace(*value, held);
                          });
  } catch (...) {
    list.AddAll(entries);
    throw;
  }
  list.AddAll(entries);
}

std::wstring SettingsPathFor(const std::wstring& exe_path) {
  // The rule's separators are ASCII, so it holds on UTF-8 as on the code page.
  const std::u16string units(exe_path.begin(), exe_path.end());
  const std::u16string ini = utf16::FromUtf8(text::ChangeFileExt(utf16::ToUtf8(units), ".ini"));
  return std::wstring(ini.begin(), ini.end());
}

extras::Options ReadExtras(const std::wstring& path) {
  if (!files::FileExists(path)) return {};
  // A file that fails to read or parse gives default options, as an absent one does.
  try {
    return extras::Read(IniText::Parse(files::ReadAll(path)));
  } catch (...) {
    return {};
  }
}

void WriteExtras(const std::wstring& path, const std::vector<extras::Change>& changes, bool utf8) {
  if (changes.empty()) return;
  TIniFile ini(path);
  ini.Read();
  for (const extras::Change& c : changes) {
    if (!utf8)
      ini.WriteString(extras::kSection, c.key, c.value);
    else if (ini.Unicode())
      ini.WriteUnnamed(extras::kSection, c.key, c.value);
    else
      ini.WriteString(extras::kSection, c.key, FromWide(WideFromUtf8(c.value), CP_ACP));
  }
  ini.UpdateFile();
}
