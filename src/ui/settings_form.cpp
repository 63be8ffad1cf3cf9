// Loading and saving the options and the list of the main window.
#include <cstdint>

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

std::string SaveFailedText(const std::string& path, const std::string& reason) {
  return "Не удалось сохранить настройки и список в файл\r\n" + path + "\r\n\r\n" + reason +
         "\r\n\r\n\"Повтор\" - попробовать ещё раз (например, сняв с файла атрибут \"только "
         "чтение\"); \"Отмена\" - выйти без сохранения.";
}
}  // namespace

void TForm1::WriteSettings(TIniFile& ini) {
  IniFileScope scope(ini);
  ini.WriteInteger(kOptions, "Interval", Low16(UpDown1.Position()));
  ini.WriteInteger(kOptions, "Position", ComboBox1.ItemIndex());
  ini.WriteBool(kOptions, "Adding", CheckBox3.Checked());
  ini.WriteBool(kOptions, "RunWithWin", CheckBox1.Checked());
  ini.WriteBool(kOptions, "Sort", CheckBox2.Checked());
  ini.WriteBool(kOptions, "Work", Working);
  LastIndex = ListBox1.ItemIndex();
  ini.WriteInteger(kOptions, "LastWallp", LastIndex);
  CleanList();
  SaveListToIni(kFileListSection, ListBox1, unicode_);
}

void TForm1::SaveSettings() {
  SaveSettingsFile(false);
}

void TForm1::SaveSettingsOrAsk() {
  SaveSettingsFile(true);
}

// Unasked, a failed save is silent; the file on disk is still the previous
// whole one. Asked, a retry writes the same prepared contents again.
void TForm1::SaveSettingsFile(bool ask) {
  // A file this run could not read keeps what it holds: this run's changes
  // are worth less than the list it may hold.
  if (settings_unread_) return;
  const std::wstring path = SettingsPath();
  TIniFile ini(path);
  bool written = false;  // into the object; a retry then only writes the file
  for (;;) {
    std::string reason;
    try {
      if (!written) WriteSettings(ini);
      written = true;
      ini.UpdateFile();
      return;
    } catch (const FileError& e) {
      reason = e.reason;
    } catch (const std::exception& e) {
      reason = e.what();
    } catch (...) {
    }
    if (!ask || Application::Get().Box(SaveFailedText(FromWide(path), reason), kAppTitle,
                                       MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY)
      return;
  }
}

namespace {
// A settings file held open by a sync client, a scanner or an editor is
// usually let go within moments.
constexpr DWORD kHeldFileWaitMs = 5000;
constexpr DWORD kHeldFileRetryMs = 200;
}  // namespace

void TForm1::LoadSettings() {
  const std::wstring path = SettingsPath();
  if (!files::FileExists(path)) return;
  TIniFile ini(path);
  for (const DWORD start = GetTickCount();;) {
    try {
      ini.Read();
      break;
    } catch (const FileError& e) {
      if (!files::FileExists(path)) return;  // gone meanwhile: as if never there
      if (GetTickCount() - start >= kHeldFileWaitMs) {
        settings_unread_ = true;
        ShowNotice("Файл настроек не прочитан (" + e.reason +
                   "): список и настройки этого сеанса не будут в него записаны");
        return;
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
}

std::wstring TForm1::SettingsPath() const {
  return SettingsPathFor(config_.exe_path);
}
