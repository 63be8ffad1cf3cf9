#include "platform/controls.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/application.h"
#include "platform/window.h"

void Control::Create(HWND parent, const wchar_t* cls, std::string_view caption, DWORD style,
                     DWORD exstyle, int x, int y, int w, int h) {
  hwnd_ = CreateWindowExW(exstyle, cls, Wide(caption).c_str(), style | WS_CHILD | WS_VISIBLE, x, y,
                          w, h, parent, nullptr, Application::Get().Instance(), nullptr);
  // A new control starts with the system font, so the parent's font has to be set before its
  // children are created.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0));
  if (font) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void Control::SetText(std::string_view text) {
  SetWindowTextW(hwnd_, Wide(text).c_str());
}

std::string Control::Text() const {
  int n = GetWindowTextLengthW(hwnd_);
  // One character more than the length, for the terminator. The reported length can exceed the
  // real one, so the count actually copied sets the final size.
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(hwnd_, w.data(), n + 1);
  w.resize(static_cast<size_t>(n));
  return FromWide(w);
}

RECT Control::Bounds() const {
  RECT r;
  GetWindowRect(hwnd_, &r);
  // A RECT is two POINTs in memory, so both corners are mapped in one call.
  MapWindowPoints(HWND_DESKTOP, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void Button::Create(Window& owner, HWND parent, std::string_view caption, int x, int y, int w,
                    int h) {
  Control::Create(parent, L"BUTTON", caption, BS_PUSHBUTTON | WS_TABSTOP, 0, x, y, w, h);
  // The lambda keeps a pointer to this button, so the object must stay at its address while the
  // owner can still dispatch commands.
  owner.OnCommand(hwnd_, [this](WORD code) {
    if (code == BN_CLICKED && onClick) onClick();
  });
}

void CheckBox::Create(Window& owner, HWND parent, std::string_view caption, int x, int y, int w,
                      int h) {
  Control::Create(parent, L"BUTTON", caption, BS_AUTOCHECKBOX | WS_TABSTOP, 0, x, y, w, h);
  owner.OnCommand(hwnd_, [this](WORD code) {
    if (code == BN_CLICKED && onClick) onClick();
  });
}

bool CheckBox::Checked() const {
  return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CheckBox::SetChecked(bool on) {
  if (on == Checked()) return;
  SendMessageW(hwnd_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  // BM_SETCHECK sends no BN_CLICKED, so the handler is called by hand.
  if (onClick) onClick();
}

void ComboBox::Create(Window& owner, HWND parent, int x, int y, int w, int h) {
  // The drop-down part needs room below the edit field.
  Control::Create(parent, L"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, x, y, w,
                  h + 120);
}

void ComboBox::AddItem(std::string_view text) {
  SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

int ComboBox::ItemIndex() const {
  // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected.
  return static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
}

void ComboBox::SetItemIndex(int i) {
  int count = static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0));
  if (i < 0 || i >= count) i = -1;  // not every comctl32 clears the choice by itself
  SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

void Edit::Create(Window& owner, HWND parent, std::string_view text, int x, int y, int w, int h) {
  Control::Create(parent, L"EDIT", text, ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, x,
                  y, w, h);
}

void UpDown::Create(Window& owner, HWND parent, Edit& buddy, int lo, int hi, int pos) {
  lo_ = lo;
  hi_ = hi;
  // Beside the edit box, not inside it: the box keeps its full width.
  RECT b = buddy.Bounds();
  Control::Create(parent, UPDOWN_CLASSW, "", UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, b.right, b.top, 16,
                  b.bottom - b.top);
  SendMessageW(hwnd_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy.Handle()), 0);
  SendMessageW(hwnd_, UDM_SETRANGE32, static_cast<WPARAM>(lo), hi);
  SetPosition(pos);
  // What the user typed is corrected as they leave the box, not only when used.
  owner.OnCommand(buddy.Handle(), [this](WORD code) {
    if (code == EN_KILLFOCUS) Position();
  });
}

namespace {
// A number as a user types it in the box: digits, maybe a sign, maybe the
// digit grouping the box itself shows; too many digits stand at the limit.
std::optional<int64_t> Typed(const std::wstring& text) {
  int64_t v = 0;
  bool digits = false, negative = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c >= L'0' && c <= L'9') {
      v = std::min<int64_t>(v * 10 + (c - L'0'), INT32_MAX);
      digits = true;
    } else if (c == L'-' && !digits && !negative) {
      negative = true;
    } else if (!(c == L' ' || c == 0xA0 || c == 0x202F)) {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  return negative ? -v : v;
}
}  // namespace

int UpDown::Position() const {
  BOOL err = FALSE;
  auto v = static_cast<int>(SendMessageW(hwnd_, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&err)));
  if (err) {
    // The box holds no position in range: a number typed beyond it means the
    // nearer bound, anything else the last position. Either is put back in the
    // box, so what the user sees is what runs and is saved.
    wchar_t text[64] = L"";
    GetWindowTextW(reinterpret_cast<HWND>(SendMessageW(hwnd_, UDM_GETBUDDY, 0, 0)), text, 64);
    if (const std::optional<int64_t> typed = Typed(text))
      v = static_cast<int>(std::clamp<int64_t>(*typed, lo_, hi_));
    SendMessageW(hwnd_, UDM_SETPOS32, 0, std::clamp(v, lo_, hi_));
  }
  return std::clamp(v, lo_, hi_);
}

void UpDown::SetPosition(int v) {
  SendMessageW(hwnd_, UDM_SETPOS32, 0, std::clamp(v, lo_, hi_));
}

void ListBox::Create(Window& owner, HWND parent, int x, int y, int w, int h) {
  // The style has no LBS_SORT: the order comes from SortedPlace and ListOrder, and LB_INSERTSTRING
  // puts an entry exactly where it is told.
  Control::Create(
      parent, L"LISTBOX", "",
      LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, 0,
      x, y, w, h);
  SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, 13);
  owner.OnCommand(hwnd_, [this](WORD code) {
    if (code == LBN_SELCHANGE && onClick) onClick();
    if (code == LBN_DBLCLK && onDblClick) onDblClick();
  });
}

int ListBox::Count() const {
  return static_cast<int>(items_.size());
}

std::string ListBox::Get(int i) const {
  if (i < 0 || i >= Count()) throw std::out_of_range("list index out of bounds");
  return items_[static_cast<size_t>(i)];
}

void ListBox::Show(const std::string& s, int at) {
  // The same conversion an ANSI message would make, so the bytes shown are
  // the bytes kept; into one buffer, which a long list's filling would
  // otherwise take and give back for every entry.
  const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  wide_.resize(static_cast<size_t>(std::max(n, 0)));
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), wide_.data(), n);
  SendMessageW(hwnd_, LB_INSERTSTRING, static_cast<WPARAM>(at),
               reinterpret_cast<LPARAM>(wide_.c_str()));
  if (filling_ > 0 && ++filled_ % 1024 == 0 && GetTickCount64() - told_at_ >= fill_told_every)
    TellFilling();
}

ListBox::Filling::Filling(ListBox& list, size_t of) : list_(list) {
  list_.filled_ = 0;
  list_.filling_ = of;
  list_.TellFilling();
}

ListBox::Filling::~Filling() {
  try {
    list_.filled_ = list_.filling_;
    list_.TellFilling();
  } catch (...) {
  }
  list_.filling_ = 0;
}

void ListBox::TellFilling() {
  told_at_ = GetTickCount64();
  if (onFilling && filling_ > 0) onFilling(filled_, filling_);
}

void ListBox::AddRaw(std::string s, int at, std::string_view key) {
  Show(s, at);
  const size_t place = at < 0 ? items_.size() : static_cast<size_t>(at);
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(place), std::move(s));
  if (!sorted_) return;
  keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(place), key);
  key_bytes_kept_ += key.size();
}

void ListBox::KeepKeys(std::vector<char> block) {
  const size_t bytes = block.size();
  key_blocks_.push_back(std::move(block));  // its bytes stay where they are
  key_bytes_ += bytes;
}

void ListBox::ForgetKeys() {
  keys_.clear();
  key_blocks_.clear();
  key_bytes_ = key_bytes_kept_ = 0;
}

void ListBox::CompactKeys() {
  // The bytes of keys taken out are given back once they outweigh the rest.
  if (key_bytes_ - key_bytes_kept_ <= key_bytes_kept_ + 65536) return;
  size_t kept = 0;  // counted again: the bytes must fit the block's room exactly
  for (const std::string_view key : keys_) kept += key.size();
  std::vector<char> block;
  try {
    block.reserve(kept);
  } catch (...) {
    return;  // kept as they are until the next time
  }
  for (std::string_view& key : keys_) {
    const char* const at = block.data() + block.size();
    block.insert(block.end(), key.begin(), key.end());  // within its room: never moved
    key = std::string_view(at, key.size());
  }
  key_blocks_.clear();
  key_bytes_ = 0;
  KeepKeys(std::move(block));
}

// The key of the list's order (the user's locale, letter case aside): keys
// compared byte for byte (as std::string compares) order as CompareString
// does, so an entry's place and a whole list's order take one key per entry
// instead of two conversions and a comparison call per pair. Appended to
// `to`.
static void AppendSortKey(const std::string& s, std::vector<char>& to) {
  // Through buffers on the stack where the name fits (nearly always): a whole
  // list's keys are made at once, and under Wine every allocation meets the
  // other thread's on the heap's lock. Not buffers kept by each thread: at a
  // thread's end the 32-bit runtime corrupts the heap where such objects
  // have destructors to run.
  std::array<wchar_t, 1024> wide_here;
  std::wstring wide_more;
  const int chars =
      MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  wchar_t* w = wide_here.data();
  if (chars > static_cast<int>(wide_here.size())) {
    wide_more.resize(static_cast<size_t>(chars));
    w = wide_more.data();
  }
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w, chars);
  auto map = [w, chars](void* into, int bytes) {
    return LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, w, std::max(chars, 0),
                        static_cast<LPWSTR>(into), bytes);
  };
  // One call where the key fits a few bytes a character, else asked for its
  // size first.
  std::array<char, 4096> key_here;
  if (const int n = map(key_here.data(), static_cast<int>(key_here.size())); n > 0) {
    to.insert(to.end(), key_here.data(), key_here.data() + n);
    return;
  }
  const size_t at = to.size();
  to.resize(at + static_cast<size_t>(std::max(map(nullptr, 0), 0)));
  to.resize(
      at + static_cast<size_t>(std::max(map(to.data() + at, static_cast<int>(to.size() - at)), 0)));
}

static std::vector<char> SortKey(const std::string& s) {
  std::vector<char> key;
  AppendSortKey(s, key);
  return key;
}

int ListBox::SortedPlace(std::string_view key) const {
  // After the equal ones: an entry added later comes after them.
  return static_cast<int>(std::upper_bound(keys_.begin(), keys_.end(), key) - keys_.begin());
}

void ListBox::Add(std::string_view sv) {
  ++generation_;
  std::string s(sv);
  if (!sorted_) return AddRaw(std::move(s), -1);
  std::vector<char> key = SortKey(s);
  const std::string_view view(key.data(), key.size());
  const int at = SortedPlace(view);
  KeepKeys(std::move(key));
  AddRaw(std::move(s), at == Count() ? -1 : at, view);
}

void ListBox::Reserve(size_t more) {
  // The control's own array otherwise grows a little at a time, and under
  // Wine is moved whole each time it outgrows its block.
  SendMessageW(hwnd_, LB_INITSTORAGE, more, 0);
  // Still growing by half at least, so that one entry after another does not
  // move them all each time.
  auto room = [more](auto& v) {
    if (v.capacity() - v.size() < more)
      v.reserve(std::max(v.size() + more, v.capacity() + v.capacity() / 2));
  };
  room(items_);
  if (sorted_) room(keys_);
}

void ListBox::Delete(int i) {
  if (i < 0 || i >= Count()) return;
  ++generation_;
  SendMessageA(hwnd_, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
  items_.erase(items_.begin() + i);
  if (!sorted_) return;
  key_bytes_kept_ -= keys_[static_cast<size_t>(i)].size();
  keys_.erase(keys_.begin() + i);
  CompactKeys();
}

void ListBox::CloseUp(const std::vector<int>& at) {
  auto close_up = [&at](auto& v) {
    auto next = at.begin();
    size_t to = static_cast<size_t>(at.front());
    for (size_t i = to; i < v.size(); ++i) {
      if (next != at.end() && static_cast<size_t>(*next) == i) {
        ++next;
        continue;
      }
      v[to++] = std::move(v[i]);
    }
    v.resize(to);
  };
  close_up(items_);
  if (!sorted_) return;
  for (const int i : at) key_bytes_kept_ -= keys_[static_cast<size_t>(i)].size();
  close_up(keys_);
  CompactKeys();
}

void ListBox::Refill() {
  const Filling filling(*this, items_.size());
  SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
  SendMessageW(hwnd_, LB_INITSTORAGE, items_.size(), 0);
  for (const std::string& s : items_) Show(s, -1);
}

void ListBox::DeleteEach(const std::vector<int>& at) {
  const bool valid = std::is_sorted(at.begin(), at.end(), std::less_equal<>()) &&
                     (at.empty() || (at.front() >= 0 && at.back() < Count()));
  if (!valid) return WallpaperStrings::DeleteEach(at);
  if (at.empty()) return;
  ++generation_;
  auto message = [this](UINT m, WPARAM w = 0) { return SendMessageW(hwnd_, m, w, 0); };
  // Where every deletion lies after all the control keeps a place of (its
  // current entry, its marks, the anchor of a marking, the top of its view),
  // no deletion moves any of them: the rest fill the control again, an
  // addition each, instead of deletions that each move all the entries after
  // them.
  int caret = -1, top = -1, anchor = -1;
  std::vector<int> marks;
  bool refill = false;
  if (at.size() > kRefillPast) {
    caret = static_cast<int>(message(LB_GETCARETINDEX));
    top = static_cast<int>(message(LB_GETTOPINDEX));
    anchor = static_cast<int>(message(LB_GETANCHORINDEX));
    marks.resize(static_cast<size_t>(std::max<LRESULT>(message(LB_GETSELCOUNT), 0)));
    marks.resize(static_cast<size_t>(std::max<LRESULT>(
        SendMessageW(hwnd_, LB_GETSELITEMS, marks.size(), reinterpret_cast<LPARAM>(marks.data())),
        0)));
    const int last_mark = marks.empty() ? -1 : *std::max_element(marks.begin(), marks.end());
    refill = at.front() > std::max({caret, top, anchor, last_mark});
  }
  if (!refill)
    for (size_t j = 0; j < at.size(); ++j) message(LB_DELETESTRING, static_cast<WPARAM>(at[j]) - j);
  CloseUp(at);
  if (!refill) return;
  Refill();
  for (const int i : marks) SendMessageW(hwnd_, LB_SETSEL, TRUE, i);
  message(LB_SETCARETINDEX, static_cast<WPARAM>(caret));
  message(LB_SETTOPINDEX, static_cast<WPARAM>(top));
  message(LB_SETANCHORINDEX, static_cast<WPARAM>(anchor));
}

void ListBox::Clear() {
  ++generation_;
  SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
  items_.clear();
  ForgetKeys();
}

void ListBox::DeleteMarked() {
  const LRESULT marked = SendMessageW(hwnd_, LB_GETSELCOUNT, 0, 0);
  if (marked <= 0) return;
  std::vector<int> at(static_cast<size_t>(marked));
  const LRESULT got = SendMessageW(hwnd_, LB_GETSELITEMS, static_cast<WPARAM>(marked),
                                   reinterpret_cast<LPARAM>(at.data()));
  at.resize(static_cast<size_t>(std::max<LRESULT>(got, 0)));
  std::sort(at.begin(), at.end());
  if (at.empty()) return;
  ++generation_;
  ListUpdate update(*this);
  CloseUp(at);
  Refill();  // no marks left, the current entry the first
}

void ListBox::Reverse() {
  std::vector<std::string> items = std::move(items_);
  std::reverse(items.begin(), items.end());
  if (sorted_) return Assign(items);  // the order it keeps comes back
  ListUpdate update(*this);
  const Filling filling(*this, items.size());
  Clear();
  Reserve(items.size());
  for (std::string& s : items) AddRaw(std::move(s), -1);
}

// `items` in the order the list keeps while sorted, equal ones as they came:
// each entry's index with its key. The keys' bytes are kept in one block for
// each thread that made them: a key apiece on the heap, made on two threads at
// once, met on Wine's heap lock at every key and took longer than one thread
// making them all.
class ListBox::Order {
 public:
  struct Place {
    size_t item;
    std::string_view key;
  };
  explicit Order(const std::vector<std::string>& items);
  // The places point into the blocks.
  Order(const Order&) = delete;
  Order& operator=(const Order&) = delete;
  const std::vector<Place>& Places() const { return places_; }
  // The blocks, for the list to keep with the keys that point into them.
  std::array<std::vector<char>, 2>& Blocks() { return blocks_; }

 private:
  std::array<std::vector<char>, 2> blocks_;
  std::vector<Place> places_;
};

ListBox::Order::Order(const std::vector<std::string>& items) : places_(items.size()) {
  // The index decides between equal keys: the order they came in.
  auto before = [](const Place& a, const Place& b) {
    const int c = a.key.compare(b.key);
    return c < 0 || (c == 0 && a.item < b.item);
  };
  // The keys of [from, to) into `block`, then those places sorted.
  auto make = [&](std::vector<char>& block, size_t from, size_t to) {
    std::vector<size_t> ends(to - from);  // until the block grows no more
    for (size_t i = from; i < to; ++i) {
      AppendSortKey(items[i], block);
      ends[i - from] = block.size();
    }
    for (size_t i = from, begin = 0; i < to; begin = ends[i - from], ++i)
      places_[i] = {i, std::string_view(block.data() + begin, ends[i - from] - begin)};
    std::sort(places_.begin() + static_cast<std::ptrdiff_t>(from),
              places_.begin() + static_cast<std::ptrdiff_t>(to), before);
  };
  // A long list's halves are keyed and sorted on two threads (each key is a
  // call of its own), then merged; or all on this one where no second thread
  // can be had.
  const size_t half = items.size() / 2;
  std::exception_ptr failed;
  std::thread other;
  if (half >= 1024) {
    try {
      other = std::thread([&] {
        try {
          make(blocks_[1], half, items.size());
        } catch (...) {
          failed = std::current_exception();
        }
      });
    } catch (...) {
    }
  }
  const size_t mine = other.joinable() ? half : items.size();
  try {
    make(blocks_[0], 0, mine);
  } catch (...) {
    if (other.joinable()) other.join();
    throw;
  }
  if (other.joinable()) other.join();
  if (failed) std::rethrow_exception(failed);
  std::inplace_merge(places_.begin(), places_.begin() + static_cast<std::ptrdiff_t>(mine),
                     places_.end(), before);
}

void ListBox::SortLikeTheList(std::vector<std::string>& items) {
  std::vector<std::string> sorted;
  sorted.reserve(items.size());
  const Order order(items);
  for (const Order::Place& place : order.Places()) sorted.push_back(std::move(items[place.item]));
  items = std::move(sorted);
}

template <class Entries>
void ListBox::FillInOrder(Order& order, Entries& items) {
  Clear();
  Reserve(items.size());
  for (std::vector<char>& block : order.Blocks()) KeepKeys(std::move(block));
  // Moved where `items` may be taken, else copied.
  for (const Order::Place& place : order.Places())
    AddRaw(std::move(items[place.item]), -1, place.key);
}

void ListBox::Assign(const std::vector<std::string>& items) {
  ListUpdate update(*this);
  const Filling filling(*this, items.size());
  if (sorted_) {
    // Ordered before the list is emptied: a failure there leaves it as it was.
    Order order(items);
    FillInOrder(order, items);
  } else {
    Clear();
    Reserve(items.size());
    for (const auto& s : items) AddRaw(s, -1);
  }
}

void ListBox::AddAll(const std::vector<std::string>& items) {
  // Each after the equal ones before it, as one Add after another puts it.
  if (Count() == 0) return Assign(items);
  ListUpdate update(*this);
  Reserve(items.size());
  for (const auto& s : items) Add(s);
}

void ListBox::BeginUpdate() {
  // Only the outermost BeginUpdate turns drawing off; nested ones just raise the count.
  if (updating_++ == 0) SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
}

void ListBox::EndUpdate() {
  if (--updating_ > 0) return;
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  // Nothing was drawn while redrawing was off, so the whole control is repainted.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

int ListBox::ItemIndex() const {
  int n = Count();
  // An empty list has no current entry, and the clamp below needs at least one.
  if (n == 0) return -1;
  auto i = static_cast<int>(SendMessageA(hwnd_, LB_GETCARETINDEX, 0, 0));
  return std::clamp(i, 0, n - 1);
}

void ListBox::SetItemIndex(int i) {
  if (i < 0 || i >= Count() || i == ItemIndex()) return;
  SendMessageA(hwnd_, LB_SETCARETINDEX, static_cast<WPARAM>(i), FALSE);
}

bool ListBox::Selected(int i) const {
  // LB_ERR is negative, so an index out of range reads as not marked.
  return SendMessageA(hwnd_, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0;
}

void ListBox::SetSelected(int i, bool on) {
  // Marking an entry also moves the control's caret to it; the current entry
  // is the caret, and a mark must not change it.
  int current = ItemIndex();
  SendMessageA(hwnd_, LB_SETSEL, on ? TRUE : FALSE, static_cast<LPARAM>(i));
  if (on && current >= 0)
    SendMessageA(hwnd_, LB_SETCARETINDEX, static_cast<WPARAM>(current), FALSE);
}

void ListBox::SetSorted(bool on) {
  int index = ItemIndex();
  SendMessageA(hwnd_, LB_SETSEL, FALSE, -1);
  if (on == sorted_) return;
  sorted_ = on;
  if (on) {
    // As Assign, the entries moved into their places rather than copied.
    {
      ListUpdate update(*this);
      const Filling filling(*this, items_.size());
      std::optional<Order> order;
      try {
        order.emplace(items_);
      } catch (...) {
        sorted_ = false;
        throw;
      }
      std::vector<std::string> items = std::move(items_);
      FillInOrder(*order, items);
    }
    SetItemIndex(index);
  } else {
    ForgetKeys();
    keys_.shrink_to_fit();
  }
}

void Timer::Update() {
  // Stopping first covers both outcomes: the timer stays off when disabled or when the interval is
  // 0, and otherwise starts a full new interval.
  KillTimer(owner_, id_);
  if (enabled_ && interval_ > 0) SetTimer(owner_, id_, interval_, nullptr);
}

void Timer::SetEnabled(bool on) {
  // An unchanged value returns early, so that the running interval does not start over.
  if (on == enabled_) return;
  enabled_ = on;
  Update();
}

void Timer::SetInterval(UINT ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Update();
}
