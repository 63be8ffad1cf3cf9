// The settings file's text: sections of key=value lines, read by the rules of the
// Windows profile functions and written back with every line it does not change
// kept byte for byte. Portable: no windows.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/utf16.h"

class IniText {
 public:
  // Longest value a read gives back; longer values are cut there.
  static constexpr size_t kMaxValue = 2047;
  // Longest list entry read back: the longest path the system takes.
  static constexpr size_t kMaxEntry = 32767;

  // How the file's bytes stand for its text. 8-bit text in the system's code
  // page is the file's own form; the others are what editors save.
  using Encoding = utf16::Form;

  IniText() = default;
  // A file that opens with a byte-order mark (UTF-8, UTF-16 LE or BE), or
  // without one is well-formed UTF-8 beyond ASCII (what Notepad saves) or
  // UTF-16 by its zero bytes, is held as UTF-8 and written back in its own
  // encoding, so every line nobody
  // changes stays byte for byte; names and values then cross in UTF-8.
  static IniText Parse(std::string_view bytes);
  std::string Serialize() const;
  Encoding TextEncoding() const { return encoding_; }
  // Zero bytes in what is no UTF-16: no text at all (a damaged or foreign
  // file), which nothing may be written over.
  bool Binary() const { return binary_; }
  // Names and values cross in UTF-8, not in the code page.
  bool Unicode() const { return encoding_ != Encoding::kAnsi; }

  // The value as stored (blanks around it dropped), or nullopt when the section,
  // the key or its '=' is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  // As the profile functions give it: one pair of enclosing quotes dropped, cut at
  // kMaxValue characters (never inside a character of a Unicode file); the
  // default when missing.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def,
                         size_t max = kMaxValue) const;
  // A stored value (or a default) as a read gives it back; `cut` tells whether
  // anything of it was left out.
  static std::string ProfileValue(std::string_view stored, size_t max = kMaxValue,
                                  bool* cut = nullptr);

  // The keys of the section that are decimal numbers, as written, in the order
  // of their numbers (a hand-edited list may skip numbers or start anywhere).
  std::vector<std::string> NumberedKeys(std::string_view section) const;
  // The same keys with their values as Find gives them, as places in the text
  // (good until it changes): a list's worth read without a look-up each.
  using Entry = std::pair<std::string_view, std::optional<std::string_view>>;
  std::vector<Entry> Numbered(std::string_view section) const;

  // A line written here ends as most of the file's lines do, CR LF in a new
  // file; a line that is changed keeps its own end.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void EraseSection(std::string_view section);
  // What EraseSection and then a WriteString of each of `count` entries
  // leave, where no key repeats another (letter case aside); `entry(i)` gives
  // the i-th key and value. A list's worth written without a look-up and an
  // index entry per key.
  void ReplaceSection(std::string_view section, size_t count,
                      const std::function<std::pair<std::string, std::string>(size_t)>& entry);

 private:
  // How a line ended in the file: kNone only for a last line without an end.
  enum class End : uint8_t { kNone, kCrLf, kLf, kCr };
  // A line as the file has it; its name and value are places in it (a list of
  // 100,000 entries would hold each of them twice over otherwise).
  struct Line {
    std::string raw;
    size_t name_at = 0, name_size = 0, value_at = 0, value_size = 0;
    End end = End::kCrLf;
    bool is_key = false;
    bool has_value = false;  // an '=' follows the name
    std::string_view Name() const { return std::string_view(raw).substr(name_at, name_size); }
    std::optional<std::string_view> Value() const {
      if (!has_value) return std::nullopt;
      return std::string_view(raw).substr(value_at, value_size);
    }
    // The line "name=value", as a write makes it.
    void Set(std::string_view name, std::string_view value);
  };
  struct Section {
    bool has_header = false;
    std::string header_raw;
    End header_end = End::kCrLf;
    std::string folded;  // case-folded name for matching
    std::vector<Line> lines;
    // Folded key -> its first line; made when first asked (a list read whole
    // by its numbers needs none).
    const std::unordered_map<std::string, size_t>& Keys() const;
    void Index(size_t line);

   private:
    mutable std::optional<std::unordered_map<std::string, size_t>> first_key_;
  };
  static IniText ParseText(std::string_view text);
  Section* FindSection(std::string_view name);
  // A section of that name after the others, as a write makes one.
  Section& NewSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;

  std::vector<Section> sections_;  // sections_[0]: lines before any header
  Encoding encoding_ = Encoding::kAnsi;
  bool binary_ = false;
  End end_ = End::kCrLf;  // what a line written here ends with
};

namespace initext {
// The profile functions' blank test: ASCII white space and ^Z.
bool IsBlank(char c);
std::string_view Trim(std::string_view s);
}  // namespace initext
