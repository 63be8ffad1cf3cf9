#include "platform/inifile.h"

#include "platform/files.h"
#include "core/text.h"

TIniFile::~TIniFile() {
  try {
    UpdateFile();
  } catch (...) {
  }
}

IniText& TIniFile::Text() {
  // A file that exists but cannot be read throws here, so that a later write
  // cannot replace it with a copy that lacks its unread contents.
  if (!text_) text_ = files::FileExists(path_) ? IniText::Parse(files::ReadAll(path_)) : IniText();
  return *text_;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) {
  return Text().ReadString(section, key, def);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) {
  return text::ParseIniInteger(ReadString(section, key, "")).value_or(def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  Text().WriteString(section, key, value);
  dirty_ = true;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, text::IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::EraseSection(const std::string& section) {
  Text().EraseSection(section);
  dirty_ = true;
}

void TIniFile::UpdateFile() {
  if (!dirty_ || !text_) return;
  dirty_ = false;  // a failed write is not tried again on release
  files::ReplaceWith(path_, text_->Serialize());
}
