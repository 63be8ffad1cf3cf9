// The main window: every control of the program, the global state, and the
// handlers named after their control and event. Handlers live in the handler
// file (ui/*_form.cpp) that each group below names; the controls are made and
// wired to their handlers in form1.cpp alone.
#pragma once
#include <chrono>
#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <optional>
#include <string>

#include "list/adding.h"
#include "list/list_routines.h"
#include "system/ahead.h"
#include "system/busy.h"
#include "system/folder_watch.h"
#include "system/monitor_layout.h"
#include "system/settings.h"
#include "system/startup_utils.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/hints.h"
#include "platform/image_list.h"
#include "platform/inifile.h"
#include "platform/label.h"
#include "platform/panel.h"
#include "platform/picture_dialog.h"
#include "platform/picture_view.h"
#include "platform/popup_menu.h"
#include "platform/scoped.h"
#include "platform/speed_button.h"
#include "platform/splitter.h"
#include "platform/win.h"
#include "platform/window.h"
#include "core/command_line.h"
#include "core/extras.h"
#include "core/layout.h"
#include "core/preview_rules.h"
#include "core/shuffle.h"
#include "ui/options_window.h"

inline constexpr char kAppTitle[] = "Veldmuro";
inline constexpr char kFormCaption[] = "Veldmuro By Quenorth";
inline constexpr wchar_t kFormClass[] = L"TForm1";
inline constexpr auto& kTitleText = preview::kTitle;
inline constexpr char kMutexName[] = "VM_ONLY_ONE_COPY";
inline constexpr int kFormWidth = layout::kFormWidth;
inline constexpr int kCompactHeight = layout::kCompactHeight;
inline constexpr int kExpandedHeight = layout::kExpandedHeight;
// What the options window says where the settings file was not read at start-up.
extern const char kSettingsForThisRun[];

// What the program takes from its surroundings; tests give their own.
struct FormConfig {
  std::wstring exe_path;  // the program's path, as the module's file name
  std::string first_arg;  // the first command-line argument, or ""
  std::string mutex_name = kMutexName;
  RunKeyRoots run_roots;
  std::function<busy::Signals()> busy = busy::Read;  // asked at each tick that may pause
  std::function<std::vector<monitors::Monitor>()> monitors = ReadMonitors;  // at each change
  std::function<void(size_t files_seen)> walked;  // tests: after each file a folder walk meets
  // How long a walked drop's items may keep the window's thread at a time
  // (tests: 0, a single item).
  std::chrono::milliseconds drop_slice{15};
  command::Command command;  // what the command line asks, run once the window is up
};

class TForm1 : public Window {
 public:
  explicit TForm1(FormConfig config);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Creates the hidden window and its controls, then runs FormCreate.
  void Create();
  // The close command: FormCloseQuery, then the window goes and the program ends.
  void Close();

  // Controls, in the window's docking order.
  Panel Panel2;  // top panel
  Panel Panel6;  // title bar
  Label Label3;
  SpeedButton SpeedButton8, SpeedButton7;
  Panel GroupBox3;
  SpeedButton SpeedButton1, SpeedButton3, SpeedButton2, SpeedButton4, SpeedButton5;
  Panel GroupBox6;
  Label Label2, Label1;
  Edit Edit1;
  UpDown UpDown1;
  ComboBox ComboBox1;
  Panel Panel1;  // options panel
  Panel GroupBox5;
  CheckBox CheckBox3;  // clear the list when adding files
  CheckBox CheckBox2;  // sort the list
  CheckBox CheckBox1;  // start with the system
  Panel Panel3;        // command panel
  Panel GroupBox2, GroupBox1, GroupBox4;
  Button Button1, Button7, Button2, Button3, Button9, Button8, Button10;
  Panel Panel5;  // list pane
  ListBox ListBox1;
  Splitter Splitter1;
  Panel Panel4;  // preview pane
  PictureView Image1;
  ImageList ImageList1;
  Hints Hint;
  PopupMenu PopupMenu1;  // the tray menu
  PictureDialog OpenPictureDialog1;
  FileDialog OpenDialog1{FileDialog::Kind::kOpen};
  FileDialog SaveDialog1{FileDialog::Kind::kSave};
  Timer Timer1;

  // Global state.
  bool Working = false;
  bool InTray = true;
  int LastIndex = 0;
  std::string SysWallpaperDir;
  // The settings file was there and could not be read: nothing of this run
  // may be written over it.
  bool settings_unread_ = false;
  // This run knows the settings file's contents: it read the file at the
  // start, or has written it. A file that appears otherwise is not its own.
  bool settings_known_ = false;

  const FormConfig& Config() const { return config_; }
  std::wstring SettingsPath() const;
  std::string SystemWallpaperPath() const;

  // Start-up and shutdown: lifecycle_form.cpp.
  void FormCreate();
  // The auto-change the last run ended with, held back while the watched
  // folders' pictures were on their way: it resumes once they are listed, and
  // asks only if there are still too few.
  void ResumeAfterWalk();
  void FormCloseQuery(bool& CanClose);
  LRESULT WMQueryEndSession(WPARAM wp, LPARAM lp);
  void WMEndSession(bool ending);
  void SpeedButton7Click();
  void PMExitClick();

  // Auto-change and the wallpaper commands: autochange_form.cpp.
  void SpeedButton3Click();
  void StopAutoChange();
  void Timer1Timer();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton5Click();
  void Image1DblClick();
  void ListBox1DblClick();

  // The list's commands: list_commands_form.cpp.
  void RemovePlaceholder();
  // The file an entry names: a relative entry lies beside the settings file,
  // and trailing dots and blanks go as the file system drops them.
  std::string FileOf(const std::string& entry) const;
  // What the pruning passes keep: an entry whose file is there, or whose
  // volume is not there now (a USB drive not yet plugged in, a share not yet
  // reached), so that it is still listed when the volume comes.
  bool EntryThere(const std::string& entry) const;
  // The same for an entry relative to `base`, from any thread.
  static bool EntryThereIn(const std::string& entry, const std::string& base);
  listops::Pruning PruningRule() const;
  // With `shown`, a long list's checks tell their progress in the status line
  // while the window waits for them (the saved list restored).
  void CleanList(bool shown = false);
  // Entries the settings file names beyond the code page whose files were
  // away: listed once their files are there, forgotten when the list is
  // emptied by a command.
  void ListUnlistedAgain();
  void ForgetUnlisted();
  // The entry a step takes, made current; the preview is the caller's.
  std::string SelectNext();
  std::string SelectPrev();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void CheckBox2Click();

  // Adding files: adding_form.cpp.
  void Button1Click();
  void AddFilesFromDialog(FileDialog& dialog, ListBox& list);
  void WMDropFiles(HDROP drop);
  // A dropped folder is walked off the window's thread, its progress in the
  // status line; Escape or "Отмена" stops it, and what was found is added.
  // So are the existence checks of the pruning pass that follows a drop onto
  // a long list: asked there, the answers taken by the pass when it runs.
  // What was found is then added a slice at a time between the window's
  // messages; the walk lasts until the last slice.
  bool Walking() const { return walk_ != nullptr; }
  void StopWalk();
  void WalkDone();
  void ApplyDropSlice();
  void ShowWalkProgress();
  // "N of M files of the list checked", in the status line.
  void ShowCheckProgress(size_t checked, size_t of);
  // A long list filled again as a whole, counted in the status line while
  // the window's thread is busy with it, and the line as it was after.
  void ShowFilling(size_t filled, size_t of);
  // Above this many entries a drop's pruning checks run beside the window.
  static constexpr int kCheckAside = 1000;
  // Past this many entries "Удалить" takes the marked ones out together.
  static constexpr int kDeleteAtOnce = 1000;

  // Commands from the command line, this copy's own or another copy's:
  // command_form.cpp.
  LRESULT WMCopyData(const COPYDATASTRUCT* data);
  // The outcome as the command's caller gets it (command::Outcome).
  int RunCommand(const command::Command& c);
  // Whether this copy got past the single-instance rule and is the one that runs.
  bool IsRunningCopy() const { return running_copy_; }

  // List files: list_files_form.cpp.
  void Button2Click();
  void Button3Click();
  void Button10Click();
  void RestoreSavedList();

  // The settings file: settings_form.cpp.
  void SaveSettings();
  // The additions' options too, read from the same text; none where the
  // file was not read.
  std::optional<extras::Options> LoadSettings();
  // At a close the user asked for: a save that fails says so and offers a retry.
  void SaveSettingsOrAsk();

  // The two views: views_form.cpp.
  void ShowMainWindow();
  void HideToTray();
  void SpeedButton4Click();
  // The lower panes shown in the expanded view only; run on every resize.
  void ShowViewPanels();

  // Dragging and placing the window: behaviour_form.cpp.
  void Panel6MouseDown();
  void Label3MouseDown();
  LRESULT WMSysCommand(WPARAM wp, LPARAM lp);
  LRESULT WMWindowPosChanging(WPARAM wp, LPARAM lp);
  void WorkAreaChanged();

  // The tray icon and its menu: tray_form.cpp.
  void AddTrayIcon();
  void RemoveTrayIcon();
  void WMTrayIcon(LPARAM mouse);
  void PMShowClick();
  void N1Click();
  void WMTaskbarCreated();
  // The tray item "Дополнительные настройки..." and /options: options_form.cpp.
  void PMOptionsClick();
  OptionsWindow* Options() const { return options_.get(); }
  const extras::Options& Extras() const { return extras_; }

  // The preview and the status line: preview_form.cpp.
  void ListBox1Click();
  void UpdatePreview();

  // Additions, set by the settings file's [Extras] section: the wallpaper put
  // back after the system changed the desktop, global hotkeys, the shuffled
  // order and the formats beyond the program's own: extras_form.cpp.
  void TakeExtras(const extras::Options& options);
  void StartExtras();
  void StopExtras();
  void ScheduleReapply();
  void ReapplyWallpaper();
  void WMHotKey(int id);
  // The shuffled order's next entry, or the one shown before (-1: none known).
  int ShuffledIndex(int current, int count, bool back);
  // Whether a tick now changes nothing, the user being busy as [Extras] says.
  bool TickPaused() const;
  // What the options window's OK and "Применить" do: the options taken at
  // once and written; what the window says then ("" where all went through).
  std::string ApplyOptions(const extras::Options& chosen);

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void CreateControls();
  // The glyphs, and their high-contrast form in the system's colours now.
  void RenderGlyphs();
  void WireHandlers();
  void LayoutPanes();
  void AssignControlIds();
  void SetListWidth(int width);
  void SetStartGlyph(int index);
  void WriteSettings(TIniFile& ini);
  void SaveSettingsFile(bool ask);
  void PressFocusedButton();
  std::wstring AutoRunData() const;
  void WriteAutoRun();
  std::string SelectStep(const std::function<int(int current, int count)>& step);
  void ChangeByHand(std::string (TForm1::*select)());
  void ApplyCurrent();
  void ShowNotice(const std::string& text);
  void ShowStatus(const std::string& text);
  // Paths taken as a drop takes them, folders walked where `walk_folders`.
  void TakeOrQueue(std::vector<std::wstring> paths, bool walk_folders);
  void TakeDropped(std::vector<std::wstring> paths, bool walk_folders);
  // Beside the window: `paths` looked through (their folders walked where
  // `walks`) after the `found` items, and a long list's files and the found
  // ones checked; `status` is given back to the status line when done.
  void BeginWalk(std::vector<std::wstring> paths, bool walks, std::vector<std::string> found,
                 std::string status);
  // A picture's path in the code page the list holds, or "" (adding_form.cpp).
  static std::string PictureName(const std::wstring& path);
  int SetPicture(const std::wstring& path);
  int IndexOf(const std::string& entry) const;
  void TakeCommandAdds();
  void ExitByCommand();
  // The three combinations registered; those another program holds are kept
  // in held_keys_.
  void RegisterHotKeys();
  void UnregisterHotKeys();
  // Which combinations other programs hold, in a sentence; "" for none.
  std::string HeldKeysText() const;
  // The options just taken, where they differ from `before`, put to work:
  // what the desktop shows, the order, the folders, the keys.
  void RetakeExtras(const extras::Options& before);
  // Writes the options' changed keys (settings_form.cpp); what the options
  // window then says, "" where they were written.
  std::string WriteOptions(const std::vector<extras::Change>& changes, bool utf8);
  // Watched folders: watch_form.cpp.
  void StartWatch();
  // The watched folders as the options now have them.
  void Rewatch();
  void ShowAbsentFolders();
  void TakeWatchChanges();
  void PruneWatched();
  void WatchPruned();
  void EndWatchPrune();
  // The plain drop of `items` at once, its pass asking on this thread.
  void AddDropped(const std::vector<std::string>& items);
  // Once the walk is over: what was dropped meanwhile, then the start it held back.
  void AfterWalk();
  // A walk's drop being applied is applied whole; then the walk ends, what it
  // has not found yet not added.
  void EndWalk();
  void SetWallpaper(const std::string& path, int style);
  // What the monitors show where more than one picture or one spanning them
  // is asked for: `path` (the entry `index`, or -1 where it is not the current
  // one) with the entries `coming` after it, or spanned; none where there is
  // one monitor or the picture cannot be shown so.
  std::optional<WallpaperAhead::Shows> AcrossMonitors(const std::string& path, int index,
                                                      const std::vector<int>& coming, int style);
  // Hands `shows` to the desktop, ready or converted now, and has the next
  // picture made ready; false where pictures across the monitors could not be
  // shown (nothing changed then).
  bool Hand(const WallpaperAhead::Shows& shows);
  // What the monitors show with `first` on the primary and the entries after
  // it (the rest of `coming`, then the list's order) on the others; none where
  // there is one monitor or `first` cannot be shown so.
  std::optional<WallpaperAhead::Shows> MonitorRound(int first, const std::vector<int>& coming,
                                                    int style);
  // The rest of the shuffled round, where the shuffle is on and the list
  // unchanged since it was drawn.
  std::vector<int> ShuffleComing();
  // Whether the program draws `file` itself, so that it can go on a monitor
  // of its own or across them.
  bool Drawable(const std::string& file) const;
  // The picture a change in the direction last taken would show, made ready
  // a moment after this change.
  void PrepareSoon();
  void PrepareNext();
  // The preview of the entry a change made current, shortly.
  void PreviewSoon();
  // Of the pictures now on the desktop, the dynamic desktops': the timer set
  // for the first moment one shows another picture (whose bitmap is made
  // ready with the next entry's), and where the sun decides and the user has
  // given no place, the guess said once.
  void ScheduleDaylight(const WallpaperAhead::Shows& shown);
  // The clock, the time zone, the place or the app mode changed, or the
  // moment the timer waited for came: a dynamic desktop on the desktop and in
  // the preview shows the picture for now.
  void DaylightChanged();

  static constexpr UINT_PTR kReapplyTimer = 2;  // beside Timer1
  static constexpr UINT_PTR kWalkTimer = 3;
  static constexpr UINT kWalkDone = WM_APP + 1;      // a folder walk has ended
  static constexpr UINT kTakeAdds = WM_APP + 2;      // paths of /add commands wait
  static constexpr UINT kStartCommand = WM_APP + 3;  // the window is up: this copy's command
  static constexpr UINT kExitCommand = WM_APP + 4;   // /exit, once its caller has its answer
  static constexpr UINT kWatchChanged = WM_APP + 5;  // a watched folder changed
  static constexpr UINT_PTR kWatchTimer = 4;         // its changes taken together
  static constexpr UINT kWatchPruned = WM_APP + 6;   // the watched files' answers are in
  static constexpr UINT_PTR kPreviewTimer = 5;       // the preview after a change
  static constexpr UINT_PTR kPrepareTimer = 6;       // the next picture made ready
  static constexpr UINT_PTR kDaylightTimer = 7;      // a dynamic desktop's next picture
  static constexpr UINT kDropSlice = WM_APP + 7;     // a walked drop's next items
  static constexpr UINT_PTR kDropTimer = 8;          // the same, once waiting input is taken

  struct FolderWalk {
    std::thread thread;
    std::atomic<bool> stop{false};     // the walk stopped (Escape), or the window closes
    std::atomic<bool> closing{false};  // the window closes: the checks end too
    std::atomic<size_t> seen{0};       // files met so far
    std::vector<std::string> items;    // what was found, as a drop takes it, in order
    std::string status;                // the status line before the walk, given back after
    bool walks = false;                // folders are walked (else only checks run)
    // How many of the list's entries are checked (none where the list was
    // short when the drop came), its generation then, and as the pruning pass
    // and the adding session ask: whether each one's file is there, and the
    // keys among theirs that a dropped file shares; whether each dropped file
    // is there.
    size_t listed = 0;
    unsigned generation = 0;
    std::vector<char> answers;
    std::unordered_multiset<std::string> keys;
    std::unordered_map<std::string, bool> there;
    std::atomic<size_t> checked{0};
    // The items being added once the walk is done (`generation` then the
    // list's after the last slice).
    std::unique_ptr<listops::Dropping> dropping;
  };
  std::unique_ptr<FolderWalk> walk_;
  // Dropped (or watched, or added by command) during a walk, and whether
  // their folders are walked.
  std::vector<std::pair<std::vector<std::wstring>, bool>> waiting_drops_;

  FormConfig config_;
  ScopedFont font_, title_font_, caption_font_;
  int list_width_;
  std::map<HWND, LPCWSTR> cursors_;  // controls whose cursor is not the arrow
  extras::Options extras_;
  std::optional<std::string> applied_;  // the picture this run last put on the desktop
  bool daylight_shown_ = false;         // a dynamic desktop among what is on it
  std::optional<WallpaperAhead::Shows> daylight_next_;  // the desktop at its next moment
  bool place_guess_said_ = false;
  std::string entry_base_;  // where relative entries lie, in the code page
  UnicodeEntries unicode_;  // entries named beyond the code page, as the file held them
  std::string notice_;      // what the status line must say besides the picture
  std::string status_;      // what the status line says
  std::string status_before_filling_;
  bool ticking_ = false;  // a tick's change is under way
  shuffle::Order shuffle_;
  unsigned shuffled_list_ = 0;              // the list's generation the order is for
  bool session_ending_ = false;             // closes now are the session's: never wait
  bool asking_exit_ = false;                // the exit confirmation is up
  bool running_copy_ = false;               // past the single-instance rule
  bool ready_ = false;                      // started up: commands of other copies run
  bool resume_after_walk_ = false;          // the auto-change resumes once the walk is done
  std::vector<std::wstring> command_adds_;  // paths of /add commands, taken in one go
  std::vector<std::wstring> watched_;       // the watched folders, full
  std::vector<std::string> held_keys_;      // combinations other programs hold, named
  std::unique_ptr<FolderWatch> watch_;
  // New files not yet settled: what each was when last looked at, and since when.
  struct Settling {
    uint64_t size = 0, written = 0;
    DWORD since = 0;
    bool seen = false;
  };
  std::map<std::wstring, Settling> watch_waiting_;
  std::vector<std::wstring> watch_absent_;  // watched folders not there now
  // The watched entries' files asked for beside the window after something
  // went; those not there leave the list when the answers come.
  struct WatchPrune {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::vector<std::string> entries;         // the list when the pass began
    std::unordered_set<std::string> missing;  // of them, watched and gone
  };
  std::unique_ptr<WatchPrune> watch_prune_;
  bool prune_again_ = false;                // something went while the answers were awaited
  std::unique_ptr<WallpaperAhead> ahead_;   // the next picture, converted before it is asked for
  std::unique_ptr<OptionsWindow> options_;  // the options window, while it has been opened
  bool going_back_ = false;                 // the last step was Previous
  HWND last_focus_ = nullptr;               // given back when the window is active again
};

extern TForm1* Form1;
