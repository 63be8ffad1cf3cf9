#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "platform/scoped.h"

// A popup menu of captioned items and separators, opened at a screen point.
class PopupMenu {
 public:
  PopupMenu() = default;
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;
  // An item that runs `onClick`, or a separator for an empty caption.
  void Add(std::string_view caption, std::function<void()> onClick = nullptr);
  // Shows the menu with its top-left corner at (x, y) where the screen allows,
  // waits until it closes and then runs the chosen item's command.
  void Popup(HWND owner, int x, int y);
  HMENU Handle() const { return menu_.Get(); }

 private:
  ScopedMenu menu_;
  std::vector<std::function<void()>> commands_;
};
