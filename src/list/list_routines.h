// The routines that work on any list of strings: membership, pruning, reversal,
// deletion of marked entries and the wrap-around steps through the list.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "core/string_list.h"

namespace listops {

inline constexpr std::string_view kSystemWallpaperName = "WALLPAPER1.BMP";

using FileExistsFn = std::function<bool(const std::string&)>;

// The placeholder the list holds when it has nothing else: the system
// wallpaper entry's own path, in any letter case. A picture of the user's
// that happens to share its file name, in a folder of theirs, is none.
bool IsSystemWallpaper(std::string_view path, std::string_view placeholder);

// What a pruning pass asks of an entry.
struct Pruning {
  FileExistsFn exists;
  std::string placeholder;  // the system wallpaper entry's path
  // Kept: its file exists and it is not the placeholder.
  bool Keeps(const std::string& entry) const;
};

// Removes, from the second entry on, every entry the rule does not keep. The
// first entry is never examined. Failures end the pass silently, keeping the
// removals made so far.
void CleanList(StringList& list, const Pruning& pruning);

void ReverseList(StringList& list);

// Deletes the marked entries. After each deletion `pump` runs pending events,
// which may change the list; the walk re-reads count and marks at every step.
void DeleteSelected(WallpaperStrings& list, const std::function<void()>& pump);

// A list that holds nothing but the placeholder is emptied.
void RemovePlaceholder(StringList& list, std::string_view placeholder);

int NextIndex(int current, int count);
int PrevIndex(int current, int count);

}  // namespace listops
