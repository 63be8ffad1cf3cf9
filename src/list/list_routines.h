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

// Any entry whose file name is WALLPAPER1.BMP in any letter case, in any folder.
bool IsSystemWallpaper(std::string_view path);

// What a pruning pass keeps: an entry whose file exists and that is not a
// system wallpaper entry.
bool KeptByPruning(const std::string& entry, const FileExistsFn& exists);

// Removes, from the second entry on, every entry KeptByPruning refuses. The first entry is never
// examined. Failures end the pass silently, keeping the removals made so far.
void CleanList(StringList& list, const FileExistsFn& exists);

void ReverseList(StringList& list);

// Deletes the marked entries. After each deletion `pump` runs pending events,
// which may change the list; the walk re-reads count and marks at every step.
void DeleteSelected(WallpaperStrings& list, const std::function<void()>& pump);

// A lone system wallpaper entry is a placeholder: the list is emptied.
void RemovePlaceholder(StringList& list);

int NextIndex(int current, int count);
int PrevIndex(int current, int count);

}  // namespace listops
