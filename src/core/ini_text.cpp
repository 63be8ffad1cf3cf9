#include "core/ini_text.h"

#include <algorithm>
#include <string_view>

#include "core/text.h"
#include "core/utf16.h"

namespace initext {

bool IsBlank(char ch) {
  auto c = static_cast<unsigned char>(ch);
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace initext

using initext::IsBlank;
using initext::Trim;

namespace {
// Section and key names match without regard to the case of Latin letters only,
// as the profile functions compare them.
std::string FoldName(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return r;
}
}  // namespace

const std::unordered_map<std::string, size_t>& IniText::Section::Keys() const {
  if (!first_key_) {
    first_key_.emplace();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].is_key) first_key_->try_emplace(FoldName(lines[i].Name()), i);
  }
  return *first_key_;
}

void IniText::Section::Index(size_t i) {
  const Line& l = lines[i];
  if (first_key_ && l.is_key) first_key_->try_emplace(FoldName(l.Name()), i);
}

void IniText::Line::Set(std::string_view name, std::string_view value) {
  // Made aside: the name (or the value) may be a part of the line itself.
  std::string made;
  made.reserve(name.size() + 1 + value.size());
  made.append(name).append("=").append(value);
  raw = std::move(made);
  name_at = 0;
  name_size = name.size();
  value_at = name.size() + 1;
  value_size = value.size();
  is_key = has_value = true;
}

IniText IniText::Parse(std::string_view bytes) {
  // A byte-order mark is not part of the first line; it is written back, so a
  // second mark that follows stays in the line it opens and keeps its meaning.
  const utf16::Text text = utf16::TextOf(bytes);
  IniText doc = ParseText(text.text);
  doc.encoding_ = text.form;
  doc.binary_ = text.binary;
  return doc;
}

IniText IniText::ParseText(std::string_view bytes) {
  IniText doc;
  doc.sections_.emplace_back();
  // The file's own line end is the one most of its lines have (the first of
  // equals): a file with one stray LF stays a CR LF file.
  size_t counts[4] = {};
  End first[3] = {};
  size_t kinds = 0;
  size_t pos = 0;
  while (pos < bytes.size()) {
    // A line ends at CR LF, LF or a lone CR, and keeps the end it had.
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view raw = bytes.substr(pos, end - pos);
    End eol = End::kNone;
    if (end < bytes.size())
      eol = bytes.compare(end, 2, "\r\n") == 0 ? End::kCrLf
            : bytes[end] == '\n'               ? End::kLf
                                               : End::kCr;
    pos = end + (eol == End::kCrLf ? 2 : eol == End::kNone ? 0 : 1);
    if (eol != End::kNone && counts[static_cast<int>(eol)]++ == 0) first[kinds++] = eol;

    std::string_view t = Trim(raw);
    if (!t.empty() && t.front() == '[') {
      size_t close = t.rfind(']');
      if (close != std::string_view::npos && close > 0) {
        Section s;
        s.has_header = true;
        s.header_raw = std::string(raw);
        s.header_end = eol;
        s.folded = FoldName(Trim(t.substr(1, close - 1)));
        doc.sections_.push_back(std::move(s));
        continue;
      }
    }
    Section& cur = doc.sections_.back();
    Line line;
    line.raw = std::string(raw);
    line.end = eol;
    if (!t.empty()) {
      line.is_key = true;
      // Where a part of the trimmed text lies in the line.
      auto at = [&raw](std::string_view part) {
        return static_cast<size_t>(part.data() - raw.data());
      };
      size_t eq = t.find('=');
      std::string_view name = t;
      if (eq != std::string_view::npos) {
        name = t.substr(0, eq);
        while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
        std::string_view value = t.substr(eq + 1);
        while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
        line.has_value = true;
        line.value_at = at(value);
        line.value_size = value.size();
      }
      line.name_at = at(name);
      line.name_size = name.size();
    }
    cur.lines.push_back(std::move(line));
  }
  size_t most = 0;
  for (size_t k = 0; k < kinds; ++k)
    if (counts[static_cast<int>(first[k])] > most) {
      most = counts[static_cast<int>(first[k])];
      doc.end_ = first[k];
    }
  return doc;
}

std::string IniText::Serialize() const {
  std::string out;
  // A last line that had no end gets one only when something now follows it.
  bool open_line = false;
  auto text_of = [](End end) -> std::string_view {
    switch (end) {
      case End::kCrLf:
        return "\r\n";
      case End::kLf:
        return "\n";
      case End::kCr:
        return "\r";
      case End::kNone:
        break;
    }
    return "";
  };
  auto put = [&](const std::string& raw, End end) {
    if (open_line) out += text_of(end_);
    out += raw;
    out += text_of(end);
    open_line = end == End::kNone;
  };
  for (const Section& s : sections_) {
    if (s.has_header) put(s.header_raw, s.header_end);
    for (const Line& l : s.lines) put(l.raw, l.end);
  }
  return utf16::BytesOf(encoding_, out);
}

const IniText::Section* IniText::FindSection(std::string_view name) const {
  std::string folded = FoldName(Trim(name));
  for (const Section& s : sections_)
    if (s.folded == folded) return &s;
  return nullptr;
}

IniText::Section* IniText::FindSection(std::string_view name) {
  return const_cast<Section*>(static_cast<const IniText*>(this)->FindSection(name));
}

std::optional<std::string> IniText::Find(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  const auto& keys = s->Keys();
  auto it = keys.find(FoldName(Trim(key)));
  if (it == keys.end()) return std::nullopt;
  const std::optional<std::string_view> value = s->lines[it->second].Value();
  if (!value) return std::nullopt;
  return std::string(*value);
}

std::string IniText::ReadString(std::string_view section, std::string_view key,
                                std::string_view def, size_t max) const {
  if (key.empty()) return {};
  std::optional<std::string> found = Find(section, key);
  bool cut = false;
  std::string v = ProfileValue(found ? std::string_view(*found) : def, max, &cut);
  // A value the file holds as it is (even bytes that are no UTF-8) comes back
  // whole; only a cut one could end inside a character.
  if (Unicode() && cut) {
    // Held as UTF-8, a value cut at the limit must not end inside a character.
    size_t lead = v.size();
    while (lead > 0 && v.size() - lead < 4 &&
           (static_cast<unsigned char>(v[lead - 1]) & 0xC0) == 0x80)
      --lead;
    if (lead > 0) {
      const auto b = static_cast<unsigned char>(v[lead - 1]);
      const size_t want = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (v.size() - (lead - 1) < want) v.resize(lead - 1);
    }
  }
  return v;
}

std::string IniText::ProfileValue(std::string_view v, size_t max, bool* cut) {
  bool quoted = v.size() > 1 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
  if (quoted) v.remove_prefix(1);
  const size_t rest = v.size();
  if (cut) *cut = rest > max + (quoted ? 1 : 0);
  v = v.substr(0, max);
  // The closing mark goes whenever the rest fits the reader's buffer with its
  // terminator, even when the cut has already dropped it.
  if (quoted && rest <= max + 1) v.remove_suffix(1);
  return std::string(v);
}

void IniText::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (sections_.empty()) sections_.emplace_back();
  Section* s = FindSection(section);
  if (!s) s = &NewSection(section);
  std::string_view k = Trim(key);
  const auto& keys = s->Keys();
  auto it = keys.find(FoldName(k));
  if (it != keys.end()) {
    Line& l = s->lines[it->second];
    l.Set(l.Name(), value);
    return;
  }
  // A new key goes after the section's last non-blank line, so blank lines that
  // separate it from the next section stay where they are.
  size_t at = s->lines.size();
  while (at > 0 && !s->lines[at - 1].is_key) --at;
  Line l;
  l.Set(k, value);
  l.end = end_;
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(l));
  // Only blank lines moved, and blank lines are not indexed.
  s->Index(at);
}

void IniText::ReplaceSection(
    std::string_view section, size_t count,
    const std::function<std::pair<std::string, std::string>(size_t)>& entry) {
  EraseSection(section);
  // Lines before the first header answer to a blank name; written there as
  // WriteString writes, key by key.
  if (FindSection(section)) {
    for (size_t i = 0; i < count; ++i) {
      const auto [key, value] = entry(i);
      WriteString(section, key, value);
    }
    return;
  }
  if (count == 0) return;
  if (sections_.empty()) sections_.emplace_back();
  std::vector<Line>& lines = NewSection(section).lines;
  lines.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const auto [key, value] = entry(i);
    Line& l = lines.emplace_back();
    l.Set(Trim(key), value);
    l.end = end_;
  }
}

IniText::Section& IniText::NewSection(std::string_view name) {
  Section& s = sections_.emplace_back();
  s.has_header = true;
  s.header_raw = "[" + std::string(Trim(name)) + "]";
  s.header_end = end_;
  s.folded = FoldName(Trim(name));
  return s;
}

void IniText::EraseSection(std::string_view section) {
  std::string folded = FoldName(Trim(section));
  for (size_t i = sections_.size(); i-- > 0;)
    if (sections_[i].has_header && sections_[i].folded == folded)
      sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
}

std::vector<std::string> IniText::NumberedKeys(std::string_view section) const {
  std::vector<std::string> names;
  for (const auto& [name, value] : Numbered(section)) names.emplace_back(name);
  return names;
}

std::vector<IniText::Entry> IniText::Numbered(std::string_view section) const {
  const Section* s = FindSection(section);
  if (!s) return {};
  struct Numbered {
    std::string_view digits;  // without leading zeros
    size_t line;
  };
  std::vector<Numbered> keys;
  for (size_t line = 0; line < s->lines.size(); ++line) {
    const Line& l = s->lines[line];
    const std::string_view name = l.Name();
    if (!l.is_key || name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos)
      continue;
    const size_t lead = std::min(name.find_first_not_of('0'), name.size() - 1);
    keys.push_back({name.substr(lead), line});
  }
  // Numbers of any length compare by length, then digit by digit; "1" and
  // "01" keep the order they stand in.
  std::sort(keys.begin(), keys.end(), [](const Numbered& a, const Numbered& b) {
    if (a.digits.size() != b.digits.size()) return a.digits.size() < b.digits.size();
    if (a.digits != b.digits) return a.digits < b.digits;
    return a.line < b.line;
  });
  // A key written again further down is the first one's (as Find reads it):
  // only the first line of each name counts.
  auto name_of = [&](size_t k) { return s->lines[keys[k].line].Name(); };
  std::vector<size_t> by_name(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) by_name[k] = k;
  std::sort(by_name.begin(), by_name.end(), [&](size_t a, size_t b) {
    const int c = name_of(a).compare(name_of(b));
    return c != 0 ? c < 0 : keys[a].line < keys[b].line;
  });
  std::vector<char> first(keys.size(), 1);
  for (size_t k = 1; k < by_name.size(); ++k)
    if (name_of(by_name[k]) == name_of(by_name[k - 1])) first[by_name[k]] = 0;
  std::vector<Entry> entries;
  entries.reserve(keys.size());
  for (size_t k = 0; k < keys.size(); ++k)
    if (first[k]) entries.emplace_back(name_of(k), s->lines[keys[k].line].Value());
  return entries;
}
