// Adding files: the picture dialog and files dropped onto the window.
#include "list/adding.h"
#include "platform/application.h"
#include "platform/files.h"
#include "ui/form1.h"

namespace {
// A picture's path in the code page the list holds: the path itself when the
// page holds it, else the file's short name when it keeps the file's kind;
// otherwise "" and the file is left out.
std::string PictureName(const std::wstring& path) {
  std::string ansi = files::AnsiPath(path);
  if (ansi.empty() || WidePath(ansi) == path) return ansi;
  const size_t dot = path.find_last_of(L".\\:");
  const std::string extension =
      dot != std::wstring::npos && path[dot] == L'.' ? FromWide(path.substr(dot), CP_ACP) : "";
  return listops::ShortNameKeepsKind(extension, ansi) ? ansi : "";
}
}  // namespace

void TForm1::Button1Click() {
  if (CheckBox3.Checked()) ListBox1.Clear();
  RemovePlaceholder();
  AddFilesFromDialog(OpenPictureDialog1, ListBox1);
  if (ListBox1.Count() > 0) UpdatePreview();
}

void TForm1::AddFilesFromDialog(FileDialog& dialog, ListBox& list) {
  dialog.Options = OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;
  dialog.toAnsi = PictureName;
  if (!dialog.Execute(Handle())) {
    if (dialog.TooMany)
      Application::Get().ShowMessage(
          "Выбрано больше файлов, чем можно добавить за один раз; ни один не добавлен.\r\n"
          "Выберите их частями или перетащите их папку в окно программы.");
    return;
  }
  ListUpdate update(list);
  listops::AddingSession session(list, [this](const std::string& e) { return EntryThere(e); });
  for (const std::string& path : dialog.Files)
    if (!session.Contains(path)) session.Add(path);
  if (list.Count() > 0) list.SetItemIndex(0);
}

void TForm1::WMDropFiles(HDROP drop) {
  std::vector<std::string> items;
  for (const std::wstring& path : files::DroppedPaths(drop)) {
    if (extras_.folders && files::FolderExists(path)) {
      // The pictures inside, in the order the sorted list keeps, each then
      // taken as a dropped file is.
      std::vector<std::string> inside;
      for (const std::wstring& file : files::FilesBelow(path))
        if (std::string name = PictureName(file); listops::AcceptedForDrop(name, extras_.formats))
          inside.push_back(std::move(name));
      ListBox::SortLikeTheList(inside);
      items.insert(items.end(), std::make_move_iterator(inside.begin()),
                   std::make_move_iterator(inside.end()));
    } else {
      items.push_back(PictureName(path));
    }
  }
  DragFinish(drop);
  listops::DropFiles(
      ListBox1, static_cast<int>(items.size()),
      [&items](int i) { return items[static_cast<size_t>(i)]; },
      [this](const std::string& e) { return EntryThere(e); },
      extras_.formats);
}
