/*
 * Converts between a list file's bytes and its entries; Format ends every entry with CR LF, which
 * Parse takes as one line end.
 */
#include "core/list_text.h"

namespace list_text {

std::vector<std::string> Parse(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::vector<std::string> lines;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  // Only an unterminated last line is left here: "a\r\nb" adds "b", "a\r\n" adds nothing.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string Format(const std::vector<std::string>& entries) {
  std::string out;
  size_t size = 0;
  for (const auto& e : entries) size += e.size() + 2;
  out.reserve(size);
  for (const auto& e : entries) {
    out += e;
    out += "\r\n";
  }
  return out;
}

}  // namespace list_text
