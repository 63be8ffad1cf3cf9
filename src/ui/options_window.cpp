/*
 * Runs a modeless options dialog, built in memory, over a private copy of the options. Filling the
 * controls sets a baseline: the options shown, the folder list and the raw value of each key
 * field. On OK or Apply the controls are read back over that baseline, checked, and handed to a
 * callback whose returned text appears in the message line. Folder edits stay in the window's own
 * list until then. The window pointer is set while the dialog is being created and cleared when it
 * is destroyed, so a null pointer means no dialog is open.
 */
#include "ui/options_window.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/dialog_template.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace {

// The items of "Растянуть:", in the order of extras::Stretch.
constexpr const char* kStretchItems[] = {"Растянуть", "Заполнить", "Вписать", "На все мониторы"};

// The order is next, previous, start/stop. The labels in Layout and the key arrays in Fill and
// Chosen are matched to it by index, so a change of order has to be made in all of them.
constexpr int kKeyIds[] = {OptionsWindow::kNextKey, OptionsWindow::kPrevKey,
                           OptionsWindow::kStartStopKey};

// The hotkey control's modifier flags are not RegisterHotKey's.
WORD ControlValue(const extras::HotKey& k) {
  // Ctrl+Alt+Right, for example, has key 0x27, and its flags are 2 + 4 + 8 (the extended key) =
  // 0x0E, so the result is 0x0E27.
  BYTE flags = 0;
  if (k.modifiers & extras::kShift) flags |= HOTKEYF_SHIFT;
  if (k.modifiers & extras::kControl) flags |= HOTKEYF_CONTROL;
  if (k.modifiers & extras::kAlt) flags |= HOTKEYF_ALT;
  // The arrows and the keys above them are extended keys: without the flag
  // the control names them as the number pad's.
  if ((k.key >= 0x21 && k.key <= 0x28) || k.key == 0x2D || k.key == 0x2E) flags |= HOTKEYF_EXT;
  return MAKEWORD(static_cast<BYTE>(k.key), flags);
}

// The reverse of ControlValue: 0x0E27 gives key 0x27 with Ctrl and Alt. The extended flag is
// dropped, as the key code already tells the keys apart. Win can never come out of here, which is
// why Chosen leaves an untouched combination alone.
extras::HotKey FromControl(WORD value) {
  const BYTE flags = HIBYTE(value);
  extras::HotKey k{0, LOBYTE(value)};
  if (flags & HOTKEYF_SHIFT) k.modifiers |= extras::kShift;
  if (flags & HOTKEYF_CONTROL) k.modifiers |= extras::kControl;
  if (flags & HOTKEYF_ALT) k.modifiers |= extras::kAlt;
  return k;
}

// The flag must be the one the folder string was stored under, since the same bytes read as
// another name in the other encoding.
std::wstring FolderShown(const std::string& folder, bool utf8) {
  return utf8 ? WideFromUtf8(folder) : WidePath(folder);
}

// Positions are in dialog units. The order of the Add calls is also the Tab order, and a label's
// mnemonic moves the focus to the next control that can take it, so each label has to come right
// before its field.
DialogTemplate Layout() {
  constexpr DWORD kTab = WS_TABSTOP, kGroup = WS_GROUP;
  constexpr DWORD kCheck = BS_AUTOCHECKBOX | kTab;
  DialogTemplate t(OptionsWindow::kCaption, 420, 284,
                   WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, L"MS Sans Serif",
                   8);
  auto group = [&](const char* text, int x, int y, int w, int h) {
    t.Add(L"BUTTON", text, -1, BS_GROUPBOX, x, y, w, h);
  };
  auto label = [&](const char* text, int x, int y, int w) {
    t.Add(L"STATIC", text, -1, SS_LEFT | kGroup, x, y, w, 8);
  };
  auto check = [&](const char* text, int id, int x, int y, int w) {
    t.Add(L"BUTTON", text, id, kCheck | kGroup, x, y, w, 10);
  };
  using W = OptionsWindow;
  // The left column: the pictures, their order, the pause, the desktop.
  group("Картинки", 7, 4, 200, 84);
  label("&Растянуть:", 14, 18, 44);
  // The height of 80 includes the dropped-down list, not just the closed box.
  t.Add(L"COMBOBOX", "", W::kStretch, CBS_DROPDOWNLIST | WS_VSCROLL | kTab | kGroup, 60, 16, 140,
        80);
  check("Формат &PNG", W::kPng, 14, 34, 80);
  check("Формат &WebP", W::kWebp, 100, 34, 80);
  check("Формат &HEIC", W::kHeic, 14, 48, 80);
  check("Формат &AVIF", W::kAvif, 100, 48, 80);
  check("&Поворачивать фотографии по данным EXIF", W::kExif, 14, 64, 186);
  group("Порядок", 7, 92, 200, 42);
  check("&Случайный порядок", W::kShuffle, 14, 104, 186);
  check("Свой рисунок на &каждом мониторе", W::kEach, 14, 118, 186);
  group("Пауза автосмены", 7, 138, 200, 42);
  check("Пока открыта полно&экранная программа", W::kFullScreen, 14, 150, 186);
  check("При работе от &батареи", W::kBattery, 14, 164, 186);
  group("Рабочий стол", 7, 184, 200, 28);
  check("&Возвращать обои, если система их сменила", W::kReapply, 14, 196, 186);
  // The right column: the folders, the keys.
  group("Папки", 214, 4, 199, 100);
  check("Брать картинки из пере&тащенных папок", W::kFolders, 221, 16, 186);
  label("&Отслеживаемые папки:", 221, 30, 120);
  t.Add(L"LISTBOX", "", W::kWatchList,
        LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER | kTab | kGroup,
        221, 40, 112, 58);
  t.Add(L"BUTTON", "&Добавить папку...", W::kWatchAdd, BS_PUSHBUTTON | kTab | kGroup, 337, 40, 70,
        14);
  t.Add(L"BUTTON", "&Убрать", W::kWatchRemove, BS_PUSHBUTTON | kTab, 337, 58, 70, 14);
  group("Клавиши", 214, 108, 199, 104);
  check("&Глобальные сочетания клавиш", W::kHotkeys, 221, 120, 186);
  const char* key_labels[] = {"С&ледующие обои:", "Пр&едыдущие обои:", "&Запуск/остановка:"};
  // The rows are 18 units apart: labels at 138, 156 and 174, with each field 2 units higher so
  // that the texts line up.
  for (int i = 0; i < 3; ++i) {
    label(key_labels[i], 221, 138 + 18 * i, 72);
    t.Add(HOTKEY_CLASSW, "", kKeyIds[i], WS_BORDER | kTab | kGroup, 295, 136 + 18 * i, 112, 12);
  }
  // Across the window: where the user is, for the pictures that follow the sun.
  group("Место (для обоев, которые следуют за солнцем)", 7, 216, 406, 30);
  label("&Широта:", 14, 230, 32);
  t.Add(L"EDIT", "", W::kLatitude, ES_AUTOHSCROLL | WS_BORDER | kTab | kGroup, 48, 228, 48, 12);
  label("Долгот&а:", 104, 230, 34);
  t.Add(L"EDIT", "", W::kLongitude, ES_AUTOHSCROLL | WS_BORDER | kTab | kGroup, 140, 228, 48, 12);
  t.Add(L"STATIC", "в градусах, север и восток со знаком плюс (Москва: 55.75 и 37.62)", -1,
        SS_LEFT | kGroup, 196, 226, 210, 17);
  // Without SS_NOPREFIX an ampersand in a message would be shown as an underline.
  t.Add(L"STATIC", "", W::kMessage, SS_LEFT | SS_NOPREFIX | kGroup, 7, 250, 406, 16);
  t.Add(L"BUTTON", "ОК", IDOK, BS_DEFPUSHBUTTON | kTab | kGroup, 253, 266, 50, 14);
  t.Add(L"BUTTON", "Отмена", IDCANCEL, BS_PUSHBUTTON | kTab, 308, 266, 50, 14);
  t.Add(L"BUTTON", "Применить", W::kApply, BS_PUSHBUTTON | kTab, 363, 266, 50, 14);
  return t;
}

}  // namespace

// The dialog holds a bare pointer to this object, so it must not outlive it.
OptionsWindow::~OptionsWindow() {
  Close();
}

// When the window is already open it is only brought forward: the options and note passed in are
// ignored, and edits not yet applied stay as they are.
void OptionsWindow::Show(HWND owner, const extras::Options& shown, const std::string& note) {
  if (!window_) {
    shown_ = shown;
    const DialogTemplate t = Layout();
    // WM_INITDIALOG arrives during this call and sets window_, which Fill and Say need in order to
    // reach the controls.
    window_ = CreateDialogIndirectParamW(Application::Get().Instance(), t.Get(), owner, Proc,
                                         reinterpret_cast<LPARAM>(this));
    if (!window_) return;
    Application::Get().AddDialog(window_);
    Fill();
    Say(note);
  }
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
}

// DestroyWindow delivers WM_NCDESTROY before it returns, and Proc clears window_ there, so a
// second call does nothing.
void OptionsWindow::Close() {
  if (window_) DestroyWindow(window_);
}

INT_PTR CALLBACK OptionsWindow::Proc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    // The object's address comes only with this message. Messages sent earlier in the creation
    // find no pointer below and get the default handling.
    SetWindowLongPtrW(window, DWLP_USER, lp);
    reinterpret_cast<OptionsWindow*>(lp)->window_ = window;
    return TRUE;
  }
  auto* self = reinterpret_cast<OptionsWindow*>(GetWindowLongPtrW(window, DWLP_USER));
  if (!self || self->window_ != window) return FALSE;
  // Closed, or gone with its owner.
  if (msg == WM_NCDESTROY) {
    // Done here rather than in Close, because the destruction of the owner window takes the dialog
    // with it without calling Close.
    Application::Get().RemoveDialog(window);
    self->window_ = nullptr;
    return FALSE;
  }
  return self->OnMessage(msg, wp, lp);
}

INT_PTR OptionsWindow::OnMessage(UINT msg, WPARAM wp, LPARAM) {
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wp)) {
    case IDOK:
      // A refused field or any text from the callback keeps the window up, so that the user can
      // read the message.
      if (ApplyChosen()) Close();
      return TRUE;
    case IDCANCEL:  // Escape and the window's close button too
      Close();
      return TRUE;
    case kApply:
      ApplyChosen();
      return TRUE;
    case kWatchAdd:
      AddFolder();
      return TRUE;
    case kWatchRemove:
      RemoveFolder();
      return TRUE;
    case kHotkeys:
      // The check box has already toggled itself when this command arrives, so EnableKeys reads
      // the new state.
      EnableKeys();
      return TRUE;
    default:
      return FALSE;
  }
}

bool OptionsWindow::Checked(int id) const {
  return IsDlgButtonChecked(window_, id) == BST_CHECKED;
}

// Meant to run once for each created window: it appends to the combo box and the folder list, so a
// second run would double their rows.
void OptionsWindow::Fill() {
  const extras::Options& o = shown_;
  HWND stretch = Item(kStretch);
  for (const char* item : kStretchItems)
    SendMessageW(stretch, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
  // The enum value serves as the row number, and Chosen casts the row back the same way.
  SendMessageW(stretch, CB_SETCURSEL, static_cast<WPARAM>(o.stretch), 0);
  for (auto [id, on] :
       {std::pair{kPng, o.formats.png}, std::pair{kWebp, o.formats.webp},
        std::pair{kHeic, o.formats.heic}, std::pair{kAvif, o.formats.avif},
        std::pair{kExif, o.upright}, std::pair{kShuffle, o.shuffle},
        std::pair{kEach, o.each_monitor}, std::pair{kFullScreen, o.pause.full_screen},
        std::pair{kBattery, o.pause.battery}, std::pair{kReapply, o.reapply},
        std::pair{kFolders, o.folders}, std::pair{kHotkeys, o.hotkeys}})
    CheckDlgButton(window_, id, on ? BST_CHECKED : BST_UNCHECKED);
  // The text is split at its first comma: "55.75,37.62" puts 55.75 in one field and 37.62 in the
  // other. With no place both fields stay empty, which Chosen reads as no place.
  if (o.location) {
    const std::string place = extras::PlaceText(*o.location);
    const size_t comma = place.find(',');
    SetWindowTextW(Item(kLatitude), Wide(place.substr(0, comma).c_str()).c_str());
    SetWindowTextW(Item(kLongitude), Wide(place.substr(comma + 1).c_str()).c_str());
  }
  // Row i of the list box is watch_[i]. The box has no sort style, and RemoveFolder relies on the
  // two staying in step.
  watch_ = o.watch;
  for (const std::string& folder : watch_)
    SendMessageW(Item(kWatchList), LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(FolderShown(folder, o.watch_utf8).c_str()));
  const extras::HotKey keys[] = {o.next, o.prev, o.start_stop};
  for (int i = 0; i < 3; ++i) {
    HWND control = Item(kKeyIds[i]);
    // A combination needs Ctrl or Alt (Win the control cannot show): a bare key
    // or Shift alone becomes Ctrl+Alt with it.
    SendMessageW(control, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S,
                 MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
    // Kept so that Chosen can tell a field the user changed from one left alone.
    keys_shown_[i] = ControlValue(keys[i]);
    SendMessageW(control, HKM_SETHOTKEY, keys_shown_[i], 0);
  }
  // Setting a check box from code sends no command, so the fields are brought in line with it
  // here.
  EnableKeys();
}

// Disabled fields keep their combinations, and Chosen still reads them.
void OptionsWindow::EnableKeys() {
  for (int id : kKeyIds) EnableWindow(Item(id), Checked(kHotkeys));
}

// Starts from the baseline, so a setting without a control here, such as watch_utf8, passes
// through unchanged. On bad input it puts the focus in the field, says why and returns nothing.
std::optional<extras::Options> OptionsWindow::Chosen() {
  extras::Options o = shown_;
  const LRESULT stretch = SendMessageW(Item(kStretch), CB_GETCURSEL, 0, 0);
  // With no row selected the answer is -1, and the earlier choice stays.
  if (stretch >= 0 && stretch < static_cast<LRESULT>(std::size(kStretchItems)))
    o.stretch = static_cast<extras::Stretch>(stretch);
  o.formats = {
      .png = Checked(kPng), .webp = Checked(kWebp), .heic = Checked(kHeic), .avif = Checked(kAvif)};
  o.upright = Checked(kExif);
  o.shuffle = Checked(kShuffle);
  o.each_monitor = Checked(kEach);
  o.pause = {.full_screen = Checked(kFullScreen), .battery = Checked(kBattery)};
  o.reapply = Checked(kReapply);
  o.folders = Checked(kFolders);
  o.hotkeys = Checked(kHotkeys);
  o.watch = watch_;
  // Both fields empty: no place. A decimal comma is taken as the point.
  auto field = [&](int id) {
    wchar_t text[64] = L"";
    GetWindowTextW(Item(id), text, 64);
    std::string s = FromWide(text, CP_ACP);
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
  };
  // The comma separates the two numbers in the joined text, so decimal commas have to be gone by
  // then: "55,75" and "37,62" become "55.75,37.62". If just one field is blank, the pair still
  // goes to ParsePlace.
  const std::string latitude = field(kLatitude), longitude = field(kLongitude);
  if (latitude.find_first_not_of(" \t") == std::string::npos &&
      longitude.find_first_not_of(" \t") == std::string::npos) {
    o.location.reset();
  } else if (const auto place = extras::ParsePlace(latitude + "," + longitude)) {
    // Untouched, the place stays exactly as the file has it.
    if (!shown_.location || extras::PlaceText(*shown_.location) != extras::PlaceText(*place))
      o.location = place;
  } else {
    SetFocus(Item(kLatitude));
    Say("Место - это широта от -90 до 90 и долгота от -180 до 180 в градусах, например 55.75 и "
        "37.62.");
    return std::nullopt;
  }
  extras::HotKey* keys[] = {&o.next, &o.prev, &o.start_stop};
  for (int i = 0; i < 3; ++i) {
    const WORD value = static_cast<WORD>(SendMessageW(Item(kKeyIds[i]), HKM_GETHOTKEY, 0, 0));
    // Untouched, a combination stays as the file has it (with Win, say).
    if (value == keys_shown_[i]) continue;
    const extras::HotKey k = FromControl(value);
    // The combination is turned into text and parsed back, so one that its text form cannot carry
    // is refused before it reaches the options.
    if (!extras::ParseHotKey(extras::HotKeyText(k))) {
      SetFocus(Item(kKeyIds[i]));
      Say("Это сочетание нельзя назначить: нужны Ctrl или Alt и буква, цифра, F1-F24, стрелка, "
          "Space, Home, End, PageUp, PageDown, Insert, Delete, Pause или клавиша цифровой "
          "клавиатуры.");
      return std::nullopt;
    }
    *keys[i] = k;
  }
  return o;
}

bool OptionsWindow::ApplyChosen() {
  const std::optional<extras::Options> chosen = Chosen();
  if (!chosen) return false;
  const std::string said = apply_(*chosen);
  // The new baseline is taken even when the callback returned a message, because ApplyOptions puts
  // the options into effect in that case too.
  shown_ = *chosen;
  for (int i = 0; i < 3; ++i)
    keys_shown_[i] = static_cast<WORD>(SendMessageW(Item(kKeyIds[i]), HKM_GETHOTKEY, 0, 0));
  // An empty text wipes the message left by an earlier attempt.
  Say(said);
  return said.empty();
}

void OptionsWindow::AddFolder() {
  const std::optional<std::wstring> picked = PickFolder(window_, "Папка, за которой следить");
  if (!picked || picked->empty()) return;
  // The folder is stored in the encoding the rest of the list uses, since one flag covers all its
  // entries.
  const std::string form =
      extras::FolderForm(shown_.watch_utf8 ? FromWide(*picked, CP_UTF8) : files::AnsiPath(*picked));
  if (form.empty()) {
    Say("Имя этой папки не записать в файл настроек в его кодировке.");
    return;
  }
  const std::wstring shown = FolderShown(form, shown_.watch_utf8);
  // Names are compared as shown and without regard to case, so "C:\Photos" and "c:\photos" count
  // as one folder.
  for (const std::string& known : watch_)
    if (CompareStringOrdinal(FolderShown(known, shown_.watch_utf8).c_str(), -1, shown.c_str(), -1,
                             TRUE) == CSTR_EQUAL)
      return;  // listed already
  watch_.push_back(form);
  SendMessageW(Item(kWatchList), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

void OptionsWindow::RemoveFolder() {
  HWND list = Item(kWatchList);
  const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // With nothing selected the index is -1, and nothing is removed.
  if (at < 0 || at >= static_cast<LRESULT>(watch_.size())) return;
  watch_.erase(watch_.begin() + at);
  SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  // The selection stays on the same row, or moves to the new last one: removing row 2 of three
  // leaves two rows, and min(2, 1) selects row 1. Repeated clicks can so clear the list.
  if (count > 0) SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(std::min(at, count - 1)), 0);
}

void OptionsWindow::Say(const std::string& text) {
  SetWindowTextW(Item(kMessage), Wide(text).c_str());
}
