// Loading and saving the options and the list of the main window.
#include <cstdint>
#include <optional>

#include "list/list_routines.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "system/settings.h"
#include "ui/form1.h"

namespace {
constexpr char kOptions[] = "OPTIONS";

int16_t Low16(int v) {
  return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// Why a save failed, in the user's words, and what may help before a retry.
struct SaveFailure {
  std::string reason, remedy;
};

SaveFailure Explained(const std::wstring& path, const FileError* e, const std::string& other) {
  const unsigned long code = e ? e->code : 0;
  const std::string system = e ? e->reason : other;
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return {"Диск заполнен: на нём не осталось места для файла.", "освободив место на диске"};
    case ERROR_WRITE_PROTECT:
      return {"Диск защищён от записи.", "сняв защиту от записи"};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return {"Файл занят другой программой.", "закрыв её"};
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_NETNAME_DELETED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NET_NAME:
      return {"Папка или диск недоступны (" + system + ").",
              "подключив накопитель или сетевую папку"};
    case ERROR_ACCESS_DENIED: {
      const DWORD attrs = GetFileAttributesW(files::SystemForm(path).c_str());
      if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY))
        return {"Файл доступен только для чтения (" + system + ").",
                "сняв с файла атрибут \"только чтение\""};
      return {"Нет доступа к файлу или его папке (" + system + ").",
              "дав права на запись в папку программы"};
    }
    default:
      return {system.empty() ? "Неизвестная ошибка." : system, ""};
  }
}

// `e` where the failure was a file's, else `other` says what it was.
std::string SaveFailedText(const std::wstring& path, const FileError* e, const std::string& other) {
  const SaveFailure f = Explained(path, e, other);
  return "Не удалось сохранить настройки и список в файл\r\n" + FromWide(path) + "\r\n\r\n" +
         f.reason + "\r\n\r\n\"Повтор\" - попробовать ещё раз" +
         (f.remedy.empty() ? "" : " (например, " + f.remedy + ")") +
         "; \"Отмена\" - выйти без сохранения.";
}

std::string AppearedText(const std::wstring& path) {
  return "Файл настроек\r\n" + FromWide(path) +
         "\r\nпоявился уже после запуска программы, и его содержимое ей не известно, поэтому "
         "список и настройки этого сеанса в него не записаны.";
}
}  // namespace

// A file never read may hold a list worth more than the choices of this run.
const char kSettingsForThisRun[] =
    "Файл настроек не прочитан при запуске: эти настройки действуют до выхода из программы и в "
    "файл не записываются.";

void TForm1::WriteSettings(TIniFile& ini) {
  IniFileScope scope(ini);
  ini.WriteInteger(kOptions, "Interval", Low16(UpDown1.Position()));
  ini.WriteInteger(kOptions, "Position", ComboBox1.ItemIndex());
  ini.WriteBool(kOptions, "Adding", CheckBox3.Checked());
  ini.WriteBool(kOptions, "RunWithWin", CheckBox1.Checked());
  ini.WriteBool(kOptions, "Sort", CheckBox2.Checked());
  // An auto-change that waits to resume is still the user's choice.
  ini.WriteBool(kOptions, "Work", Working || resume_after_walk_);
  ini.WriteInteger(kOptions, "LastWallp", LastIndex);
  SaveListToIni(kFileListSection, ListBox1, unicode_);
}

void TForm1::SaveSettings() {
  SaveSettingsFile(false);
}

void TForm1::SaveSettingsOrAsk() {
  SaveSettingsFile(true);
}

// Unasked, a failed save is silent; the file on disk is still the previous
// whole one. Asked, it says why and offers a retry.
void TForm1::SaveSettingsFile(bool ask) {
  // A file this run could not read keeps what it holds: this run's changes
  // are worth less than the list it may hold.
  if (settings_unread_) return;
  const std::wstring path = SettingsPath();
  // Nor is a file written over that came after the start (moved back, put
  // back by a sync client): its list never reached this run.
  if (!settings_known_ && files::FileExists(path)) {
    if (ask) Application::Get().Box(AppearedText(path), kAppTitle, MB_OK | MB_ICONWARNING);
    return;
  }
  // The index is the one from before the pruning.
  LastIndex = ListBox1.ItemIndex();
  CleanList();
  for (;;) {
    std::optional<FileError> failure;
    std::string other;
    try {
      // Every try takes the file as it is now, so a retry once the medium is
      // back keeps what the file holds, and an edit made between two tries.
      TIniFile ini(path);
      WriteSettings(ini);
      ini.UpdateFile();
      settings_known_ = true;
      return;
    } catch (const FileError& e) {
      failure = e;
    } catch (const std::exception& e) {
      other = e.what();
    } catch (...) {
    }
    if (!ask || Application::Get().Box(SaveFailedText(path, failure ? &*failure : nullptr, other),
                                       kAppTitle, MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY)
      return;
  }
}

std::string TForm1::WriteOptions(const std::vector<extras::Change>& changes, bool utf8) {
  if (settings_unread_) return kSettingsForThisRun;
  const std::wstring path = SettingsPath();
  const bool existed = files::FileExists(path);
  std::optional<FileError> failure;
  std::string other;
  try {
    WriteExtras(path, changes, utf8);
    // A file made here holds nothing but what this run wrote.
    if (!existed) settings_known_ = true;
    return "";
  } catch (const FileError& e) {
    failure = e;
  } catch (const std::exception& e) {
    other = e.what();
  }
  // Why, as a failed close says it.
  return "Не удалось записать файл настроек: " +
         Explained(path, failure ? &*failure : nullptr, other).reason +
         " Эти настройки действуют до выхода из программы.";
}

namespace {
// A settings file held open by a sync client, a scanner or an editor is
// usually let go within moments.
constexpr DWORD kHeldFileWaitMs = 5000;
constexpr DWORD kHeldFileRetryMs = 200;
}  // namespace

std::optional<extras::Options> TForm1::LoadSettings() {
  const std::wstring path = SettingsPath();
  if (!files::FileExists(path)) return std::nullopt;
  settings_known_ = true;
  TIniFile ini(path);
  for (const DWORD start = GetTickCount();;) {
    try {
      ini.Read();
      break;
    } catch (const FileError& e) {
      if (!files::FileExists(path)) {  // gone meanwhile: as if never there
        settings_known_ = false;
        return std::nullopt;
      }
      // A held file is let go in moments; one that holds no text stays so.
      if (e.code == ERROR_INVALID_DATA || GetTickCount() - start >= kHeldFileWaitMs) {
        settings_unread_ = true;
        ShowNotice("Файл настроек не прочитан (" + e.reason +
                   "): список и настройки этого сеанса не будут в него записаны");
        return std::nullopt;
      }
    }
    Sleep(kHeldFileRetryMs);
  }
  try {
    IniFileScope scope(ini);
    UpDown1.SetPosition(Low16(ini.ReadInteger(kOptions, "Interval", UpDown1.Position())));
    ComboBox1.SetItemIndex(ini.ReadInteger(kOptions, "Position", ComboBox1.ItemIndex()));
    CheckBox3.SetChecked(ini.ReadBool(kOptions, "Adding", CheckBox3.Checked()));
    CheckBox1.SetChecked(ini.ReadBool(kOptions, "RunWithWin", CheckBox1.Checked()));
    CheckBox2.SetChecked(ini.ReadBool(kOptions, "Sort", CheckBox2.Checked()));
    Working = ini.ReadBool(kOptions, "Work", Working);
    LastIndex = ini.ReadInteger(kOptions, "LastWallp", LastIndex);
    LoadListFromIni(kFileListSection, ListBox1, &unicode_);
  } catch (...) {
    // What was read so far stays; the rest keeps its previous values.
  }
  // A photo library's list makes the file megabytes long: read once.
  try {
    return extras::Read(ini.Contents());
  } catch (...) {
    return std::nullopt;
  }
}

std::wstring TForm1::SettingsPath() const {
  return SettingsPathFor(config_.exe_path);
}
