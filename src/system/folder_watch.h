// Folders watched through the system's change notifications, on a thread of
// their own that sleeps until something changes: files that come, files that
// go, and the folders themselves going and coming back.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/scoped.h"
#include "platform/win.h"

class FolderWatch {
 public:
  // Watches `folders` and everything below them; `message` is posted to
  // `window` once something changed, and again only after Take.
  FolderWatch(std::vector<std::wstring> folders, HWND window, UINT message);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  struct Changes {
    std::vector<std::wstring> added;  // created, renamed to, or written: full paths
    bool removed = false;             // something deleted or renamed away
    bool lost = false;                // notifications were lost: look again
    std::vector<std::wstring> gone;   // watched folders that are not there now
    std::vector<std::wstring> back;   // and those that came back
  };
  // What changed since the last call.
  Changes Take();

  // The buffer of each watch: the most a share takes.
  static constexpr DWORD kBufferSize = 64 * 1024;
  // How often a folder is looked for when nothing above it can be watched.
  static constexpr DWORD kLookAgainMs = 30 * 1000;

 private:
  struct Watched;
  void Run();
  void Note(const std::function<void(Changes&)>& change);

  std::vector<std::wstring> folders_;
  HWND window_;
  UINT message_;
  ScopedHandle stop_;
  std::mutex mutex_;
  Changes changes_;
  bool posted_ = false;
  std::thread thread_;
};
