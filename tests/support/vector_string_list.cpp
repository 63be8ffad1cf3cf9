/*
 * Implements the string list over a vector and adjusts the current index as entries come and go
 * around it. While the list is sorted, Add places entries by Less, which uses the comparison given
 * to SetLess or else the folded one.
 */
#include "vector_string_list.h"

#include <algorithm>

#include "core/text.h"

namespace {
// The list control's own order: ASCII and 1251 Cyrillic letters without case.
char FoldChar(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 0x20);
  // 0xE0 to 0xFF sit 0x20 above their capitals, so 0xFF becomes 0xDF; 0xB8 lies outside that run.
  if (c >= 0xE0) return static_cast<char>(c - 0x20);
  if (c == 0xB8) return static_cast<char>(0xA8);  // ё
  return ch;
}

std::string FoldCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = FoldChar(c);
  return r;
}
}  // namespace

VectorStringList::VectorStringList(std::vector<std::string> items) {
  for (auto& s : items) items_.push_back({std::move(s), false});
}

bool VectorStringList::Less(const std::string& a, const std::string& b) const {
  if (less_) return less_(a, b);
  return FoldCase(a) < FoldCase(b);
}

void VectorStringList::Add(std::string_view s) {
  std::string str(s);
  if (!sorted_) {
    items_.push_back({std::move(str), false});
    return;
  }
  auto pos =
      std::upper_bound(items_.begin(), items_.end(), str,
                       [this](const std::string& v, const Item& it) { return Less(v, it.text); });
  auto at = static_cast<int>(pos - items_.begin());
  items_.insert(pos, {std::move(str), false});
  // The size test spares the first item: index_ is already 0 and must not become 1.
  if (items_.size() > 1 && at <= index_) ++index_;
}

void VectorStringList::Delete(int i) {
  items_.erase(items_.begin() + i);
  // With three items and index_ 2, deleting item 2 leaves Count() at 2, so index_ becomes 1.
  if (index_ > i || index_ >= Count()) index_ = std::max(0, index_ - 1);
}

void VectorStringList::Clear() {
  items_.clear();
  index_ = 0;
}

void VectorStringList::SetItemIndex(int i) {
  if (i >= 0 && i < Count()) index_ = i;
}

void VectorStringList::SetSorted(bool on) {
  // Marks are dropped even when the order stays as it was.
  for (auto& it : items_) it.marked = false;
  if (on == sorted_) return;
  sorted_ = on;
  if (on)
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return Less(a.text, b.text); });
}

bool ListContains(std::string_view path, const StringList& list) {
  const std::string key = text::UpperCaseCyr(path);
  for (int i = 0; i < list.Count(); ++i) {
    std::string e = list.Get(i);
    // Comparing sizes first saves upper-casing entries that can't match; it relies on UpperCaseCyr
    // keeping the length.
    if (e.size() == key.size() && text::UpperCaseCyr(e) == key) return true;
  }
  return false;
}
