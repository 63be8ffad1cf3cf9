// The settings file object: parses the file once, on first use, and writes it
// back once, when released, by replacing the old file in one step.
#pragma once
#include <optional>
#include <string>

#include "core/ini_text.h"

class TIniFile {
 public:
  // Remembers the path; touches no file.
  explicit TIniFile(std::string path) : path_(std::move(path)) {}
  // Flushes pending writes; a failure here is silent.
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def);
  int ReadInteger(const std::string& section, const std::string& key, int def);
  bool ReadBool(const std::string& section, const std::string& key, bool def);
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void EraseSection(const std::string& section);
  // Throws when the file cannot be written; the old file then stays as it was,
  // and a later call tries again.
  void UpdateFile();

 private:
  IniText& Text();
  // A name or value in the file's own text form.
  std::string ToFile(const std::string& ansi);
  std::string path_;
  std::optional<IniText> text_;
  bool dirty_ = false;
  bool failed_ = false;  // the last write failed
};
