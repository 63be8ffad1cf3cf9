// Adding files: the picture dialog and files dropped onto the window.
#include "list/adding.h"
#include "platform/files.h"
#include "ui/form1.h"

void TForm1::Button1Click() {
  if (CheckBox3.Checked()) ListBox1.Clear();
  RemovePlaceholder();
  AddFilesFromDialog(OpenPictureDialog1, ListBox1);
  if (ListBox1.Count() > 0) UpdatePreview();
}

void TForm1::AddFilesFromDialog(FileDialog& dialog, ListBox& list) {
  dialog.Options = OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;
  if (!dialog.Execute(Handle())) return;
  ListUpdate update(list);
  listops::AddingSession session(list, files::FileExists);
  for (const std::string& path : dialog.Files)
    if (!session.Contains(path)) session.Add(path);
  if (list.Count() > 0) list.SetItemIndex(0);
}

void TForm1::WMDropFiles(HDROP drop) {
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  listops::DropFiles(
      ListBox1, static_cast<int>(count),
      [drop](int i) {
        const UINT length = DragQueryFileA(drop, static_cast<UINT>(i), nullptr, 0);
        std::string path(length + 1, '\0');  // no limit on a path's length
        DragQueryFileA(drop, static_cast<UINT>(i), path.data(), length + 1);
        path.resize(length);
        return path;
      },
      files::FileExists);
  DragFinish(drop);
}
