/*
 * Shows the system's modal open, save and folder dialogs and turns what the user chose into paths.
 * Execute clears the last results, fills an OPENFILENAMEW and blocks until the dialog closes;
 * meanwhile Hook passes the dialog's notifications to the callbacks of the FileDialog whose
 * address travelled in lCustData. ChosenPaths then splits the returned buffer, and AnsiName
 * converts each path for Files. Execute and PickFolder both hand over to their test hook, where
 * one is set, before any system dialog is made.
 */
#include "platform/dialogs.h"

#include <memory>
#include <span>

#include "platform/application.h"
#include "platform/libraries.h"

#include "platform/scoped.h"

#include <cderr.h>
#include <shobjidl.h>

std::function<bool(FileDialog&)> FileDialog::execute_hook;
// 8,388,608 characters, so each Execute commits 16 MB at two bytes a character and releases it on
// return.
size_t FileDialog::buffer_chars = size_t{1} << 23;

namespace {

// "a|b|c|d" to the dialog's "a\0b\0c\0d\0\0".
std::wstring FilterText(const std::string& filter) {
  std::wstring w = Wide(filter);
  for (wchar_t& c : w)
    if (c == L'|') c = L'\0';
  // The first zero ends the last pattern, the second the whole list; an empty filter thus still
  // gives a properly ended, empty list.
  w.push_back(L'\0');
  w.push_back(L'\0');
  return w;
}

// A multi-selection comes as the folder and then the names, each ended by a
// zero; a single choice as one full path.
std::vector<std::wstring> ChosenPaths(const wchar_t* buf) {
  std::vector<std::wstring> parts;
  // An empty string ends the list, so a buffer that begins with a zero gives no parts.
  for (const wchar_t* p = buf; *p; p += wcslen(p) + 1) parts.emplace_back(p);
  if (parts.size() <= 1) return parts;
  std::wstring folder = parts[0];
  // A drive's root already ends in a backslash: "D:\" and "a.bmp" give "D:\a.bmp", while "D:\pics"
  // needs one added.
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  std::vector<std::wstring> paths;
  for (size_t i = 1; i < parts.size(); ++i) paths.push_back(folder + parts[i]);
  return paths;
}

UINT_PTR CALLBACK Hook(HWND child, UINT msg, WPARAM, LPARAM lp) {
  // The hook's own window is the template child; the dialog is its parent.
  if (msg == WM_INITDIALOG) {
    auto* ofn = reinterpret_cast<OPENFILENAMEW*>(lp);
    // Only WM_INITDIALOG brings the OPENFILENAMEW, so the pointer is kept in the window for later
    // messages; those that come before it find null and are passed over.
    SetWindowLongPtrW(child, GWLP_USERDATA, static_cast<LONG_PTR>(ofn->lCustData));
    return 0;
  }
  auto* self = reinterpret_cast<FileDialog*>(GetWindowLongPtrW(child, GWLP_USERDATA));
  if (!self || msg != WM_NOTIFY) return 0;
  auto* n = reinterpret_cast<OFNOTIFYW*>(lp);
  HWND dialog = GetParent(child);
  Guarded([&] {
    if (n->hdr.code == CDN_INITDONE && self->onShow) self->onShow(dialog);
    if (n->hdr.code == CDN_SELCHANGE && self->onSelectionChange) {
      // Whatever the path's length: asked for its size first.
      const LRESULT n = SendMessageW(dialog, CDM_GETFILEPATH, 0, 0);
      std::wstring path(n > 0 ? static_cast<size_t>(n) + 1 : 1, L'\0');
      SendMessageW(dialog, CDM_GETFILEPATH, path.size(), reinterpret_cast<LPARAM>(path.data()));
      // Cuts the spare zeros off; when the size request fails, the one zero character leaves an
      // empty path.
      path.resize(wcslen(path.c_str()));
      self->onSelectionChange(self->AnsiName(path));
    }
  });
  return 0;
}

}  // namespace

std::string FileDialog::AnsiName(const std::wstring& path) const {
  return toAnsi ? toAnsi(path) : FromWide(path, CP_ACP);
}

std::wstring FileDialog::ChosenPath() const {
  return WideFileName.empty() ? WidePath(FileName) : WideFileName;
}

bool FileDialog::Execute(HWND owner) {
  FileName.clear();
  Files.clear();
  WideFileName.clear();
  TooMany = false;
  if (execute_hook) return execute_hook(*this);
  std::wstring filter = FilterText(Filter);
  std::wstring ext = Wide(DefaultExt);
  // Committed, not touched: the system gives zero pages as they are written.
  const std::unique_ptr<wchar_t, void (*)(wchar_t*)> room(
      static_cast<wchar_t*>(VirtualAlloc(nullptr, buffer_chars * sizeof(wchar_t),
                                         MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)),
      [](wchar_t* p) { VirtualFree(p, 0, MEM_RELEASE); });
  if (!room) return false;
  const std::span<wchar_t> buf(room.get(), buffer_chars);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = Application::Get().Instance();
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  // The fresh pages are all zero, so the dialog opens with no file name proposed.
  ofn.lpstrFile = buf.data();
  ofn.nMaxFile = static_cast<DWORD>(buf.size());
  ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
  ofn.Flags = Options | OFN_EXPLORER | OFN_NOCHANGEDIR;
  if (onShow || onSelectionChange) {
    ofn.Flags |= OFN_ENABLEHOOK;
    ofn.lpfnHook = Hook;
    ofn.lCustData = reinterpret_cast<LPARAM>(this);
  }
  BOOL ok = kind_ == Kind::kOpen ? comdlg::GetOpenFileNameW(&ofn) : comdlg::GetSaveFileNameW(&ofn);
  if (!ok) {
    // A plain cancel reports no error code, which leaves TooMany false.
    TooMany = comdlg::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL;
    return false;
  }
  const std::vector<std::wstring> chosen = ChosenPaths(buf.data());
  if (!chosen.empty()) WideFileName = chosen.front();
  for (const auto& p : chosen)
    if (std::string ansi = AnsiName(p); !ansi.empty()) Files.push_back(std::move(ansi));
  if (!Files.empty()) FileName = Files.front();
  // A path whose conversion came out empty is missing from Files but still counts here through
  // WideFileName, so success does not promise a FileName.
  return !Files.empty() || !WideFileName.empty();
}

std::function<std::optional<std::wstring>(HWND owner)> pick_folder_hook;

// COM must already be initialised on the calling thread; otherwise creating the dialog fails and
// the result looks like a cancel.
std::optional<std::wstring> PickFolder(HWND owner, std::string_view title) {
  if (pick_folder_hook) return pick_folder_hook(owner);
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IFileOpenDialog, dialog.PutVoid())))
    return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Added to the dialog's default options; FOS_FORCEFILESYSTEM keeps out folders that have no file
  // system path to return.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(Wide(title).c_str());
  ComPtr<IShellItem> item;
  if (FAILED(dialog->Show(owner)) || FAILED(dialog->GetResult(item.Put()))) return std::nullopt;
  wchar_t* path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::nullopt;
  std::wstring chosen = path;
  CoTaskMemFree(path);
  return chosen;
}
