#include "list/list_routines.h"

#include <vector>

#include "core/text.h"

namespace listops {

bool IsSystemWallpaper(std::string_view path, std::string_view placeholder) {
  return text::SameText(path, placeholder);
}

bool Pruning::Keeps(const std::string& entry) const {
  return exists(entry) && !IsSystemWallpaper(entry, placeholder);
}

void CleanList(StringList& list, const Pruning& pruning) {
  try {
    if (list.Count() < 2) return;
    ListUpdate update(list);
    int i = 1;
    while (i < list.Count()) {
      if (pruning.Keeps(list.Get(i)))
        ++i;
      else
        list.Delete(i);
    }
  } catch (...) {
  }
}

void ReverseList(StringList& list) {
  std::vector<std::string> items = list.ToVector();
  std::vector<std::string> reversed(items.rbegin(), items.rend());
  list.Assign(reversed);
}

void DeleteSelected(WallpaperStrings& list, const std::function<void()>& pump) {
  ListUpdate update(list);
  int i = 0;
  while (i < list.Count()) {
    if (list.Selected(i)) {
      list.Delete(i);
      if (pump) pump();
    } else {
      ++i;
    }
  }
  if (list.Count() > 0) list.SetItemIndex(0);
}

void RemovePlaceholder(StringList& list, std::string_view placeholder) {
  if (list.Count() == 1 && IsSystemWallpaper(list.Get(0), placeholder)) list.Clear();
}

int NextIndex(int current, int count) {
  return current >= count - 1 ? 0 : current + 1;
}
int PrevIndex(int current, int count) {
  return current <= 0 ? count - 1 : current - 1;
}

}  // namespace listops
