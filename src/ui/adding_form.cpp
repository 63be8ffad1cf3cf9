// Adding files: the picture dialog and files dropped onto the window.
#include <algorithm>

#include "core/path_rules.h"
#include "list/adding.h"
#include "platform/application.h"
#include "platform/files.h"
#include "ui/form1.h"

// A picture's path in the code page the list holds: the path itself when the
// page holds it, else the file's short name when it keeps the file's kind;
// otherwise "" and the file is left out.
std::string TForm1::PictureName(const std::wstring& given) {
  // Listed as the user writes a path: "\\?\C:\a.bmp" is "C:\a.bmp".
  const std::wstring path = files::UsersForm(given);
  std::string ansi = files::AnsiPath(path);
  if (ansi.empty() || WidePath(ansi) == path) return ansi;
  const size_t dot = path.find_last_of(L".\\:");
  const std::string extension =
      dot != std::wstring::npos && path[dot] == L'.' ? FromWide(path.substr(dot), CP_ACP) : "";
  return listops::ShortNameKeepsKind(extension, ansi) ? ansi : "";
}

void TForm1::Button1Click() {
  if (CheckBox3.Checked()) {
    ListBox1.Clear();
    ForgetUnlisted();
  }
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
  // Of a long list, only the keys the chosen files share are wanted.
  listops::AddingSession::Prepared held{
      nullptr, listops::AddingSession::KeysShared(list.Items(), dialog.Files)};
  listops::AddingSession session(list, PruningRule(), &held);
  for (const std::string& path : dialog.Files)
    if (!paths::NamesDevice(path)) session.AddNew(path);
  if (list.Count() > 0) list.SetItemIndex(0);
}

void TForm1::WMDropFiles(HDROP drop) {
  std::vector<std::wstring> paths;
  {
    const ScopedDrop finished(drop);  // given back to the system whatever happens
    paths = files::DroppedPaths(drop);
  }
  TakeOrQueue(std::move(paths), extras_.folders);
}

void TForm1::TakeOrQueue(std::vector<std::wstring> paths, bool walk_folders) {
  // What comes while a folder is walked is taken once the walk is done, in turn.
  if (Walking())
    waiting_drops_.push_back({std::move(paths), walk_folders});
  else
    TakeDropped(std::move(paths), walk_folders);
}

void TForm1::TakeDropped(std::vector<std::wstring> paths, bool walk_folders) {
  const bool walks = walk_folders && std::any_of(paths.begin(), paths.end(), files::FolderExists);
  const bool long_list = ListBox1.Count() > kCheckAside;
  if (!walks && !long_list) {
    std::vector<std::string> items;
    for (const std::wstring& path : paths) items.push_back(PictureName(path));
    AddDropped(items);
    return;
  }
  // A drive's root or a huge tree takes minutes to walk, and a photo
  // library's files a second or more to look for: the window stays with the
  // user meanwhile.
  BeginWalk(std::move(paths), walks, {}, status_);
}

void TForm1::BeginWalk(std::vector<std::wstring> paths, bool walks, std::vector<std::string> found,
                       std::string status) {
  walk_ = std::make_unique<FolderWalk>();
  FolderWalk& walk = *walk_;
  walk.status = std::move(status);
  walk.walks = walks;
  walk.items = std::move(found);
  std::vector<std::string> listed;
  if (ListBox1.Count() > kCheckAside) {
    listed = ListBox1.Items();
    walk.listed = listed.size();
    walk.generation = ListBox1.Generation();
  }
  walk.thread = std::thread([&walk, paths = std::move(paths), listed = std::move(listed), walks,
                             formats = extras_.formats, walked = config_.walked, base = entry_base_,
                             window = Handle()]() mutable {
    std::atomic<size_t> seen{0};
    for (const std::wstring& path : paths) {
      if (walk.stop) break;
      if (!walks || !files::FolderExists(path)) {
        walk.items.push_back(PictureName(path));
        continue;
      }
      // The pictures inside, in the order the sorted list keeps, each then
      // taken as a dropped file is.
      std::vector<std::string> inside;
      for (const std::wstring& file : files::FilesBelow(path, &walk.stop, &walk.seen)) {
        if (walk.stop) break;
        if (std::string name = PictureName(file); listops::AcceptedForDrop(name, formats))
          inside.push_back(std::move(name));
        if (walked) walked(++seen);
      }
      ListBox::SortLikeTheList(inside);
      walk.items.insert(walk.items.end(), std::make_move_iterator(inside.begin()),
                        std::make_move_iterator(inside.end()));
    }
    // Asked as EntryThere asks; not cut short by Escape, so that the pass
    // never falls back to asking on the window's thread.
    auto there = [&base](const std::string& entry) { return EntryThereIn(entry, base); };
    if (!listed.empty()) {
      walk.answers = listops::AskAll(listed, 0, there, &walk.checked, &walk.closing);
      walk.keys = listops::AddingSession::KeysShared(listed, walk.items);
      // The copy's memory is given back before the drop's entries take theirs.
      std::vector<std::string>().swap(listed);
    }
    // A folder's thousands of pictures are asked here too, even onto a short list.
    const std::vector<char> dropped = listops::AskAll(walk.items, 0, there, nullptr, &walk.closing);
    for (size_t i = 0; i < dropped.size(); ++i)
      if (dropped[i] != listops::kUnasked) walk.there.emplace(walk.items[i], dropped[i] == 1);
    PostMessageW(window, kWalkDone, 0, 0);
  });
  SetTimer(Handle(), kWalkTimer, 250, nullptr);
  ShowWalkProgress();
}

void TForm1::ShowWalkProgress() {
  if (!walk_) return;
  const size_t checked = walk_->checked;
  if (walk_->walks && checked == 0) {
    ShowStatus("Поиск картинок в папке: просмотрено файлов " + std::to_string(walk_->seen.load()) +
               " (Esc или \"Отмена\" - остановить)");
  } else if (walk_->listed > 0) {
    ShowCheckProgress(checked, walk_->listed);
  }
}

void TForm1::ShowCheckProgress(size_t checked, size_t of) {
  ShowStatus("Проверка файлов списка: " + std::to_string(checked) + " из " + std::to_string(of));
}

void TForm1::ShowFilling(size_t filled, size_t of) {
  // Before the window is shown nothing is to be seen, and the start's own
  // status comes after.
  if (of <= kCheckAside || !IsWindowVisible(Handle())) return;
  if (filled == 0) status_before_filling_ = status_;
  if (filled == of) return ShowStatus(status_before_filling_);
  ShowStatus("Заполнение списка: " + std::to_string(filled) + " из " + std::to_string(of));
  UpdateWindow(Label3.Handle());  // painted now: the window's thread is busy
}

void TForm1::StopWalk() {
  if (walk_) walk_->stop = true;
}

void TForm1::EndWalk() {
  if (!walk_) return;
  if (walk_->dropping) {
    // The list is saved next: never with half a drop in it.
    if (ListBox1.Generation() != walk_->generation)
      AddDropped(walk_->dropping->TakeRest());
    else
      walk_->dropping->Step([] { return true; });
  }
  walk_->stop = true;
  walk_->closing = true;
  if (walk_->thread.joinable()) walk_->thread.join();
  walk_.reset();
  waiting_drops_.clear();
}

void TForm1::WalkDone() {
  if (!walk_ || walk_->dropping) return;
  KillTimer(Handle(), kWalkTimer);
  if (walk_->thread.joinable()) walk_->thread.join();
  FolderWalk& walk = *walk_;
  const bool checked_as_now = walk.listed > 0 && ListBox1.Generation() == walk.generation;
  if (!checked_as_now && ListBox1.Count() > kCheckAside && !walk.items.empty()) {
    // The list changed (or grew long) meanwhile: its files are checked again
    // as it is now, so that the drop's pass still waits on none of them.
    const std::unique_ptr<FolderWalk> done = std::move(walk_);
    BeginWalk({}, false, std::move(done->items), std::move(done->status));
    return;
  }
  ShowStatus(walk.status);
  listops::Pruning pruning = PruningRule();
  // The dropped files were asked beside the window too.
  pruning.exists = [&there = walk.there,
                    asked = std::move(pruning.exists)](const std::string& entry) {
    const auto it = there.find(entry);
    return it != there.end() ? it->second : asked(entry);
  };
  listops::AddingSession::Prepared prepared{&walk.answers, std::move(walk.keys)};
  walk.dropping =
      std::make_unique<listops::Dropping>(ListBox1, std::move(walk.items), std::move(pruning),
                                          extras_.formats, checked_as_now ? &prepared : nullptr);
  walk.generation = ListBox1.Generation();
  ApplyDropSlice();
}

void TForm1::ApplyDropSlice() {
  KillTimer(Handle(), kDropTimer);
  if (!walk_ || !walk_->dropping) return;
  FolderWalk& walk = *walk_;
  if (ListBox1.Generation() != walk.generation) {
    // Something else changed the list between two slices: the rest is
    // dropped onto the list as it now stands, as a drop of its own.
    std::vector<std::string> rest = walk.dropping->TakeRest();
    walk_.reset();
    BeginWalk({}, false, std::move(rest), status_);
    return;
  }
  const auto until = std::chrono::steady_clock::now() + config_.drop_slice;
  const bool done =
      walk.dropping->Step([&until] { return std::chrono::steady_clock::now() < until; });
  walk.generation = ListBox1.Generation();
  if (done) {
    walk_.reset();
    AfterWalk();
  } else if (HIWORD(GetQueueStatus(QS_INPUT)) != 0) {
    // A posted message would come before the user's input.
    SetTimer(Handle(), kDropTimer, USER_TIMER_MINIMUM, nullptr);
  } else {
    PostMessageW(Handle(), kDropSlice, 0, 0);
  }
}

void TForm1::AfterWalk() {
  if (!waiting_drops_.empty()) {
    auto [next, walk] = std::move(waiting_drops_.front());
    waiting_drops_.erase(waiting_drops_.begin());
    TakeDropped(std::move(next), walk);
  }
  ResumeAfterWalk();
}

void TForm1::AddDropped(const std::vector<std::string>& items) {
  listops::DropFiles(
      ListBox1, static_cast<int>(items.size()),
      [&items](int i) { return items[static_cast<size_t>(i)]; }, PruningRule(), extras_.formats);
}
