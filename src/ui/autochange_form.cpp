// Auto-change: the start and stop command and its state.
#include "core/glyphs.h"
#include "platform/application.h"
#include "list/list_routines.h"
#include "system/applier.h"
#include "ui/toast.h"
#include "ui/form1.h"

namespace {
constexpr char kTooFewEntries[] = "Добавьте в список более одного файла!";
}  // namespace

void TForm1::StopAutoChange() {
  Timer1.SetEnabled(false);
  Working = false;
  SetStartGlyph(glyphs::kPlay);
}

void TForm1::SpeedButton3Click() {
  Application& app = Application::Get();
  if (Working) {
    StopAutoChange();
    ShowTrayHint(Handle(), "Автосмена обоев остановлена", 2000);
    return;
  }
  if (ListBox1.Count() <= 1) {
    ShowMainWindow();
    app.ShowMessage(kTooFewEntries);
    return;
  }
  if (UpDown1.Position() == 0) {
    app.ShowMessage("Выберите числовое значение больше нуля!");
    return;
  }
  Working = true;
  Timer1.SetInterval(static_cast<UINT>(UpDown1.Position()) * 1000);
  Timer1.SetEnabled(true);
  SetStartGlyph(glyphs::kStop);
  HideToTray();
  ShowTrayHint(Handle(), "Автосмена обоев запущена", 2000);
}

void TForm1::Timer1Timer() {
  // The messages pumped below may hold a tick that came while this change ran
  // (an interval shorter than the change): it changes nothing, or every such
  // tick would nest one level deeper.
  if (ticking_) return;
  ticking_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{ticking_};
  // Nothing changes while the user is busy; the next tick comes a full
  // interval later as always, and the first one after it ends changes.
  if (TickPaused()) return;
  int style = ComboBox1.ItemIndex();
  std::string path = SelectNext();
  SetWallpaper(path, style);
  PreviewSoon();
  Application::Get().ProcessMessages();
}

void TForm1::ChangeByHand(std::string (TForm1::*select)()) {
  if (ListBox1.Count() <= 1) {
    Application::Get().ShowMessage(kTooFewEntries);
    return;
  }
  int style = ComboBox1.ItemIndex();
  std::string path = (this->*select)();
  SetWallpaper(path, style);
  PreviewSoon();
  if (Working) {
    // The next automatic change comes a full interval after this one.
    Timer1.SetEnabled(false);
    Timer1.SetEnabled(true);
  }
}

void TForm1::SpeedButton2Click() {
  ChangeByHand(&TForm1::SelectNext);
}
void TForm1::SpeedButton1Click() {
  ChangeByHand(&TForm1::SelectPrev);
}

void TForm1::ApplyCurrent() {
  if (ListBox1.Count() > 0) SetWallpaper(ListBox1.Get(ListBox1.ItemIndex()), ComboBox1.ItemIndex());
}

void TForm1::SetWallpaper(const std::string& path, int style) {
  applied_ = path;
  if (!ahead_) ahead_ = std::make_unique<WallpaperAhead>(SystemWallpaperPath());
  const int current = ListBox1.ItemIndex();
  const int listed = current >= 0 && ListBox1.Get(current) == path ? current : -1;
  // The order in force: the rest of the shuffled round, then the list's.
  const std::optional<WallpaperAhead::Shows> across =
      AcrossMonitors(path, listed, ShuffleComing(), style);
  if (!across || !Hand(*across)) Hand(WallpaperAhead::One(FileOf(path), style));
}

bool TForm1::Hand(const WallpaperAhead::Shows& shows) {
  Handed handed;
  const std::string ready = ahead_->Ready(shows, extras_);
  const std::string& bitmap = ahead_->BitmapPath();
  const bool done =
      shows.span ? ApplySpanned(shows.layout, shows.paths[0], bitmap, extras_, ready, &handed)
      : !shows.layout.empty()
          ? ApplyPerMonitor(shows.layout, shows.paths, shows.style, bitmap, extras_, ready, &handed)
          : ApplyWallpaper(shows.paths[0], shows.style, bitmap, extras_, ready, &handed);
  // Across the monitors, a picture that cannot be shown so goes on its own.
  if (!done && !shows.layout.empty()) return false;
  ahead_->Shown(shows, extras_, handed.bitmap);
  ScheduleDaylight(shows);
  // Where the desktop's component takes paths itself there is nothing to convert.
  if (!handed.component) PrepareSoon();
  return done;
}

void TForm1::PreviewSoon() {
  // The desktop first; the pane once no other click waits, so that Previous
  // right after Next is not held up by decoding a picture it will not show.
  SetTimer(Handle(), kPreviewTimer, 50, nullptr);
}

void TForm1::PrepareSoon() {
  // Once the desktop has painted the change: until then nothing of the next
  // picture (not even the question whether to make it) competes with it.
  // Another change meanwhile starts the wait again.
  constexpr UINT kSettleMs = 300;
  SetTimer(Handle(), kPrepareTimer, kSettleMs, nullptr);
}

void TForm1::PrepareNext() {
  KillTimer(Handle(), kPrepareTimer);
  // The desktop's next scheduled picture comes whoever is at the computer, and
  // costs the same made now or then.
  if (daylight_next_) ahead_->Prepare(*daylight_next_, extras_);
  // Not while the user is busy or on battery (as the pause has it), nor for a
  // computer left alone with the auto-change off.
  constexpr DWORD kIdle = 60 * 60 * 1000;
  LASTINPUTINFO input{sizeof input, 0};
  const bool left_alone =
      !Working && GetLastInputInfo(&input) && GetTickCount() - input.dwTime > kIdle;
  if (left_alone || TickPaused()) return;
  // The placement the next change takes.
  const int style = ComboBox1.ItemIndex();
  const int count = ListBox1.Count(), current = ListBox1.ItemIndex();
  if (count < 2 || current < 0) return;
  // Walking back through a shuffled round needs nothing new: what was shown
  // before is kept.
  std::vector<int> coming = ShuffleComing();
  if (extras_.shuffle && (going_back_ || coming.empty())) return;
  int next;
  if (extras_.shuffle) {
    next = coming.front();
    coming.erase(coming.begin());
  } else {
    next = going_back_ ? listops::PrevIndex(current, count) : listops::NextIndex(current, count);
  }
  const std::string path = ListBox1.Get(next);
  const std::optional<WallpaperAhead::Shows> across = AcrossMonitors(path, next, coming, style);
  ahead_->Prepare(across ? *across : WallpaperAhead::One(FileOf(path), style), extras_);
}

void TForm1::SpeedButton5Click() {
  ApplyCurrent();
}
void TForm1::Image1DblClick() {
  ApplyCurrent();
}

void TForm1::ListBox1DblClick() {
  UpdatePreview();
  ApplyCurrent();
}

std::string TForm1::SystemWallpaperPath() const {
  return SysWallpaperDir + "\\" + std::string(listops::kSystemWallpaperName);
}

void TForm1::SetStartGlyph(int index) {
  SpeedButton3.SetGlyph(&ImageList1, index);
}
