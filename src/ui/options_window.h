// "Дополнительные настройки": the options of the additions, a control for
// each, grouped as a user thinks of them. A modeless dialog of its own; what
// OK and "Применить" do with the options chosen is the owner's.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/extras.h"
#include "platform/win.h"

class OptionsWindow {
 public:
  // Takes the options chosen into the running program and writes them; what
  // the window then says, "" where everything went through.
  using Apply = std::function<std::string(const extras::Options& chosen)>;
  explicit OptionsWindow(Apply apply) : apply_(std::move(apply)) {}
  ~OptionsWindow();
  OptionsWindow(const OptionsWindow&) = delete;
  OptionsWindow& operator=(const OptionsWindow&) = delete;

  // Opens the window showing `shown` and `note` (why the choices may not
  // last, say), or brings the open one to the front as it is.
  void Show(HWND owner, const extras::Options& shown, const std::string& note);
  void Close();
  HWND Handle() const { return window_; }

  enum Id : int {
    kStretch = 1001,
    kPng,
    kWebp,
    kExif,
    kShuffle,
    kEach,
    kFullScreen,
    kBattery,
    kReapply,
    kFolders,
    kWatchList,
    kWatchAdd,
    kWatchRemove,
    kHotkeys,
    kNextKey,
    kPrevKey,
    kStartStopKey,
    kMessage,
    kApply,
    kHeic,
    kAvif,
    kLatitude,
    kLongitude,
  };
  static constexpr char kCaption[] = "Дополнительные настройки";

 private:
  static INT_PTR CALLBACK Proc(HWND window, UINT msg, WPARAM wp, LPARAM lp);
  INT_PTR OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  void Fill();
  // What the controls say, or nothing where one asks what cannot be (the
  // window then says why).
  std::optional<extras::Options> Chosen();
  // True where everything went through.
  bool ApplyChosen();
  void AddFolder();
  void RemoveFolder();
  void EnableKeys();
  void Say(const std::string& text);
  HWND Item(int id) const { return GetDlgItem(window_, id); }
  bool Checked(int id) const;

  Apply apply_;
  HWND window_ = nullptr;
  extras::Options shown_;
  std::vector<std::string> watch_;  // the list's folders, in shown_'s form
  WORD keys_shown_[3] = {};         // the hotkey controls' values as filled
};
