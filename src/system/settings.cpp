#include "system/settings.h"

#include "platform/files.h"

#include "core/text.h"
#include "core/utf16.h"

TIniFile* IniFile = nullptr;

void SaveListToIni(const std::string& section, const StringList& list,
                   const UnnamedEntries& unnamed) {
  IniFile->EraseSection(section);
  const int count = list.Count();
  for (int i = 0; i < count; ++i) IniFile->WriteString(section, text::IntToStr(i), list.Get(i));
  for (size_t k = 0; k < unnamed.size(); ++k)
    IniFile->WriteUnnamed(section, text::IntToStr(count + static_cast<int64_t>(k)), unnamed[k]);
}

void LoadListFromIni(const std::string& section, StringList& list, UnnamedEntries* unnamed) {
  ListUpdate update(list);
  std::string held;
  for (int n = 0;; ++n) {
    const std::optional<std::string> value = IniFile->ReadEntry(section, text::IntToStr(n), held);
    if (!value) break;
    if (!value->empty())
      list.Add(*value);
    else if (unnamed)
      unnamed->push_back(held);
  }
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
