#include "system/settings.h"

#include "core/path_rules.h"
#include "platform/files.h"
#include "platform/win.h"

#include "core/text.h"
#include "core/utf16.h"

TIniFile* IniFile = nullptr;

void SaveListToIni(const std::string& section, const StringList& list,
                   const UnicodeEntries& unicode) {
  IniFile->EraseSection(section);
  const int count = list.Count();
  const bool unicode_file = IniFile->Unicode();
  for (int i = 0; i < count; ++i) {
    const std::string entry = list.Get(i);
    if (auto held = unicode.named.find(entry); held != unicode.named.end()) {
      IniFile->WriteUnnamed(section, text::IntToStr(i), held->second);
      continue;
    }
    // A file that can hold any name gets a picture's own name, not the short
    // one that stood in for it in the list.
    const std::wstring long_name =
        unicode_file ? files::LongNameBeyondCodePage(entry) : std::wstring();
    if (!long_name.empty())
      IniFile->WriteUnnamed(section, text::IntToStr(i), FromWide(long_name, CP_UTF8));
    else
      IniFile->WriteString(section, text::IntToStr(i), entry);
  }
  for (size_t k = 0; k < unicode.unnamed.size(); ++k)
    IniFile->WriteUnnamed(section, text::IntToStr(count + static_cast<int64_t>(k)),
                          unicode.unnamed[k]);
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
