// The open dialog for pictures: a file dialog whose window is widened by a
// pane that previews the highlighted file.
#pragma once
#include <string>

#include "platform/picture_view.h"
#include "platform/dialogs.h"

class PictureDialog : public FileDialog {
 public:
  PictureDialog();
  PictureDialog(const PictureDialog&) = delete;
  PictureDialog& operator=(const PictureDialog&) = delete;

  // The pane, while the dialog is open.
  const PictureView& Preview() const { return preview_; }

 private:
  void AddPane(HWND dialog);
  void ShowHighlighted(const std::string& path);
  PictureView preview_;
};
