// Adding many files to the list at once in time that grows with the list and
// the selection, not with their product. Portable.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/picture/decode.h"
#include "list/list_routines.h"

namespace listops {

// What makes two entries one: the UpperCaseCyr form of the path as the user
// writes it, so letter case and the \\?\ form make no other entry.
std::string EntryKey(std::string_view path);

// One adding command's view of the list: membership by EntryKey kept in a set, and pruning passes
// (what CleanList does) that after the first one look only at entries that could have changed: the
// ones added since, and a first entry that an addition pushed down. Each distinct entry's file is
// queried once per session. Only this session may change the list while it lives.
class AddingSession {
 public:
  // What was worked out beside the window for the list as it stood then (a
  // long list's drop): what AskAll said of its entries (none where no pass
  // follows), and the keys of those entries that a path to be added shares
  // (KeysShared).
  struct Prepared {
    const std::vector<char>* answered = nullptr;
    std::unordered_multiset<std::string> keys;
  };
  // The keys of `entries` that one of `paths` has, as the session keeps them:
  // all a session needs to know of a long list's membership when only those
  // paths are added, at a fraction of the whole list's keys.
  static std::unordered_multiset<std::string> KeysShared(const std::vector<std::string>& entries,
                                                         const std::vector<std::string>& paths);

  // With `prepared`, the list must hold the entries it was made for, and only
  // paths among those its keys were made for may be added.
  AddingSession(StringList& list, Pruning pruning, Prepared* prepared = nullptr);

  bool Contains(std::string_view path) const;
  // Appends the path (at the sorted place while the list sorts itself) where
  // the list holds no entry of its key; whether it did.
  bool AddNew(const std::string& path);
  // The list as CleanList would leave it.
  void Prune();

  int exists_queries() const { return exists_queries_; }

 private:
  bool Keep(const std::string& entry);
  void Forget(int index);  // the entry's key
  void Remove(int index);
  void RemoveEach(const std::vector<int>& at);

  StringList& list_;
  Pruning pruning_;
  std::unordered_multiset<std::string> keys_;
  std::unordered_map<std::string, bool> keep_;
  std::vector<std::string> added_;    // since the last pass
  std::optional<std::string> first_;  // the first entry after the last pass
  const std::vector<char>* answered_ = nullptr;
  bool pruned_ = false;
  int exists_queries_ = 0;
};

// Whether a dropped path has one of the six extensions the list takes, or the
// extension of a format `extra` turns on, and names no device.
bool AcceptedForDrop(std::string_view path, picture::ExtraFormats extra = {});

// Whether a file's short (8.3) name, standing in for a long name the code page
// cannot hold, still says what kind of file it is: its extension is the long
// name's (letter case aside), or ".htm" for ".html". A ".jpeg" cut to ".JPE"
// would be neither shown nor applied.
bool ShortNameKeepsKind(std::string_view long_extension, std::string_view short_path);

// The drop of `count` items whose paths `path_at` fetches one at a time: each
// accepted path the list does not hold yet is added, and a pruning pass follows
// every item, accepted or not.
void DropFiles(StringList& list, int count, const std::function<std::string(int)>& path_at,
               const Pruning& pruning, picture::ExtraFormats extra = {});

// A drop applied a few items at a time (between a window's messages): the
// additions and passes DropFiles makes of the same items, in its order, as
// long as nothing else changes the list until the last item is applied.
class Dropping {
 public:
  Dropping(StringList& list, std::vector<std::string> items, Pruning pruning,
           picture::ExtraFormats extra = {}, AddingSession::Prepared* prepared = nullptr);
  // Applies items while `more` says so, and one at least; whether all are.
  bool Step(const std::function<bool()>& more);
  // The items not applied yet, taken out; the drop is then over.
  std::vector<std::string> TakeRest();

 private:
  StringList& list_;
  std::vector<std::string> items_;
  picture::ExtraFormats extra_;
  AddingSession session_;
  size_t next_ = 0;
};

}  // namespace listops
