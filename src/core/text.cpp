/*
 * Stateless helpers for byte strings: case folding and comparison, path splitting, number parsing
 * and command-line splitting. The functions returning a string_view give a slice of their
 * argument, so the caller's text must outlive the result. ChangeFileExt rests on ExtractFileExt,
 * and SameText on UpperCaseCyr.
 */
#include "core/text.h"

#include <cstdint>

namespace text {

std::string UpperCaseCyr(std::string_view s) {
  std::string r(s);
  for (char& ch : r) {
    auto c = static_cast<unsigned char>(ch);
    // Both ranges lie 0x20 above their capitals, so 0xE0 becomes 0xC0. The cast to unsigned
    // matters, since a signed char would never reach 0xE0.
    if ((c >= 0x61 && c <= 0x7A) || c >= 0xE0) ch = static_cast<char>(c - 0x20);
  }
  return r;
}

bool SameText(std::string_view a, std::string_view b) {
  // Folding replaces byte for byte, so texts of different length cannot match and need no copies.
  if (a.size() != b.size()) return false;
  return UpperCaseCyr(a) == UpperCaseCyr(b);
}

static size_t LastDelimiter(std::string_view path) {
  size_t p = path.find_last_of("\\:");
  return p;
}

std::string_view ExtractFileName(std::string_view path) {
  size_t p = LastDelimiter(path);
  return p == std::string_view::npos ? path : path.substr(p + 1);
}

std::string_view ExtractFileExt(std::string_view path) {
  // Searching for the dot and the separators together finds whichever comes last: in "C:\a.b\c"
  // that is a backslash, so the folder's dot is not taken for an extension.
  size_t dot = path.find_last_of(".\\:");
  if (dot == std::string_view::npos || path[dot] != '.') return {};
  return path.substr(dot);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  std::string_view cur = ExtractFileExt(path);
  // The old extension includes its dot, so `ext` must bring its own.
  std::string r(path.substr(0, path.size() - cur.size()));
  r += ext;
  return r;
}

std::string_view TrimCtl(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20) --e;
  return s.substr(b, e - b);
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<int32_t> ParseIniInteger(std::string_view s) {
  bool hex = false;
  // A bare "0x" is not taken as hexadecimal; it falls through to the decimal loop, which rejects
  // the x.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    hex = true;
    s.remove_prefix(2);
  } else if (!s.empty() && s[0] == '$') {
    hex = true;
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  if (hex) {
    uint64_t v = 0;
    for (char c : s) {
      int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      v = v * 16 + static_cast<uint64_t>(d);
      // Checking after each digit keeps v far from overflowing 64 bits, however long the text is.
      if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    // Hexadecimal text is a 32-bit pattern: $FFFFFFFF reads as -1.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
  }
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // The limit is one past INT32_MAX so that -2147483648 gets through; the range check after the
    // sign is applied turns away +2147483648.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (neg) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(v);
}

std::string IntToStr(int64_t v) {
  return std::to_string(v);
}

// Index 0 is the first word of the line. Quotes may open and close inside a word, so a"b c"d
// yields "ab cd", and an unclosed quote runs to the end.
std::string CommandLineArg(std::string_view cmd, int index) {
  size_t p = 0;
  for (int i = 0;; ++i) {
    while (p < cmd.size() && static_cast<unsigned char>(cmd[p]) <= ' ') ++p;
    if (p >= cmd.size()) return {};
    std::string arg;
    bool quoted = false;
    while (p < cmd.size() && (quoted || static_cast<unsigned char>(cmd[p]) > ' ')) {
      if (cmd[p] == '"')
        quoted = !quoted;
      else
        arg += cmd[p];
      ++p;
    }
    if (i == index) return arg;
  }
}

}  // namespace text
