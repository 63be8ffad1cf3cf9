#include "platform/picture_dialog.h"

#include <algorithm>

PictureDialog::PictureDialog() : FileDialog(Kind::kOpen) {
  onShow = [this](HWND dialog) { AddPane(dialog); };
  onSelectionChange = [this](const std::string& path) { ShowHighlighted(path); };
}

void PictureDialog::AddPane(HWND dialog) {
  constexpr int kPane = 220;
  RECT r;
  GetWindowRect(dialog, &r);
  const RECT wa = WorkArea();
  // Wider by the pane, and moved back inside the work area if that pushes it out.
  const int w = r.right - r.left + kPane, h = r.bottom - r.top;
  const int x = std::max<int>(wa.left, std::min<int>(r.left, wa.right - w));
  const int y = std::max<int>(wa.top, std::min<int>(r.top, wa.bottom - h));
  SetWindowPos(dialog, nullptr, x, y, w, h, SWP_NOZORDER);
  RECT client;
  GetClientRect(dialog, &client);
  preview_.Create(dialog, "Предпросмотр", client.right - kPane + 8, 40, kPane - 20, kPane - 20);
}

void PictureDialog::ShowHighlighted(const std::string& path) {
  if (!preview_.Handle()) return;
  // Anything the pane cannot show leaves it empty; the dialog goes on.
  try {
    preview_.Load(path);
  } catch (...) {
    preview_.Clear();
  }
}
