// Watches the screen for the toast from another thread: its highest point,
// its rectangle there, and a screenshot while it stands.
#pragma once
#include <atomic>
#include <string>
#include <thread>

#include "platform/win.h"

namespace testutil {

class ToastWatch {
 public:
  explicit ToastWatch(std::string screenshot) : shot_(std::move(screenshot)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~ToastWatch() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool seen() const { return seen_; }
  RECT highest() const { return highest_; }
  LONG_PTR exstyle() const { return exstyle_; }
  BYTE alpha() const { return alpha_; }
  DWORD stood_ms() const { return stood_ms_; }

 private:
  void Run();
  std::string shot_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  bool seen_ = false;
  RECT highest_{0, 100000, 0, 0};
  LONG_PTR exstyle_ = 0;
  BYTE alpha_ = 0;
  DWORD stood_ms_ = 0;
};

}  // namespace testutil
