// String and path rules on 8-bit strings in code page 1251. No windows.h here:
// these are compiled natively for the unit tests as well.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// Latin a-z and Cyrillic а-я (0xE0-0xFF) upper-cased; every other byte, ё included, kept.
std::string UpperCaseCyr(std::string_view s);
// Equality of two paths as the list sees it: same UpperCaseCyr form.
bool SameText(std::string_view a, std::string_view b);

// The text after the last '\' or ':'.
std::string_view ExtractFileName(std::string_view path);
// From the last '.' to the end, when that dot lies after the last '\' and ':'; else empty.
std::string_view ExtractFileExt(std::string_view path);
// Replaces the extension (as ExtractFileExt finds it), or appends when there is none.
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// Drops every byte <= 0x20 from both ends.
std::string_view TrimCtl(std::string_view s);

// Delphi-style StrToIntDef on an INI value: decimal with optional sign, "$hex",
// or "0x"/"0X" hex when longer than two characters. Empty, junk or overflow gives nullopt.
std::optional<int32_t> ParseIniInteger(std::string_view s);

std::string IntToStr(int64_t v);

}  // namespace text

namespace text {
// The command line's argument `index` (1 onward) as the program sees it: blanks
// separate arguments, double quotes group blanks and are dropped; "" when missing.
std::string CommandLineArg(std::string_view cmdline, int index);
}  // namespace text
