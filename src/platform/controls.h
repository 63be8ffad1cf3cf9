// Thin wrappers over the standard controls, with the behaviour the program relies on.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "core/string_list.h"
#include "platform/win.h"

class Window;

// A child control: creation, bounds and visibility.
class Control {
 public:
  HWND Handle() const { return hwnd_; }
  void Create(HWND parent, const wchar_t* cls, std::string_view caption, DWORD style, DWORD exstyle,
              int x, int y, int w, int h);
  void SetText(std::string_view text);  // 1251 text
  std::string Text() const;
  RECT Bounds() const;  // relative to the parent

 protected:
  HWND hwnd_ = nullptr;
};

class Button : public Control {
 public:
  std::function<void()> onClick;
  void Create(Window& owner, HWND parent, std::string_view caption, int x, int y, int w, int h);
};

// Setting the state through SetChecked runs onClick when the state changes, like a click.
class CheckBox : public Control {
 public:
  std::function<void()> onClick;
  void Create(Window& owner, HWND parent, std::string_view caption, int x, int y, int w, int h);
  bool Checked() const;
  void SetChecked(bool on);
};

class ComboBox : public Control {
 public:
  void Create(Window& owner, HWND parent, int x, int y, int w, int h);
  void AddItem(std::string_view text);
  int ItemIndex() const;
  // Out of range leaves no item selected (the index then reads -1).
  void SetItemIndex(int i);
};

class Edit : public Control {
 public:
  void Create(Window& owner, HWND parent, std::string_view text, int x, int y, int w, int h);
};

// A spinner bound to an edit box that shows its position.
class UpDown : public Control {
 public:
  void Create(Window& owner, HWND parent, Edit& buddy, int lo, int hi, int pos);
  int Position() const;
  // Outside the range, the nearer bound.
  void SetPosition(int v);

 private:
  int lo_ = 0, hi_ = 100;
};

// The multi-select list control that holds the wallpaper list. Entries are held in
// the system's code page and cross to the control as UTF-16 converted with it.
class ListBox : public Control, public WallpaperStrings {
 public:
  std::function<void()> onClick;     // selection changed by the user
  std::function<void()> onDblClick;  // double-click
  // Told while the control is filled again as a whole (a long list's refill
  // keeps its thread a while): at the start, then once `fill_told_every` ms
  // have passed since the last time, at most every 1,024 entries, and with
  // `filled` == `of` at the end.
  std::function<void(size_t filled, size_t of)> onFilling;
  // Under Wine, showing the count took as long as adding a thousand entries:
  // told each time a few thousand went in, it slowed a long refill by a sixth.
  unsigned fill_told_every = 50;
  void Create(Window& owner, HWND parent, int x, int y, int w, int h);

  int Count() const override;
  std::string Get(int i) const override;
  // Every entry, in order, as long as nothing changes the list.
  const std::vector<std::string>& Items() const { return items_; }
  void Add(std::string_view s) override;
  void Reserve(size_t more) override;
  void Delete(int i) override;
  // The control's current entry, marks and view end as Delete would leave
  // them; the entries beside it close up once, where each deletion would
  // move all those after it.
  void DeleteEach(const std::vector<int>& at) override;
  void Clear() override;
  // Deletes every marked entry at once: the rest fill the control again, where
  // deleting one entry after another would move all those after it each time.
  void DeleteMarked();
  // The entries in the opposite order (as ReverseList makes them), moved, not
  // copied.
  void Reverse();
  void Assign(const std::vector<std::string>& items) override;
  // Into an empty sorted list, the order found once for all of them.
  void AddAll(const std::vector<std::string>& items) override;
  int ItemIndex() const override;
  void SetItemIndex(int i) override;
  bool Selected(int i) const override;
  void SetSelected(int i, bool on) override;
  bool Sorted() const override { return sorted_; }
  void SetSorted(bool on) override;
  void BeginUpdate() override;
  void EndUpdate() override;
  // Changes with every change of the entries or their order, never otherwise.
  unsigned Generation() const { return generation_; }
  // Puts `items` in the order the list keeps while sorted, equal ones as they came.
  static void SortLikeTheList(std::vector<std::string>& items);

 private:
  // A refill under way: how many entries are in the control of how many.
  class Filling {
   public:
    Filling(ListBox& list, size_t of);
    ~Filling();
    Filling(const Filling&) = delete;
    Filling& operator=(const Filling&) = delete;

   private:
    ListBox& list_;
  };
  void TellFilling();
  size_t filled_ = 0, filling_ = 0;
  ULONGLONG told_at_ = 0;  // when onFilling was last told
  // More deletions at once than this are worth filling the control again.
  static constexpr size_t kRefillPast = 1000;
  int SortedPlace(std::string_view key) const;
  // Entries in the order the list keeps while sorted, with their keys.
  class Order;
  // The list emptied and filled with `items` in `order`.
  template <class Entries>
  void FillInOrder(Order& order, Entries& items);
  // The entries beside the control without those at `at` (ascending
  // positions), the rest closed up.
  void CloseUp(const std::vector<int>& at);
  // The control emptied and filled with the entries beside it, counted.
  void Refill();
  // Into the control alone, at `at` (-1: the end).
  void Show(const std::string& s, int at);
  // Into the control and beside it, at `at` (-1: the end); `key` its sort
  // key, kept while the list sorts itself, its bytes in a block of
  // key_blocks_.
  void AddRaw(std::string s, int at, std::string_view key = {});
  // The entries beside the control's own, in its order, so that reading one
  // costs neither a message nor a conversion; and while sorted their sort
  // keys, so that an entry's place is found without a comparison call.
  // Every change of the entries goes through this class.
  std::vector<std::string> items_;
  // The keys' bytes lie in blocks: a whole list's in the one or two its
  // order was found with (a copy of each key beside them took 10 MB more at
  // 100,000 entries), an added entry's in one of its own.
  std::vector<std::string_view> keys_;
  std::vector<std::vector<char>> key_blocks_;
  size_t key_bytes_ = 0, key_bytes_kept_ = 0;  // in the blocks; of them, keys_'s
  void KeepKeys(std::vector<char> block);
  void ForgetKeys();
  // One block of the keys kept where the bytes of those taken out outweigh
  // them.
  void CompactKeys();
  std::wstring wide_;  // an entry on its way into the control
  bool sorted_ = false;
  int updating_ = 0;
  unsigned generation_ = 0;
};

// A timer of the owner window, identified by `id`.
class Timer {
 public:
  std::function<void()> onTimer;
  void Attach(HWND owner, UINT_PTR id) {
    owner_ = owner;
    id_ = id;
  }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  UINT Interval() const { return interval_; }
  void SetInterval(UINT ms);
  UINT_PTR Id() const { return id_; }

 private:
  void Update();
  HWND owner_ = nullptr;
  UINT_PTR id_ = 0;
  UINT interval_ = 1000;
  bool enabled_ = false;
};
