// The wallpaper list's commands on the main window.
#include "core/path_rules.h"
#include "list/list_routines.h"
#include "platform/application.h"
#include "platform/files.h"
#include "ui/form1.h"

void TForm1::RemovePlaceholder() {
  listops::RemovePlaceholder(ListBox1, SystemWallpaperPath());
}

std::string TForm1::FileOf(const std::string& entry) const {
  return paths::Resolve(entry, entry_base_);
}

bool TForm1::EntryThereIn(const std::string& entry, const std::string& base) {
  return files::Probe(paths::Resolve(entry, base)) != files::Presence::kMissing;
}

bool TForm1::EntryThere(const std::string& entry) const {
  return EntryThereIn(entry, entry_base_);
}

listops::Pruning TForm1::PruningRule() const {
  return {[this](const std::string& entry) { return EntryThere(entry); }, SystemWallpaperPath()};
}

void TForm1::CleanList(bool shown) {
  // Every file asked for at once, two at a time, and the pass takes the answers.
  const listops::Pruning pruning = PruningRule();
  const std::vector<std::string>& items = ListBox1.Items();
  std::function<void(size_t)> progress;
  const std::string status = status_;
  if (shown && items.size() > kCheckAside) {
    progress = [this, of = items.size() - 1](size_t checked) {
      ShowCheckProgress(checked, of);
      UpdateWindow(Label3.Handle());  // painted now: the window's thread is waiting
    };
  }
  const std::vector<char> answered = listops::AskAll(items, 1, pruning.exists, nullptr, nullptr,
                                                     progress, std::chrono::milliseconds(250));
  if (progress) ShowStatus(status);
  listops::CleanList(ListBox1, pruning, &answered);
}

void TForm1::ListUnlistedAgain() {
  // Kept in the file while their files were away (a volume not plugged in):
  // listed as soon as the file is there, by its short name.
  std::vector<std::string>& unnamed = unicode_.unnamed;
  for (auto it = unnamed.begin(); it != unnamed.end();) {
    const std::string name = ListedName(*it, SettingsPath());
    if (name.empty()) {
      ++it;
      continue;
    }
    ListBox1.Add(name);
    unicode_.named.emplace(name, *it);
    it = unnamed.erase(it);
  }
}

void TForm1::ForgetUnlisted() {
  unicode_.unnamed.clear();
}

std::string TForm1::SelectStep(const std::function<int(int current, int count)>& step) {
  ListUnlistedAgain();
  if (ListBox1.Count() == 0) {
    StopAutoChange();
    return {};
  }
  int i = ListBox1.ItemIndex();
  ListBox1.SetSelected(i, false);
  // An entry whose volume is not there now is stepped over until it is back.
  int next = step(i, ListBox1.Count());
  for (int tries = 1; tries < ListBox1.Count() &&
                      files::Probe(FileOf(ListBox1.Get(next))) == files::Presence::kUnreachable;
       ++tries)
    next = step(next, ListBox1.Count());
  ListBox1.SetItemIndex(next);
  return ListBox1.Get(ListBox1.ItemIndex());
}

std::string TForm1::SelectNext() {
  going_back_ = false;
  if (extras_.shuffle)
    return SelectStep([this](int i, int n) { return ShuffledIndex(i, n, false); });
  return SelectStep(listops::NextIndex);
}
std::string TForm1::SelectPrev() {
  going_back_ = true;
  if (extras_.shuffle)
    return SelectStep([this](int i, int n) {
      const int back = ShuffledIndex(i, n, true);
      return back >= 0 ? back : listops::PrevIndex(i, n);
    });
  return SelectStep(listops::PrevIndex);
}

void TForm1::Button7Click() {
  if (ListBox1.Count() > kDeleteAtOnce) {
    // One deletion after another moves the rest of a long list each time
    // (seconds at 100,000 entries): the marked ones go together, in about
    // the time the list takes to fill, and waiting events run after.
    ListBox1.DeleteMarked();
    if (ListBox1.Count() > 0) ListBox1.SetItemIndex(0);
  } else {
    // Waiting events run between deletions, as they always did; asking for
    // them costs a round trip to the Wine server, far more than a deletion,
    // so it is asked at most every few milliseconds.
    DWORD asked = GetTickCount();
    listops::DeleteSelected(ListBox1, [&asked] {
      if (GetTickCount() - asked < 10) return;
      Application::Get().ProcessMessages();
      asked = GetTickCount();
    });
  }
  if (ListBox1.Count() == 0) ForgetUnlisted();  // every entry was deleted
  UpdatePreview();
}

void TForm1::Button8Click() {
  ListBox1.Clear();
  ForgetUnlisted();
  UpdatePreview();
}

void TForm1::Button9Click() {
  // A sorted list would put the reversed entries straight back in order, so
  // sorting goes off first. Checking the box from code runs no click handler,
  // which is why the list is told as well.
  if (CheckBox2.Checked()) {
    CheckBox2.SetChecked(false);
    ListBox1.SetSorted(false);
  }
  ListBox1.Reverse();
  ListBox1.SetItemIndex(0);
}

void TForm1::CheckBox2Click() {
  ListBox1.SetSorted(CheckBox2.Checked());
}
