// The routines that work on any list of strings: membership, pruning, reversal,
// deletion of marked entries and the wrap-around steps through the list.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/string_list.h"

namespace listops {

inline constexpr std::string_view kSystemWallpaperName = "WALLPAPER1.BMP";

using FileExistsFn = std::function<bool(const std::string&)>;

// The placeholder the list holds when it has nothing else: the system
// wallpaper entry's own path, in any letter case. A picture of the user's
// that happens to share its file name, in a folder of theirs, is none.
bool IsSystemWallpaper(std::string_view path, std::string_view placeholder);

// What AskAll has not asked (see below).
inline constexpr char kUnasked = 2;

// What a pruning pass asks of an entry.
struct Pruning {
  FileExistsFn exists;
  std::string placeholder;  // the system wallpaper entry's path
  // Kept: its file exists (as `exists` says, or AskAll said where it asked)
  // and it is not the placeholder.
  bool Keeps(const std::string& entry, char asked = kUnasked) const;
};

// The answers of `exists` for entries[first..], asked on two threads where
// the computer has two cores, since each mostly waits on the file system
// (more threads came slower under Wine, where the questions' small
// allocations meet on the heap's lock): 1 there, 0 not, kUnasked before
// `first` or once `stop` is set.
// `asked` counts them as they come. `exists` must be safe to call at once from
// several threads. With `progress`, the calling thread asks nothing itself but
// tells how many were asked, every `every` meanwhile (a window's status line
// while its thread waits).
std::vector<char> AskAll(const std::vector<std::string>& entries, size_t first,
                         const FileExistsFn& exists, std::atomic<size_t>* asked = nullptr,
                         const std::atomic<bool>* stop = nullptr,
                         const std::function<void(size_t asked)>& progress = nullptr,
                         std::chrono::milliseconds every = std::chrono::milliseconds(100));

// Removes, from the second entry on, every entry the rule does not keep. The
// first entry is never examined. Failures end the pass silently, keeping the
// removals made so far. `answered`, where given, holds what AskAll said of
// the list's entries as they stood when the pass begins, by position.
void CleanList(StringList& list, const Pruning& pruning,
               const std::vector<char>* answered = nullptr);

void ReverseList(StringList& list);

// Deletes the marked entries. After each deletion `pump` runs pending events,
// which may change the list; the walk re-reads count and marks at every step.
void DeleteSelected(WallpaperStrings& list, const std::function<void()>& pump);

// A list that holds nothing but the placeholder is emptied.
void RemovePlaceholder(StringList& list, std::string_view placeholder);

int NextIndex(int current, int count);
int PrevIndex(int current, int count);

}  // namespace listops
