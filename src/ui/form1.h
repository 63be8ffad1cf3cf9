// The main window: every control of the program, the global state, and the
// handlers named after their control and event. Handlers live in the source file
// of their subsystem; the wiring of controls to handlers is in form1.cpp alone.
#pragma once
#include <string>

#include "app/startup_utils.h"
#include "platform/controls.h"
#include "platform/win.h"
#include "platform/window.h"

inline constexpr char kAppTitle[] = "Veldmuro";
inline constexpr char kFormCaption[] = "Veldmuro By Quenorth";
inline constexpr char kTitleText[] = "Veldmuro v1.2 By Quenorth";
inline constexpr char kMutexName[] = "VM_ONLY_ONE_COPY";
inline constexpr int kFormWidth = 628;
inline constexpr int kCompactHeight = 89;
inline constexpr int kExpandedHeight = 390;

// What the program takes from its surroundings; tests give their own.
struct FormConfig {
  std::string exe_path;   // the program's path, as the module's file name
  std::string first_arg;  // the first command-line argument, or ""
  std::string mutex_name = kMutexName;
  RunKeyRoots run_roots;
};

class TForm1 : public Window {
 public:
  explicit TForm1(FormConfig config);
  ~TForm1() override;

  // Creates the hidden window and its controls, then runs FormCreate.
  void Create();
  // The close command: FormCloseQuery, then the window goes and the program ends.
  void Close();

  // Controls.
  ListBox ListBox1;
  ComboBox ComboBox1;
  CheckBox CheckBox1;  // start with the system
  CheckBox CheckBox2;  // sort the list
  CheckBox CheckBox3;  // clear the list when adding files
  Edit Edit1;
  UpDown UpDown1;
  Control Label3;
  Timer Timer1;

  // Global state.
  bool Working = false;
  bool InTray = true;
  int LastIndex = 0;
  std::string SysWallpaperDir;

  const FormConfig& Config() const { return config_; }
  std::string SettingsPath() const;
  std::string SystemWallpaperPath() const;

  // Start-up and shutdown.
  void FormCreate();
  void FormCloseQuery(bool& CanClose);
  LRESULT WMQueryEndSession(WPARAM wp, LPARAM lp);
  void SpeedButton7Click();
  void PMExitClick();

  // Auto-change.
  void SpeedButton3Click();
  void StopAutoChange();
  void Timer1Timer();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton5Click();
  void Image1DblClick();
  void ListBox1DblClick();

  // Wallpaper list.
  void RemovePlaceholder();
  std::string SelectNext();
  std::string SelectPrev();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void CheckBox2Click();

  // Settings file.
  void SaveSettings();
  void LoadSettings();

  // Views, tray and preview.
  void ShowMainWindow();
  void HideToTray();
  void AddTrayIcon();
  void RemoveTrayIcon();
  void UpdatePreview();

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void CreateControls();
  void WireHandlers();
  std::string AutoRunData() const;
  void WriteAutoRun();
  std::string SelectStep(int (*step)(int current, int count));
  void ChangeByHand(std::string (TForm1::*select)());
  void ApplyCurrent();

  FormConfig config_;
  HFONT font_ = nullptr;
};

extern TForm1* Form1;
