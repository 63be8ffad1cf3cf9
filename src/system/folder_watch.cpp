#include "system/folder_watch.h"

#include <algorithm>
#include <functional>

#include "platform/files.h"

namespace {

constexpr DWORD kContentChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                  FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

// The folder above `path`, or "" at a root.
std::wstring Above(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos || slash + 1 >= path.size()) return L"";
  std::wstring up = path.substr(0, slash);
  if (up.size() == 2 && up[1] == L':') up += L'\\';  // "C:" is the drive's current folder
  if (up.empty() || up == L"\\" || up.find_first_not_of(L'\\') == std::wstring::npos) return L"";
  return up;
}

// One read of changes under way on a folder's handle.
struct Reading {
  ScopedHandle dir, event;
  OVERLAPPED ov{};
  std::vector<DWORD> buffer;  // DWORD-aligned, as the system requires

  bool Open(const std::wstring& folder, bool subtree, DWORD filter, DWORD size) {
    Close();
    dir.Reset(CreateFileW(files::SystemForm(folder).c_str(), FILE_LIST_DIRECTORY,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED,
                          nullptr));
    if (!dir) return false;
    if (!event) event.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    buffer.assign(size / sizeof(DWORD), 0);
    subtree_ = subtree, filter_ = filter;
    return Arm();
  }
  bool Arm() {
    ResetEvent(event.Get());
    ov = {};
    ov.hEvent = event.Get();
    if (ReadDirectoryChangesW(dir.Get(), buffer.data(),
                              static_cast<DWORD>(buffer.size() * sizeof(DWORD)), subtree_, filter_,
                              nullptr, &ov, nullptr))
      return true;
    dir.Reset();
    return false;
  }
  // Waits for a read under way to end before its buffer goes.
  void Close() {
    if (!dir) return;
    CancelIoEx(dir.Get(), &ov);
    DWORD bytes = 0;
    GetOverlappedResult(dir.Get(), &ov, &bytes, TRUE);
    dir.Reset();
  }
  ~Reading() { Close(); }

 private:
  BOOL subtree_ = FALSE;
  DWORD filter_ = 0;
};

}  // namespace

struct FolderWatch::Watched {
  std::wstring folder;
  Reading inside;  // the folder and everything below it, while it is there
  Reading above;   // the nearest folder above it that is there: its going and coming
  std::wstring above_path;
};

FolderWatch::FolderWatch(std::vector<std::wstring> folders, HWND window, UINT message)
    : folders_(std::move(folders)),
      window_(window),
      message_(message),
      stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  thread_ = std::thread([this] { Run(); });
}

FolderWatch::~FolderWatch() {
  SetEvent(stop_.Get());
  if (thread_.joinable()) thread_.join();
}

FolderWatch::Changes FolderWatch::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  Changes out = std::move(changes_);
  changes_ = {};
  posted_ = false;
  return out;
}

void FolderWatch::Note(const std::function<void(Changes&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  change(changes_);
  if (!posted_) posted_ = PostMessageW(window_, message_, 0, 0) != FALSE;
}

void FolderWatch::Run() {
  // Two handles a folder and the stop event: what one wait can take.
  const size_t most = (MAXIMUM_WAIT_OBJECTS - 1) / 2;
  std::vector<std::unique_ptr<Watched>> watched;
  for (size_t i = 0; i < folders_.size() && i < most; ++i) {
    watched.push_back(std::make_unique<Watched>());
    watched.back()->folder = folders_[i];
  }
  // Where a folder is and where it is watched from, after anything changed
  // above it; `report` tells of a folder that went or came back.
  auto settle = [this](Watched& w, bool report) {
    const bool there = files::FolderExists(w.folder);
    if (there && !w.inside.dir) {
      if (w.inside.Open(w.folder, TRUE, kContentChanges, kBufferSize) && report)
        Note([&](Changes& c) {
          c.back.push_back(w.folder);
          c.lost = true;  // whatever came meanwhile is looked for
        });
    } else if (!there && (w.inside.dir || !report)) {
      w.inside.Close();
      Note([&](Changes& c) { c.gone.push_back(w.folder); });
    }
    std::wstring up = Above(w.folder);
    while (!up.empty() && !files::FolderExists(up)) up = Above(up);
    if (up != w.above_path || !w.above.dir) {
      w.above_path = up;
      w.above.Close();
      if (!up.empty()) w.above.Open(up, FALSE, FILE_NOTIFY_CHANGE_DIR_NAME, 4096);
    }
  };
  for (auto& w : watched) settle(*w, false);
  for (;;) {
    std::vector<HANDLE> waits{stop_.Get()};
    std::vector<std::pair<Watched*, bool>> owners;  // the folder, and whether its inside
    for (auto& w : watched) {
      if (w->inside.dir) waits.push_back(w->inside.event.Get()), owners.push_back({w.get(), true});
      if (w->above.dir) waits.push_back(w->above.event.Get()), owners.push_back({w.get(), false});
    }
    // A folder with nothing above it to watch (a share that dropped, a drive
    // taken out) is looked for now and then; otherwise nothing wakes.
    const bool blind = std::any_of(watched.begin(), watched.end(),
                                   [](const auto& w) { return !w->inside.dir && !w->above.dir; });
    const DWORD which = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(),
                                               FALSE, blind ? kLookAgainMs : INFINITE);
    if (which == WAIT_TIMEOUT) {
      for (auto& w : watched) settle(*w, true);
      continue;
    }
    if (which == WAIT_OBJECT_0 || which >= WAIT_OBJECT_0 + waits.size()) break;
    auto [w, inside] = owners[which - WAIT_OBJECT_0 - 1];
    Reading& r = inside ? w->inside : w->above;
    DWORD bytes = 0;
    const bool read = GetOverlappedResult(r.dir.Get(), &r.ov, &bytes, FALSE) != FALSE;
    if (!inside) {
      // Something came or went above the folder: where it is now, watched
      // afresh from the nearest folder above it.
      w->above.Close();
      settle(*w, true);
      continue;
    }
    if (!read || bytes == 0) {
      // The system's buffer ran over, or the folder went: look again.
      Note([](Changes& c) { c.lost = true; });
    } else {
      std::vector<std::wstring> added;
      bool removed = false;
      const auto* base = reinterpret_cast<const BYTE*>(r.buffer.data());
      for (size_t at = 0;;) {
        const auto* n = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(base + at);
        const std::wstring name(n->FileName, n->FileNameLength / sizeof(wchar_t));
        if (n->Action == FILE_ACTION_REMOVED || n->Action == FILE_ACTION_RENAMED_OLD_NAME)
          removed = true;
        else
          added.push_back(w->folder + (w->folder.back() == L'\\' ? L"" : L"\\") + name);
        if (n->NextEntryOffset == 0) break;
        at += n->NextEntryOffset;
      }
      Note([&](Changes& c) {
        c.added.insert(c.added.end(), added.begin(), added.end());
        c.removed = c.removed || removed;
      });
    }
    if (!files::FolderExists(w->folder) || !r.Arm()) settle(*w, true);
  }
}
