#include "list/list_routines.h"

#include <vector>

#include "core/text.h"

namespace listops {

bool IsSystemWallpaper(std::string_view path) {
  return text::UpperCaseCyr(text::ExtractFileName(path)) == kSystemWallpaperName;
}

bool ListContains(std::string_view path, const StringList& list) {
  const std::string key = text::UpperCaseCyr(path);
  for (int i = 0; i < list.Count(); ++i) {
    std::string e = list.Get(i);
    if (e.size() == key.size() && text::UpperCaseCyr(e) == key) return true;
  }
  return false;
}

void CleanList(StringList& list, const FileExistsFn& exists) {
  try {
    if (list.Count() < 2) return;
    ListUpdate update(list);
    int i = 1;
    while (i < list.Count()) {
      std::string e = list.Get(i);
      if (!exists(e) || IsSystemWallpaper(e))
        list.Delete(i);
      else
        ++i;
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

void RemovePlaceholder(StringList& list) {
  if (list.Count() == 1 && IsSystemWallpaper(list.Get(0))) list.Clear();
}

int NextIndex(int current, int count) {
  return current >= count - 1 ? 0 : current + 1;
}
int PrevIndex(int current, int count) {
  return current <= 0 ? count - 1 : current - 1;
}

}  // namespace listops
