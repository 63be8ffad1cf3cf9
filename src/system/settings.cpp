#include "system/settings.h"

#include "platform/files.h"

#include "core/text.h"

TIniFile* IniFile = nullptr;

void SaveListToIni(const std::string& section, const StringList& list) {
  IniFile->EraseSection(section);
  for (int i = 0; i < list.Count(); ++i)
    IniFile->WriteString(section, text::IntToStr(i), list.Get(i));
}

void LoadListFromIni(const std::string& section, StringList& list) {
  ListUpdate update(list);
  for (int n = 0;; ++n) {
    std::string value = IniFile->ReadString(section, text::IntToStr(n), "");
    if (value.empty()) break;
    list.Add(value);
  }
}

std::string SettingsPathFor(const std::string& exe_path) {
  return text::ChangeFileExt(exe_path, ".ini");
}

extras::Options ReadExtras(const std::string& path) {
  if (!files::FileExists(path)) return {};
  try {
    return extras::Read(IniText::Parse(files::ReadAll(path)));
  } catch (...) {
    return {};
  }
}
