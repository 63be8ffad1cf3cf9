// Watched folders ([Extras] Watch): their pictures join the list at start-up
// and as they come, and leave it as they go, from the system's change
// notifications; nothing wakes while nothing changes.
#include <algorithm>
#include <map>

#include "core/path_rules.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/scoped.h"
#include "ui/form1.h"

namespace {

// Whether a new file can be read whole: not while another program still
// writes it (a copy under way). A placeholder of a cloud folder is never
// opened, so nothing is downloaded just to list it.
bool Whole(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(files::SystemForm(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;          // gone: nothing to wait for
  constexpr DWORD kNotHere = FILE_ATTRIBUTE_OFFLINE | 0x00400000;  // ..._RECALL_ON_DATA_ACCESS
  if (attributes & kNotHere) return true;
  const ScopedHandle file(CreateFileW(files::SystemForm(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_NO_RECALL, nullptr));
  return file || GetLastError() != ERROR_SHARING_VIOLATION;
}

// A file written by something that holds no Windows handle on it (a share's
// server, a sync client) can be read whole while it still grows: it joins
// once its size and time have stood for this long.
constexpr DWORD kSettledMs = 2000;

}  // namespace

void TForm1::StartWatch() {
  watched_.clear();
  if (extras_.watch.empty()) return;
  const std::wstring settings = SettingsPath();
  const std::wstring base = settings.substr(0, settings.find_last_of(L"\\/"));
  for (const std::string& folder : extras_.watch)
    watched_.push_back(
        files::Resolved(extras_.watch_utf8 ? WideFromUtf8(folder) : WidePath(folder), base));
  watch_ = std::make_unique<FolderWatch>(watched_, Handle(), kWatchChanged);
  // What the folders hold now, as a dropped folder's pictures are taken; the
  // watch arms on its own thread, and this also takes what came meanwhile.
  TakeOrQueue(watched_, true);
}

void TForm1::Rewatch() {
  watch_.reset();
  KillTimer(Handle(), kWatchTimer);
  watch_waiting_.clear();
  // Every folder looked through again: what came while none watched is taken too.
  StartWatch();
  // A folder no longer watched is no longer waited for; its entries stay.
  const size_t absent = watch_absent_.size();
  std::erase_if(watch_absent_, [this](const std::wstring& folder) {
    return std::find(watched_.begin(), watched_.end(), folder) == watched_.end();
  });
  if (watch_absent_.size() != absent) ShowAbsentFolders();
}

void TForm1::ShowAbsentFolders() {
  // Said once, and taken back once every folder is there again.
  ShowNotice(watch_absent_.empty()
                 ? ""
                 : "Папка недоступна, слежение возобновится, когда она появится: " +
                       FromWide(watch_absent_.back(), CP_ACP));
}

void TForm1::TakeWatchChanges() {
  KillTimer(Handle(), kWatchTimer);
  if (!watch_) return;
  FolderWatch::Changes changes = watch_->Take();
  if (!changes.gone.empty() || !changes.back.empty()) {
    for (const std::wstring& folder : changes.back) std::erase(watch_absent_, folder);
    watch_absent_.insert(watch_absent_.end(), changes.gone.begin(), changes.gone.end());
    ShowAbsentFolders();
    // What a folder that went held leaves with it, as the pruning would.
    changes.removed = changes.removed || !changes.gone.empty();
  }
  if (changes.lost) {
    // Whatever came or went meanwhile: every folder looked through again.
    TakeOrQueue(watched_, true);
    changes.removed = true;
  }
  if (changes.removed) PruneWatched();
  // The files still settling, and the ones just reported.
  std::map<std::wstring, Settling> waiting = std::move(watch_waiting_);
  watch_waiting_.clear();
  for (const std::wstring& path : changes.added) waiting.try_emplace(path);
  std::vector<std::wstring> take, folders;
  for (auto& [path, settling] : waiting) {
    if (files::FolderExists(path)) {
      folders.push_back(path);  // a folder moved in: all it holds
      continue;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(files::SystemForm(path).c_str(), GetFileExInfoStandard, &data))
      continue;  // gone again
    const uint64_t size = uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
    const uint64_t written =
        uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime;
    const DWORD now = GetTickCount();
    if (!settling.seen || settling.size != size || settling.written != written) {
      settling = {size, written, now, true};
      watch_waiting_.emplace(path, settling);
    } else if (now - settling.since < kSettledMs || !Whole(path)) {
      watch_waiting_.emplace(path, settling);
    } else {
      take.push_back(path);
    }
  }
  if (!take.empty()) TakeOrQueue(std::move(take), false);
  if (!folders.empty()) TakeOrQueue(std::move(folders), true);
  // A file still settling is looked at again shortly; nothing else wakes.
  if (!watch_waiting_.empty()) SetTimer(Handle(), kWatchTimer, 1000, nullptr);
}

void TForm1::PruneWatched() {
  // One pass at a time; what goes meanwhile is looked for by another after it.
  if (watch_prune_) {
    prune_again_ = true;
    return;
  }
  // As the pruning of the list would: an entry whose file is gone leaves it,
  // here only those inside the watched folders. A photo library's files take
  // a second or more to ask for: asked beside the window.
  std::vector<std::string> inside;
  for (const std::wstring& folder : watched_)
    if (std::string ansi = files::AnsiPath(folder); !ansi.empty())
      inside.push_back(text::UpperCaseCyr(ansi + (ansi.back() == '\\' ? "" : "\\")));
  watch_prune_ = std::make_unique<WatchPrune>();
  WatchPrune& prune = *watch_prune_;
  prune.entries = ListBox1.Items();
  prune.thread =
      std::thread([&prune, inside = std::move(inside), base = entry_base_, window = Handle()] {
        std::unordered_set<std::string> asked;
        for (const std::string& entry : prune.entries) {
          if (prune.stop) return;
          if (!asked.insert(entry).second) continue;
          const std::string file = paths::Resolve(entry, base);
          const std::string key = text::UpperCaseCyr(file);
          const bool watched = std::any_of(inside.begin(), inside.end(), [&](const std::string& f) {
            return key.compare(0, f.size(), f) == 0;
          });
          if (watched && files::Probe(file) == files::Presence::kMissing)
            prune.missing.insert(entry);
        }
        PostMessageW(window, kWatchPruned, 0, 0);
      });
}

void TForm1::WatchPruned() {
  if (!watch_prune_) return;
  watch_prune_->thread.join();
  const std::unique_ptr<WatchPrune> done = std::move(watch_prune_);
  if (!done->missing.empty()) {
    ListUpdate update(ListBox1);
    for (int i = ListBox1.Count() - 1; i >= 0; --i)
      if (done->missing.contains(ListBox1.Items()[static_cast<size_t>(i)])) ListBox1.Delete(i);
  }
  if (prune_again_) {
    prune_again_ = false;
    PruneWatched();
  }
}

void TForm1::EndWatchPrune() {
  if (!watch_prune_) return;
  watch_prune_->stop = true;
  watch_prune_->thread.join();
  watch_prune_.reset();
}
