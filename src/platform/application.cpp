/*
 * Runs the UI thread's message handling around one shared object. Initialize comes first, since it
 * supplies the instance and the owner window that later calls use; Finalize undoes it. Run and
 * ProcessMessages both pass what they take from the queue to Dispatch, where observers see it
 * first, then the main window and the listed dialogs may consume it, and only the rest is
 * translated and dispatched directly.
 */
#include "platform/application.h"

#include "platform/libraries.h"

#include <objbase.h>

Application& Application::Get() {
  static Application app;
  return app;
}

static LRESULT CALLBACK AppWndProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefWindowProcW(h, m, w, l);
}

void Application::Initialize(std::string_view title) {
  Title = std::string(title);
  // A repeated call changes Title alone; the window keeps its first caption.
  if (handle_) return;
  instance_ = GetModuleHandleW(nullptr);
  // S_FALSE, for COM already initialized on this thread, counts as success and also needs its
  // CoUninitialize; a failure must not get one.
  com_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  comctl::InitCommonControlsEx(&icc);
  WNDCLASSW wc{};
  wc.lpfnWndProc = AppWndProc;
  wc.hInstance = instance_;
  wc.lpszClassName = L"TApplication";
  wc.hIcon = LoadIconW(instance_, L"MAINICON");
  RegisterClassW(&wc);
  // Never shown: it owns the main window (which therefore has no taskbar button)
  // and the exit confirmation.
  handle_ =
      CreateWindowExW(0, L"TApplication", Wide(Title).c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                      0, 0, 0, 0, nullptr, nullptr, instance_, nullptr);
}

void Application::Finalize() {
  if (handle_) DestroyWindow(handle_);
  handle_ = nullptr;
  if (com_) CoUninitialize();
  com_ = false;
}

int Application::Run() {
  if (ShowMainForm && MainForm && !terminated_) ShowWindow(MainForm, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) Dispatch(msg);
  terminated_ = true;
  return 0;
}

void Application::Terminate() {
  terminated_ = true;
  PostQuitMessage(0);
}

void Application::CancelTerminate() {
  MSG msg;
  // The filter takes out quit messages only, so other posted messages stay queued.
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  terminated_ = false;
}

void Application::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Keep the request for the main loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      // Without leaving here, the loop would fetch the quit it has just reposted, again and again.
      break;
    }
    Dispatch(msg);
  }
}

void Application::Dispatch(const MSG& msg) {
  for (const auto& o : observers_) o.second(msg);
  // The system's dialog keys on the main window: Tab and Shift+Tab through its
  // controls, Enter on a focused button, arrows within a group.
  if (MainForm && IsDialogMessageW(MainForm, const_cast<MSG*>(&msg))) return;
  // A nonzero result means the message is already handled, so dispatching it again would process
  // it twice.
  for (HWND dialog : dialogs_)
    if (IsDialogMessageW(dialog, const_cast<MSG*>(&msg))) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void Application::AddDialog(HWND dialog) {
  dialogs_.push_back(dialog);
}

void Application::RemoveDialog(HWND dialog) {
  std::erase(dialogs_, dialog);
}

void Application::Observe(const void* owner, std::function<void(const MSG&)> observer) {
  // Erasing first makes a second registration replace the owner's earlier one, and an empty
  // function simply remove it.
  std::erase_if(observers_, [owner](const auto& o) { return o.first == owner; });
  if (observer) observers_.emplace_back(owner, std::move(observer));
}

int Application::Box(std::string_view text, std::string_view caption, UINT flags) {
  if (box_hook) return box_hook(text, caption, flags);
  return ::MessageBoxW(handle_, Wide(text).c_str(), Wide(caption).c_str(), flags);
}

void Application::ShowMessage(std::string_view text) {
  Box(text, Title, MB_OK);
}

void Application::ShowException(const std::exception& e) {
  Box(e.what(), Title, MB_OK | MB_ICONERROR);
}
