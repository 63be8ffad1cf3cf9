// The common file dialogs, with their properties set once and read after Execute.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win.h"

#include <commdlg.h>

class FileDialog {
 public:
  enum class Kind { kOpen, kSave };
  explicit FileDialog(Kind kind) : kind_(kind) {}

  // "Name|pattern|Name|pattern", 1251 text; the first choice is in force.
  std::string Filter;
  DWORD Options = 0;       // OFN_* flags
  std::string DefaultExt;  // added to a name given without an extension
  // After a confirmed Execute: the chosen path, and every chosen path in the
  // dialog's order (paths in the system's ANSI code page).
  std::string FileName;
  std::vector<std::string> Files;
  // The chosen path as the dialog gave it, for a file the program only opens
  // and never lists, whose name need not fit the code page.
  std::wstring WideFileName;
  // WideFileName, or FileName where only that was given (tests stand in so).
  std::wstring ChosenPath() const;

  // For a pane of the caller's inside the dialog (a preview, say): when the
  // dialog has shown, with its handle; and whenever another file is highlighted.
  std::function<void(HWND dialog)> onShow;
  std::function<void(const std::string& highlighted)> onSelectionChange;

  // Modal; true when the user confirmed.
  bool Execute(HWND owner);
  // After an Execute that gave nothing: the user chose more names than the
  // dialog could hand over at once.
  bool TooMany = false;
  // Room for the chosen names, in characters: enough for hundreds of
  // thousands; only the pages the dialog writes are ever touched.
  static size_t buffer_chars;
  Kind kind() const { return kind_; }

  // Stands in for the real dialog while tests run.
  static std::function<bool(FileDialog&)> execute_hook;

  // Turns a path the dialog gives into the ANSI code page; an empty result
  // leaves the path out. Unset, the plain conversion, whatever it loses.
  std::function<std::string(const std::wstring& path)> toAnsi;
  std::string AnsiName(const std::wstring& path) const;

 private:
  Kind kind_;
};

// The system's folder picker, modal, titled `title`: the folder chosen, or
// nothing when the user cancelled.
std::optional<std::wstring> PickFolder(HWND owner, std::string_view title);
// Stands in for the picker while tests run.
extern std::function<std::optional<std::wstring>(HWND owner)> pick_folder_hook;
