// Additions beyond the window's own commands, each set by the settings file's
// [Extras] section: the wallpaper put back after the system changed the
// desktop (resume, a display change, an unlock, a restarted shell), global
// hotkeys for Next, Previous and auto-change, the formats beyond the program's
// own, and ticks that change nothing while the user is busy.
#include "list/list_routines.h"
#include "platform/files.h"
#include "platform/libraries.h"
#include "core/placement.h"
#include "system/applier.h"
#include "system/settings.h"
#include "ui/form1.h"

#include "platform/dayclock.h"

#include <wtsapi32.h>

namespace {
// These events come in bursts (a resume brings a display change and an
// unlock): one re-apply, this long after the last of them, when the desktop
// has settled.
constexpr UINT kReapplyDelayMs = 1500;
enum HotKeyId : int { kNextKey = 1, kPrevKey, kStartStopKey };
}  // namespace

void TForm1::TakeExtras(const extras::Options& options) {
  extras_ = options;
  // The extra formats, where turned on, wherever a picture is taken or shown.
  Image1.picture.formats = extras_.formats;
  dayclock::SetPlace(extras_.location);
  Image1.picture.upright = extras_.upright;
  OpenPictureDialog1.Filter = extras::PictureFilter(extras_.formats);
}

bool TForm1::TickPaused() const {
  const extras::Options::Pause& pause = extras_.pause;
  return (pause.full_screen || pause.battery) && busy::Pauses(extras_, config_.busy());
}

std::optional<WallpaperAhead::Shows> TForm1::MonitorRound(int first, const std::vector<int>& coming,
                                                          int style) {
  const std::vector<monitors::Monitor> layout = config_.monitors();
  if (layout.size() < 2) return std::nullopt;  // one monitor: as without the addition
  const int count = ListBox1.Count();
  auto usable = [this](int i) { return Drawable(FileOf(ListBox1.Get(i))); };
  if (first < 0 || first >= count || !usable(first)) return std::nullopt;
  size_t taken = 0;
  auto after = [&](int i) {
    return taken < coming.size() ? coming[taken++] : listops::NextIndex(i, count);
  };
  const std::vector<size_t> order = monitors::Order(layout);
  const std::vector<int> entries = monitors::Entries(order.size(), first, count, after, usable);
  WallpaperAhead::Shows shows{{}, {}, style};
  for (size_t k = 0; k < order.size(); ++k) {
    shows.layout.push_back(layout[order[k]]);
    shows.paths.push_back(FileOf(ListBox1.Get(entries[k])));
  }
  return shows;
}

bool TForm1::Drawable(const std::string& file) const {
  // A page or a missing file only the desktop's component could show.
  return picture::Decodable(picture::FormatOf(file, extras_.formats)) && files::FileExists(file);
}

std::vector<int> TForm1::ShuffleComing() {
  return extras_.shuffle && ListBox1.Generation() == shuffled_list_
             ? shuffle_.Coming(ListBox1.Count())
             : std::vector<int>{};
}

std::optional<WallpaperAhead::Shows> TForm1::AcrossMonitors(const std::string& path, int index,
                                                            const std::vector<int>& coming,
                                                            int style) {
  if (place::Spanned(style, extras_.stretch)) {
    const std::vector<monitors::Monitor> layout = config_.monitors();
    const std::string file = FileOf(path);
    // With one monitor span is fill; a page or a missing file goes as it would.
    if (layout.size() < 2 || !Drawable(file)) return std::nullopt;
    return WallpaperAhead::Shows{{file}, layout, style, true};
  }
  if (extras_.each_monitor && index >= 0) return MonitorRound(index, coming, style);
  return std::nullopt;
}

namespace {
// The session's notifications come from a library that is no known system
// library, so it is looked up in the system folder when needed.
void SessionNotifications(HWND window, bool on) {
  static const auto do_register =
      libraries::SystemFunction<decltype(&WTSRegisterSessionNotification)>(
          L"wtsapi32.dll", "WTSRegisterSessionNotification");
  static const auto unregister =
      libraries::SystemFunction<decltype(&WTSUnRegisterSessionNotification)>(
          L"wtsapi32.dll", "WTSUnRegisterSessionNotification");
  if (on && do_register) do_register(window, NOTIFY_FOR_THIS_SESSION);
  if (!on && unregister) unregister(window);
}
}  // namespace

void TForm1::StartExtras() {
  if (extras_.reapply) SessionNotifications(Handle(), true);
  StartWatch();
  // A combination another program holds is refused; the others still work.
  if (extras_.hotkeys) RegisterHotKeys();
}

void TForm1::StopExtras() {
  watch_.reset();
  KillTimer(Handle(), kWatchTimer);
  UnregisterHotKeys();
  if (extras_.reapply) SessionNotifications(Handle(), false);
  KillTimer(Handle(), kReapplyTimer);
}

void TForm1::RegisterHotKeys() {
  held_keys_.clear();
  for (auto [id, key] : {std::pair{kNextKey, extras_.next}, std::pair{kPrevKey, extras_.prev},
                         std::pair{kStartStopKey, extras_.start_stop}})
    if (!RegisterHotKey(Handle(), id, key.modifiers | MOD_NOREPEAT, key.key))
      held_keys_.push_back(extras::HotKeyText(key));
}

void TForm1::UnregisterHotKeys() {
  for (int id : {kNextKey, kPrevKey, kStartStopKey}) UnregisterHotKey(Handle(), id);
  held_keys_.clear();
}

std::string TForm1::HeldKeysText() const {
  if (held_keys_.empty()) return "";
  std::string names;
  for (const std::string& name : held_keys_) names += (names.empty() ? "" : ", ") + name;
  return held_keys_.size() == 1
             ? "Сочетание " + names + " занято другой программой и не работает: выберите другое."
             : "Сочетания " + names + " заняты другими программами и не работают: выберите другие.";
}

void TForm1::RetakeExtras(const extras::Options& before) {
  const extras::Options& now = extras_;
  if (before.reapply != now.reapply) {
    SessionNotifications(Handle(), now.reapply);
    if (!now.reapply) KillTimer(Handle(), kReapplyTimer);
  }
  if (before.watch != now.watch) Rewatch();
  if (before.shuffle != now.shuffle) {
    // A new round from the current entry, or the list's order.
    shuffle_.Reset();
    shuffled_list_ = ListBox1.Generation();
  }
  if (extras::KeysDiffer(before, now)) {
    UnregisterHotKeys();
    if (now.hotkeys) RegisterHotKeys();
  }
  const bool drawn_anew = before.stretch != now.stretch ||
                          before.each_monitor != now.each_monitor ||
                          before.formats != now.formats || before.upright != now.upright;
  if (drawn_anew) UpdatePreview();
  // What the desktop shows, in the new way; a bitmap made ahead for the old
  // one no longer matches and is made anew after it.
  if (drawn_anew && applied_)
    ReapplyWallpaper();
  else if (before.shuffle != now.shuffle)
    PrepareSoon();
  if (before.location != now.location) DaylightChanged();
}

void TForm1::WMHotKey(int id) {
  // The buttons cannot be pressed while a dialog of the window is open; neither
  // can their keys.
  if (!IsWindowEnabled(Handle())) return;
  switch (id) {
    case kNextKey:
      SpeedButton2Click();
      break;
    case kPrevKey:
      SpeedButton1Click();
      break;
    case kStartStopKey:
      SpeedButton3Click();
      break;
  }
}

void TForm1::ScheduleReapply() {
  // Before this run has set a wallpaper the desktop is the user's business.
  if (!extras_.reapply || !applied_) return;
  SetTimer(Handle(), kReapplyTimer, kReapplyDelayMs, nullptr);  // restarts a pending one
}

void TForm1::ReapplyWallpaper() {
  KillTimer(Handle(), kReapplyTimer);
  // What this run put on the desktop, in the style now chosen. Timer1 is left
  // alone: the next automatic change comes when it would have come.
  if (applied_) SetWallpaper(*applied_, ComboBox1.ItemIndex());
}

int TForm1::ShuffledIndex(int current, int count, bool back) {
  // Added to, deleted from, loaded, reordered: a new round, nothing to walk back to.
  if (ListBox1.Generation() != shuffled_list_) {
    shuffle_.Reset();
    shuffled_list_ = ListBox1.Generation();
  }
  return back ? shuffle_.Previous(current, count) : shuffle_.Next(current, count);
}
