// An abstract ordered list of 8-bit strings, the shape the list routines work on.
// The wallpaper list control implements it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class StringList {
 public:
  virtual ~StringList() = default;
  virtual int Count() const = 0;
  virtual std::string Get(int i) const = 0;
  // At the end, or at the sorted place while the list keeps itself sorted.
  virtual void Add(std::string_view s) = 0;
  // Room for `more` entries beyond those held, where many may be added.
  virtual void Reserve(size_t /*more*/) {}
  virtual void Delete(int i) = 0;
  // Deletes the entries at `at`, ascending positions in the list as it
  // stands, as Delete would one after another from the first.
  virtual void DeleteEach(const std::vector<int>& at) {
    for (size_t j = 0; j < at.size(); ++j) Delete(at[j] - static_cast<int>(j));
  }
  virtual void Clear() = 0;
  // Replaces every entry by those given: clear, then add each in order.
  virtual void Assign(const std::vector<std::string>& items);
  // Adds each in order, as Add would one after another.
  virtual void AddAll(const std::vector<std::string>& items) {
    for (const auto& s : items) Add(s);
  }
  // Bracket a run of changes, nested or not: a list shown on screen (the list
  // control) then updates its scroll bars and repaints once, at the end, instead
  // of at every change, which costs far more than the change itself.
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
  std::vector<std::string> ToVector() const {
    std::vector<std::string> v;
    v.reserve(static_cast<size_t>(Count()));
    for (int i = 0; i < Count(); ++i) v.push_back(Get(i));
    return v;
  }
  bool Empty() const { return Count() == 0; }
};

// The wallpaper list adds a current index, a mark per entry and the sorted flag.
class WallpaperStrings : public StringList {
 public:
  // -1 while empty, else always a valid position.
  virtual int ItemIndex() const = 0;
  // Out-of-range values are ignored.
  virtual void SetItemIndex(int i) = 0;
  virtual bool Selected(int i) const = 0;
  virtual void SetSelected(int i, bool on) = 0;
  virtual bool Sorted() const = 0;
  // Setting re-orders the entries; either change keeps the index number and clears all marks.
  virtual void SetSorted(bool on) = 0;
};

// BeginUpdate for a scope.
class ListUpdate {
 public:
  explicit ListUpdate(StringList& list) : list_(list) { list_.BeginUpdate(); }
  ~ListUpdate() { list_.EndUpdate(); }
  ListUpdate(const ListUpdate&) = delete;
  ListUpdate& operator=(const ListUpdate&) = delete;

 private:
  StringList& list_;
};

inline void StringList::Assign(const std::vector<std::string>& items) {
  ListUpdate update(*this);
  Clear();
  for (const auto& s : items) Add(s);
}
