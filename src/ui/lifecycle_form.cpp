// Start-up and shutdown of the main window.
#include "core/glyphs.h"
#include "list/list_routines.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "system/settings.h"
#include "core/text.h"
#include "ui/form1.h"

void TForm1::FormCreate() {
  Application& app = Application::Get();
  if (IsAlreadyRunning(config_.mutex_name)) {
    app.Terminate();
    return;
  }
  running_copy_ = true;
  Working = false;
  InTray = true;
  SendMessageA(ListBox1.Handle(), LB_SETHORIZONTALEXTENT, 1000, 0);
  AddTrayIcon();
  DragAcceptFiles(Handle(), TRUE);
  SetWindowPos(Handle(), nullptr, 0, 0, kFormWidth, kCompactHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SysWallpaperDir = GetLocalAppDataDir() + "\\Microsoft";
  const std::wstring settings = SettingsPath();
  entry_base_ = files::AnsiPath(settings.substr(0, settings.find_last_of(L"\\/")));
  const std::optional<extras::Options> extras = LoadSettings();
  // The additions' options before anything below can apply a wallpaper (a
  // resumed auto-change ticks while its toast slides).
  TakeExtras(extras ? *extras : ReadExtras(SettingsPath()));
  SpeedButton1.SetGlyph(&ImageList1, glyphs::kSkipBack);
  SpeedButton2.SetGlyph(&ImageList1, glyphs::kSkipForward);
  SpeedButton3.SetGlyph(&ImageList1, glyphs::kPlay);
  SpeedButton4.SetGlyph(&ImageList1, glyphs::kSheet);
  SpeedButton5.SetGlyph(&ImageList1, glyphs::kRefresh);
  if (UpDown1.Position() == 0) UpDown1.SetPosition(60);
  ListBox1.SetSorted(CheckBox2.Checked());
  CleanList();
  if (ListBox1.Count() > 0) {
    ListBox1.SetItemIndex(LastIndex >= 0 && LastIndex < ListBox1.Count() ? LastIndex : 0);
  } else {
    ListBox1.Add(SystemWallpaperPath());
    ListBox1.SetItemIndex(0);
  }
  if (Working) {
    Working = false;
    // Too few entries while the watched folders' pictures are still to come:
    // the auto-change waits for them rather than ask for more.
    if (ListBox1.Count() < 2 && !extras_.watch.empty())
      resume_after_walk_ = true;
    else
      SpeedButton3Click();
  } else if (text::UpperCaseCyr(config_.first_arg) != "/AUTORUN") {
    ShowMainWindow();
  }
}

void TForm1::ResumeAfterWalk() {
  if (Walking() || !resume_after_walk_) return;
  resume_after_walk_ = false;
  if (!Working) SpeedButton3Click();
}

std::wstring TForm1::AutoRunData() const {
  return L"\"" + config_.exe_path + L"\" /AUTORUN";
}

void TForm1::WriteAutoRun() {
  // The option was never read from the file: the value stays as it was.
  if (settings_unread_) return;
  // When neither Run key takes the value, the user hears of it, and the close
  // goes on: refusing it would leave the program impossible to close. The end
  // of a session never waits on a box: the value stays as it is.
  try {
    SetAutoRun(kAppTitle, AutoRunData(), CheckBox1.Checked(), config_.run_roots);
  } catch (const RegistryError& e) {
    if (!session_ending_) Application::Get().ShowException(e);
  }
}

void TForm1::FormCloseQuery(bool& CanClose) {
  CanClose = true;
  EndWalk();  // a drop being added is finished; what a walk under way has found is not
  EndWatchPrune();
  WriteAutoRun();
  RemovePlaceholder();
  // The end of a session must never wait on the user; a close the user asked
  // for tells them when the settings could not be saved.
  if (session_ending_)
    SaveSettings();
  else
    SaveSettingsOrAsk();
  DragAcceptFiles(Handle(), FALSE);
  RemoveTrayIcon();
}

LRESULT TForm1::WMQueryEndSession(WPARAM, LPARAM) {
  session_ending_ = true;
  bool can_close = true;
  FormCloseQuery(can_close);
  // The close query has saved both already; the second writes are deliberate
  // and harmless (each writes the same contents again), kept because this is
  // how the program has always ended a session. Not a slip to be tidied away.
  SaveSettings();
  WriteAutoRun();
  DragAcceptFiles(Handle(), FALSE);
  return 1;
}

void TForm1::WMEndSession(bool ending) {
  if (ending) {
    // The session ends with the process; the close query has saved everything.
    DestroyHandle();
    Application::Get().Terminate();
    return;
  }
  session_ending_ = false;
  // Another program refused the end of the session, so this one lives on: undo
  // what the close query took away, or it would run on unreachable, without its
  // tray icon, while its instance marker keeps a new copy from starting.
  AddTrayIcon();
  DragAcceptFiles(Handle(), TRUE);
}

namespace {
constexpr char kExitCaption[] = "Подтверждение";

struct BoxSearch {
  HWND owner;
  std::wstring caption;
  HWND found;
};

BOOL CALLBACK MatchBox(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<BoxSearch*>(lp);
  wchar_t cls[16] = L"", text[64] = L"";
  GetClassNameW(h, cls, 16);
  GetWindowTextW(h, text, 64);
  if (GetWindow(h, GW_OWNER) != s->owner || wcscmp(cls, L"#32770") != 0 || s->caption != text)
    return TRUE;
  s->found = h;
  return FALSE;
}

// The exit confirmation this thread shows, or null.
HWND ExitBox() {
  BoxSearch search{Application::Get().Handle(), Wide(kExitCaption), nullptr};
  EnumThreadWindows(GetCurrentThreadId(), MatchBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}
}  // namespace

void TForm1::SpeedButton7Click() {
  static constexpr char kText[] =
      "Вы точно хотите выйти ?\r\rНажмите \"Нет\", чтобы свернуть программу в трей.";
  // A second exit command while the box waits (a double click on "X") brings
  // that box forward instead of stacking another on it.
  if (asking_exit_) {
    if (HWND box = ExitBox()) {
      SetForegroundWindow(box);
      BringWindowToTop(box);
    }
    return;
  }
  asking_exit_ = true;
  int answer = IDCANCEL;
  try {
    answer = Application::Get().Box(kText, kExitCaption,
                                    MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
  } catch (...) {
    asking_exit_ = false;
    throw;
  }
  asking_exit_ = false;
  if (answer == IDYES)
    Close();
  else if (answer == IDNO)
    HideToTray();
}

void TForm1::PMExitClick() {
  SpeedButton7Click();
}

void TForm1::Close() {
  bool can_close = true;
  FormCloseQuery(can_close);
  if (!can_close) return;
  DestroyHandle();
  Application::Get().Terminate();
}
