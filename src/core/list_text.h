// The plain-text list file: one entry per line, 8-bit bytes as they are. Portable.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace list_text {

// A zero byte ends the text; CR LF, a lone CR and a lone LF each end a line (so
// LF CR is two); every line is an entry, byte for byte, empty ones included;
// a line end at the very end adds no empty entry.
std::vector<std::string> Parse(std::string_view text);

// Every entry followed by CR LF; no entries give no bytes.
std::string Format(const std::vector<std::string>& entries);

}  // namespace list_text
