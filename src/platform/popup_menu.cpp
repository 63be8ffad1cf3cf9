/*
 * Builds a menu whose item ids are positions in commands_ counted from 1, then runs the command
 * for the id returned.
 */
#include "platform/popup_menu.h"

void PopupMenu::Add(std::string_view caption, std::function<void()> onClick) {
  if (!menu_) menu_.Reset(CreatePopupMenu());
  if (caption.empty()) {
    AppendMenuW(menu_.Get(), MF_SEPARATOR, 0, nullptr);
    return;
  }
  commands_.push_back(std::move(onClick));
  AppendMenuW(menu_.Get(), MF_STRING, commands_.size(), Wide(caption).c_str());
}

void PopupMenu::Popup(HWND owner, int x, int y) {
  UINT id = static_cast<UINT>(
      TrackPopupMenu(menu_.Get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, x,
                     y, 0, owner, nullptr));
  // Id 0 means nothing was chosen; id 2 runs commands_[1].
  if (id >= 1 && id <= commands_.size() && commands_[id - 1]) {
    // A copy survives the command changing commands_.
    auto command = commands_[id - 1];
    command();
  }
}
