// The application object: COM for the UI thread, a hidden top-level window that
// owns the main window, the message loop and the program's message boxes.
#pragma once
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win.h"

class Application {
 public:
  static Application& Get();

  // COM in the single-threaded apartment, common controls, the hidden window,
  // whose caption (1251 text) is the program's title, as Title is.
  void Initialize(std::string_view title);
  void Finalize();
  HWND Handle() const { return handle_; }
  HINSTANCE Instance() const { return instance_; }

  std::string Title;         // 1251 text: caption of messages and error boxes
  bool ShowMainForm = true;  // whether Run shows the main window first
  HWND MainForm = nullptr;   // gets the system's dialog keys

  int Run();
  // Posts the quit message and returns at once.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Takes back a termination request whose loop never ran (a host that creates
  // several main windows in turn, such as the in-process tests).
  void CancelTerminate();
  // Dispatches the messages waiting in the queue and returns.
  void ProcessMessages();

  // A plain modal message with one OK button, captioned with the title.
  void ShowMessage(std::string_view text);
  // The general error box: the failure's message, captioned with the title.
  void ShowException(const std::exception& e);
  // A message box owned by the hidden application window (1251 texts).
  int Box(std::string_view text, std::string_view caption, UINT flags);

  // A modeless dialog, whose keys the loop hands to the dialog manager while
  // it is there.
  void AddDialog(HWND dialog);
  void RemoveDialog(HWND dialog);

  // Sees every message that the program's own loops take from the queue, before
  // it is dispatched; one observer per owner, removed by passing none.
  void Observe(const void* owner, std::function<void(const MSG&)> observer);

  // Replaces the modal boxes while tests run; returns the button to report.
  std::function<int(std::string_view text, std::string_view caption, UINT flags)> box_hook;

 private:
  Application() = default;
  void Dispatch(const MSG& msg);
  std::vector<std::pair<const void*, std::function<void(const MSG&)>>> observers_;
  std::vector<HWND> dialogs_;
  HINSTANCE instance_ = nullptr;
  HWND handle_ = nullptr;
  bool com_ = false;
  bool terminated_ = false;
};

// Runs a window-message handler so that no failure escapes into Windows: it is
// shown in the general error box and the handler stops there.
template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Application::Get().ShowException(e);
  } catch (...) {
  }
}
