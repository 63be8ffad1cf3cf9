// The settings file's text: sections of key=value lines, read by the rules of the
// Windows profile functions and written back with every line it does not change
// kept byte for byte. Portable: no windows.h.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class IniText {
 public:
  // Longest value a read gives back; longer values are cut there.
  static constexpr size_t kMaxValue = 2047;

  IniText() = default;
  // A file that opens with the UTF-16 LE byte-order mark (an editor's
  // "Unicode") is held as UTF-8 and written back as UTF-16, so every line it
  // does not change stays byte for byte; names and values then cross in UTF-8.
  static IniText Parse(std::string_view bytes);
  std::string Serialize() const;
  bool Utf16() const { return utf16_; }

  // The value as stored (blanks around it dropped), or nullopt when the section,
  // the key or its '=' is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  // As the profile functions give it: one pair of enclosing quotes dropped, cut at
  // kMaxValue characters; the default when missing.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // A stored value (or a default) as a read gives it back.
  static std::string ProfileValue(std::string_view stored);

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void EraseSection(std::string_view section);

 private:
  struct Line {
    std::string raw;
    bool is_key = false;
    std::string name;  // as written in the file
    std::optional<std::string> value;
  };
  struct Section {
    bool has_header = false;
    std::string header_raw;
    std::string folded;  // case-folded name for matching
    std::vector<Line> lines;
    std::unordered_map<std::string, size_t> first_key;  // folded key -> line
    void Index(size_t line);
  };
  void AddBlankLines(size_t breaks);
  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;

  static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
  static constexpr char kUtf16Mark[] = "\xFF\xFE";
  std::vector<Section> sections_;  // sections_[0]: lines before any header
  bool bom_ = false;               // the file opened with a UTF-8 byte-order mark
  bool utf16_ = false;             // the file is UTF-16 LE, held here as UTF-8
};

namespace initext {
// The profile functions' blank test: ASCII white space and ^Z.
bool IsBlank(char c);
std::string_view Trim(std::string_view s);
}  // namespace initext
