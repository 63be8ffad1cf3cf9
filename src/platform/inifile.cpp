#include "platform/inifile.h"

#include "core/text.h"
#include "core/utf16.h"
#include "platform/files.h"
#include "platform/win.h"

TIniFile::~TIniFile() {
  if (failed_) return;  // a failed write is not tried again on release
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

namespace {
// A file the editor saved as UTF-16 is held as UTF-8; the program's names and
// values are ANSI, and cross as the profile functions convert them.
std::string Utf8FromAnsi(const std::string& ansi) {
  const std::wstring w = WidePath(ansi);
  return utf16::ToUtf8(std::u16string(w.begin(), w.end()));
}
std::string AnsiFromUtf8(const std::string& utf8) {
  const std::u16string u = utf16::FromUtf8(utf8);
  return FromWide(std::wstring(u.begin(), u.end()), CP_ACP);
}
}  // namespace

std::string TIniFile::ToFile(const std::string& ansi) {
  return Text().Utf16() ? Utf8FromAnsi(ansi) : ansi;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) {
  if (!Text().Utf16()) return Text().ReadString(section, key, def);
  if (key.empty()) return {};
  const std::optional<std::string> found = Text().Find(ToFile(section), ToFile(key));
  return IniText::ProfileValue(found ? AnsiFromUtf8(*found) : def);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) {
  return text::ParseIniInteger(ReadString(section, key, "")).value_or(def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  Text().WriteString(ToFile(section), ToFile(key), ToFile(value));
  dirty_ = true;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, text::IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::EraseSection(const std::string& section) {
  Text().EraseSection(ToFile(section));
  dirty_ = true;
}

void TIniFile::UpdateFile() {
  if (!dirty_ || !text_) return;
  try {
    files::ReplaceWith(path_, text_->Serialize());
  } catch (...) {
    failed_ = true;
    throw;
  }
  dirty_ = failed_ = false;
}
