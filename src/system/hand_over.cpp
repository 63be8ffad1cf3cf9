#include "system/hand_over.h"

namespace hand_over {

namespace {

struct Search {
  const wchar_t* cls;
  const wchar_t* caption;
  HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND w, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  wchar_t cls[64] = L"", caption[128] = L"";
  GetClassNameW(w, cls, 64);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (wcscmp(cls, s->cls) != 0 || pid == GetCurrentProcessId()) return TRUE;
  // Through the message, not GetWindowText: another process's caption.
  SendMessageTimeoutW(w, WM_GETTEXT, 128, reinterpret_cast<LPARAM>(caption), SMTO_ABORTIFHUNG, 1000,
                      nullptr);
  if (wcscmp(caption, s->caption) != 0) return TRUE;
  s->found = w;
  return FALSE;
}

}  // namespace

bool CopyRuns(const std::string& mutex_name) {
  HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, mutex_name.c_str());
  if (!m) return GetLastError() == ERROR_ACCESS_DENIED;  // there, someone else's rights
  CloseHandle(m);
  return true;
}

int Send(const command::Command& c, const wchar_t* cls, const wchar_t* caption, DWORD wait_ms) {
  const std::wstring packed = command::Pack(c);
  COPYDATASTRUCT data{kCommandData, static_cast<DWORD>((packed.size() + 1) * sizeof(wchar_t)),
                      const_cast<wchar_t*>(packed.c_str())};
  const ULONGLONG deadline = GetTickCount64() + wait_ms;
  // A copy that has just won the start-up has no window yet, or is still
  // reading its settings: it is waited for.
  for (;;) {
    Search search{cls, caption};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      DWORD pid = 0;
      GetWindowThreadProcessId(search.found, &pid);
      AllowSetForegroundWindow(pid);  // for /show
      DWORD_PTR outcome = command::kNothingDone;
      // Long enough for a change of a large picture; a copy that hangs is
      // given up on.
      if (SendMessageTimeoutW(search.found, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                              SMTO_ABORTIFHUNG, 120000, &outcome) &&
          static_cast<LRESULT>(outcome) != kNotReady)
        return static_cast<int>(outcome);
    }
    if (GetTickCount64() >= deadline) return command::kNothingDone;
    Sleep(50);
  }
}

command::Command Received(const COPYDATASTRUCT* data) {
  if (!data || data->dwData != kCommandData || !data->lpData ||
      data->cbData % sizeof(wchar_t) != 0 || data->cbData == 0)
    return {command::Verb::kWrong, {}};
  std::wstring_view text(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
  if (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
  return command::Unpack(text);
}

}  // namespace hand_over
