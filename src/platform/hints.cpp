/*
 * Keeps one tooltip window for an owner's controls and feeds it the mouse messages that pass
 * through the application's message loop. Create must come first, since it makes the window that
 * the other calls send to.
 */
#include "platform/hints.h"

#include "platform/application.h"

Hints::~Hints() {
  // The observer holds this object's address, so it is withdrawn before the tooltip and the object
  // go.
  Application::Get().Observe(this, nullptr);
  if (tip_) DestroyWindow(tip_);
}

void Hints::Create(HWND owner) {
  owner_ = owner;
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                         WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                         Application::Get().Instance(), nullptr);
  Application::Get().Observe(this, [this](const MSG& msg) {
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
      SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  });
}

// The tooltip knows a tool by owner_ and the control's handle together, so Add, Set and Get must
// all build the same pair here.
TTTOOLINFOW Hints::Tool(HWND control, UINT flags, wchar_t* text) const {
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = flags;
  ti.hwnd = owner_;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = text;
  return ti;
}

void Hints::Add(HWND control, std::string_view text) {
  std::wstring w = Wide(text);
  TTTOOLINFOW ti = Tool(control, TTF_IDISHWND, w.data());
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void Hints::Set(HWND control, std::string_view text) {
  std::wstring w = Wide(text);
  TTTOOLINFOW ti = Tool(control, TTF_IDISHWND, w.data());
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

std::string Hints::Get(HWND control) const {
  // Asked of the tooltip itself, so a caller sees what the user would.
  std::wstring buf(1024, L'\0');
  TTTOOLINFOW ti = Tool(control, TTF_IDISHWND, buf.data());
  // The size passed counts the terminating zero, so at most 1023 characters come back.
  SendMessageW(tip_, TTM_GETTEXTW, buf.size(), reinterpret_cast<LPARAM>(&ti));
  return FromWide(buf.c_str());
}
