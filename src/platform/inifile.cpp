#include "platform/inifile.h"

#include <algorithm>

#include "core/text.h"
#include "core/utf16.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/win.h"

TIniFile::~TIniFile() {
  if (failed_) return;  // a failed write is not tried again on release
  try {
    UpdateFile();
  } catch (...) {
  }
}

TIniFile::TIniFile(const std::string& path) : path_(WidePath(path)) {}

IniText& TIniFile::Text() {
  // A file that exists but cannot be read throws here, so that a later write
  // cannot replace it with a copy that lacks its unread contents; so does one
  // that holds no text (damaged, or some other program's).
  if (!text_) {
    IniText text = files::FileExists(path_) ? IniText::Parse(files::ReadAll(path_)) : IniText();
    if (text.Binary()) {
      const std::string reason = kNoTextReason;
      throw FileOpenError("Cannot open file \"" + FromWide(path_) + "\". " + reason, reason,
                          ERROR_INVALID_DATA);
    }
    text_ = std::move(text);
  }
  return *text_;
}

void TIniFile::Read() {
  Text();
}

namespace {
// A file the editor saved as UTF-16 is held as UTF-8; the program's names and
// values are ANSI, and cross as the profile functions convert them.
std::string Utf8FromAnsi(const std::string& ansi) {
  const std::wstring w = WidePath(ansi);
  return utf16::ToUtf8(std::u16string(w.begin(), w.end()));
}
std::string AnsiFromUtf8(const std::string& utf8) {
  return FromWide(WideFromUtf8(utf8), CP_ACP);
}
}  // namespace

namespace {
// The folder a relative entry lies in: the settings file's.
std::wstring FolderOf(const std::wstring& ini_path) {
  const size_t slash = ini_path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"" : ini_path.substr(0, slash);
}
}  // namespace

std::string TIniFile::ToFile(std::string ansi) {
  if (!Text().Unicode()) return ansi;  // moved, not copied
  return Utf8FromAnsi(ansi);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) {
  if (!Text().Unicode()) return Text().ReadString(section, key, def);
  if (key.empty()) return {};
  const std::optional<std::string> found = Text().Find(ToFile(section), ToFile(key));
  return IniText::ProfileValue(found ? AnsiFromUtf8(*found) : def);
}

std::optional<std::string> TIniFile::ReadEntry(const std::string& section, const std::string& key,
                                               std::string& held) {
  const std::optional<std::string> found = Text().Find(ToFile(section), ToFile(key));
  return EntryOf(found ? std::optional<std::string_view>(*found) : std::nullopt, held);
}

void TIniFile::ReadNumbered(const std::string& section,
                            const std::function<void(const std::optional<std::string>& value,
                                                     const std::string& held)>& each) {
  std::string held;
  for (const IniText::Entry& entry : Text().Numbered(ToFile(section))) {
    const std::optional<std::string> value = EntryOf(entry.second, held);
    each(value, held);
  }
}

std::optional<std::string> TIniFile::EntryOf(std::optional<std::string_view> found,
                                             std::string& held) {
  held.clear();
  const IniText::Encoding form = Text().TextEncoding();
  const bool eight_bit = form == IniText::Encoding::kAnsi || form == IniText::Encoding::kUtf8;
  if (!found) return std::nullopt;
  std::string value = IniText::ProfileValue(*found, std::string::npos);
  if (value.empty()) return std::nullopt;
  const std::wstring folder = FolderOf(path_);
  // In a file of 8-bit text each value is read as it was written: one that is
  // well-formed UTF-8 beyond ASCII as UTF-8, any other in the code page (a line
  // typed in the code page into a UTF-8 file, or the reverse). Either is written
  // back as it stood.
  if (eight_bit && !utf16::LooksUtf8(value)) {
    value.resize(std::min(value.size(), IniText::kMaxEntry));
    // Code-page letters in a UTF-8 file are not to be made UTF-8.
    const bool letters = std::any_of(value.begin(), value.end(),
                                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (form == IniText::Encoding::kUtf8 && letters) held = std::string(*found);
    return value;
  }
  std::wstring wide = WideFromUtf8(value);
  wide.resize(std::min<size_t>(wide.size(), IniText::kMaxEntry));
  if (eight_bit) {
    held = std::string(*found);
    // The code page's reading where only its file is there: an entry is lost
    // only when neither reading finds its file.
    const std::string as_page = value.substr(0, IniText::kMaxEntry);
    if (!files::FileExists(files::Resolved(wide, folder)) &&
        files::FileExists(files::Resolved(WidePath(as_page), folder)))
      return as_page;
  }
  // A name the code page holds keeps its text as written (a relative one too).
  const std::string ansi = FromWide(wide, CP_ACP);
  if (WidePath(ansi) == wide) {
    // Written back as UTF-8 by itself, except into a file of the code page.
    if (form != IniText::Encoding::kAnsi) held.clear();
    return ansi;
  }
  // Any other is taken as a dropped file is: by its short form.
  held = std::string(*found);
  return ListedName(held, path_);
}

std::string ListedName(const std::string& held, const std::wstring& ini_path) {
  std::wstring wide = WideFromUtf8(IniText::ProfileValue(held, std::string::npos));
  wide.resize(std::min<size_t>(wide.size(), IniText::kMaxEntry));
  return files::AnsiPath(files::Resolved(wide, FolderOf(ini_path)));
}

void TIniFile::WriteUnnamed(const std::string& section, const std::string& key,
                            const std::string& held) {
  Text().WriteString(ToFile(section), ToFile(key), held);
  dirty_ = true;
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

void TIniFile::ReplaceSection(const std::string& section, size_t count,
                              const std::function<NewEntry(size_t)>& entry) {
  Text().ReplaceSection(ToFile(section), count, [&](size_t i) {
    NewEntry e = entry(i);
    return std::pair(ToFile(std::move(e.key)),
                     e.held.empty() ? ToFile(std::move(e.value)) : std::move(e.held));
  });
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
