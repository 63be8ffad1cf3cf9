// Adding files: the picture dialog and files dropped onto the window.
#include <algorithm>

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

// The picture dialog shows the highlighted picture in a pane beside its list.
void TForm1::ShowDialogPreview(HWND dialog) {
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
  DialogPreview.Create(dialog, "Предпросмотр", client.right - kPane + 8, 40, kPane - 20,
                       kPane - 20);
}

void TForm1::DialogSelectionChanged(const std::string& path) {
  if (!DialogPreview.Handle()) return;
  try {
    DialogPreview.Load(path);
  } catch (...) {
    DialogPreview.Clear();
  }
}
