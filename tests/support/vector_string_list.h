// The string-list interface over a plain vector, for tests and benchmarks of
// the list routines, and the plain membership test the adding session's set
// must agree with.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/string_list.h"

// Order of a sorted list: case-insensitive, like the list control's own comparison.
using TextLess = std::function<bool(const std::string&, const std::string&)>;

class VectorStringList : public WallpaperStrings {
 public:
  VectorStringList() = default;
  explicit VectorStringList(std::vector<std::string> items);
  void SetLess(TextLess less) { less_ = std::move(less); }

  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Get(int i) const override { return items_.at(static_cast<size_t>(i)).text; }
  void Add(std::string_view s) override;
  void Delete(int i) override;
  void Clear() override;
  int ItemIndex() const override { return items_.empty() ? -1 : index_; }
  void SetItemIndex(int i) override;
  bool Selected(int i) const override { return items_.at(static_cast<size_t>(i)).marked; }
  void SetSelected(int i, bool on) override { items_.at(static_cast<size_t>(i)).marked = on; }
  bool Sorted() const override { return sorted_; }
  void SetSorted(bool on) override;

 private:
  struct Item {
    std::string text;
    bool marked = false;
  };
  bool Less(const std::string& a, const std::string& b) const;
  std::vector<Item> items_;
  int index_ = 0;
  bool sorted_ = false;
  TextLess less_;
};

// Whether the list holds `path` by the UpperCaseCyr form, looking at every entry.
bool ListContains(std::string_view path, const StringList& list);
