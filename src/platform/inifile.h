// The settings file object: parses the file once, on first use, and writes it
// back once, when released, by replacing the old file in one step.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ini_text.h"

// Why a file that holds no text (ERROR_INVALID_DATA) is not read.
inline constexpr char kNoTextReason[] =
    "в файле не текст: он повреждён или записан другой программой";

// The name a list entry that a file holds beyond the code page (`held`, as
// ReadEntry gives it) is listed by now: its file's short form, where the file
// is there and has one, else "". A relative one lies beside `ini_path`.
std::string ListedName(const std::string& held, const std::wstring& ini_path);

class TIniFile {
 public:
  // Remembers the path; touches no file.
  explicit TIniFile(std::wstring path) : path_(std::move(path)) {}
  explicit TIniFile(const std::string& path);
  // Flushes pending writes; a failure here is silent.
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def);
  int ReadInteger(const std::string& section, const std::string& key, int def);
  bool ReadBool(const std::string& section, const std::string& key, bool def);
  // A list entry: as ReadString, but of any length the system takes a path
  // of; nullopt when missing or empty. A value in UTF-8 (a Unicode file's, or
  // one of an 8-bit file that is well-formed UTF-8 beyond ASCII) whose name
  // lies beyond the code page comes as the existing file's short form, or as ""
  // where there is none. `held` gets the value as the file holds it wherever
  // the entry's own text would be written back otherwise, else "".
  std::optional<std::string> ReadEntry(const std::string& section, const std::string& key,
                                       std::string& held);
  // ReadEntry of each of the section's keys that are decimal numbers, in the
  // order of their numbers, each handed to `each` with what ReadEntry puts in
  // `held`; read in one pass, without a look-up per key.
  void ReadNumbered(const std::string& section,
                    const std::function<void(const std::optional<std::string>& value,
                                             const std::string& held)>& each);
  // Whether names and values are held in UTF-8 (a Unicode file).
  bool Unicode() { return Text().Unicode(); }
  // The whole file as read, for what reads it otherwise than by key.
  const IniText& Contents() { return Text(); }
  // Writes a value as ReadEntry gave it in `held`.
  void WriteUnnamed(const std::string& section, const std::string& key, const std::string& held);
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void EraseSection(const std::string& section);
  // The section erased and written anew with `count` keys that never repeat:
  // `entry(i)` gives the i-th key and value in the code page, or a value as
  // ReadEntry gave it in `held` (written as WriteUnnamed writes it) where
  // `held` is not empty.
  struct NewEntry {
    std::string key, value, held;
  };
  void ReplaceSection(const std::string& section, size_t count,
                      const std::function<NewEntry(size_t)>& entry);
  // Throws when the file cannot be written; the old file then stays as it was,
  // and a later call tries again.
  void UpdateFile();
  // Reads the file now. Throws FileOpenError when it exists and cannot be
  // read, or holds no text (its code ERROR_INVALID_DATA), so that nothing can
  // later be written over contents never seen.
  void Read();

 private:
  IniText& Text();
  // ReadEntry of a value as the file stores it.
  std::optional<std::string> EntryOf(std::optional<std::string_view> found, std::string& held);
  // A name or value in the file's own text form.
  std::string ToFile(std::string ansi);
  std::wstring path_;
  std::optional<IniText> text_;
  bool dirty_ = false;
  bool failed_ = false;  // the last write failed
};
