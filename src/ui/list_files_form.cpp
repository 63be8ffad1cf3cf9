// The list in and out of plain-text list files, and the restore of the list
// the settings file keeps.
#include "core/path_rules.h"
#include "list/list_routines.h"
#include "platform/application.h"
#include "platform/files.h"
#include "core/list_text.h"
#include "core/utf16.h"
#include "system/settings.h"
#include "ui/form1.h"

void TForm1::Button2Click() {
  if (!OpenDialog1.Execute(Handle())) return;
  RemovePlaceholder();
  std::vector<std::string> before = ListBox1.ToVector();
  // Read first: a file that cannot be opened leaves the list as it is, and the
  // failure goes on to the general error box.
  // Notepad saves UTF-8 (with a mark or without) or UTF-16: each line then
  // names its file as a drop names it, the short name standing in for a name
  // the code page cannot hold.
  const utf16::Text text = utf16::TextOf(files::ReadAll(OpenDialog1.ChosenPath()));
  std::vector<std::string> entries = list_text::Parse(text.text);
  if (text.form != utf16::Form::kAnsi) {
    std::vector<std::string> named;
    for (const std::string& line : entries) {
      const std::wstring wide = WideFromUtf8(line);
      const std::string ansi = FromWide(wide, CP_ACP);
      if (WidePath(ansi) == wide)
        named.push_back(ansi);
      else if (std::string name = PictureName(wide); !name.empty())
        named.push_back(name);
    }
    entries = std::move(named);
  }
  std::erase_if(entries, [](const std::string& e) { return paths::NamesDevice(e); });
  if (!CheckBox3.Checked())
    entries.insert(entries.end(), before.begin(), before.end());
  else
    ForgetUnlisted();  // the list is replaced, and what it could not show with it
  ListBox1.Assign(entries);
}

void TForm1::Button3Click() {
  if (!SaveDialog1.Execute(Handle())) return;
  // 8-bit text, unless a picture's own name is one the code page cannot hold
  // (listed by its short name): then UTF-8 with a mark, every name its own.
  std::vector<std::string> entries = ListBox1.ToVector();
  bool beyond = false;
  std::vector<std::string> own(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::wstring long_name = files::LongNameBeyondCodePage(entries[i]);
    beyond = beyond || !long_name.empty();
    own[i] = FromWide(long_name.empty() ? WidePath(entries[i]) : long_name, CP_UTF8);
  }
  const std::string text = beyond ? utf16::BytesOf(utf16::Form::kUtf8Marked, list_text::Format(own))
                                  : list_text::Format(entries);
  // Written beside the chosen file and then put in its place, so a failed write
  // never leaves a half list where a whole one was.
  files::ReplaceWith(SaveDialog1.ChosenPath(), text);
}

void TForm1::Button10Click() {
  // While a dropped folder is walked, "Отмена" stops the walk.
  if (Walking()) {
    StopWalk();
    return;
  }
  RestoreSavedList();
  UpdatePreview();
}

void TForm1::RestoreSavedList() {
  try {
    if (ListBox1.Count() > 0) return;
    const std::wstring path = SettingsPath();
    if (settings_unread_ || !files::FileExists(path)) return;
    TIniFile ini(path);
    IniFileScope scope(ini);
    UnicodeEntries unicode;
    LoadListFromIni(kFileListSection, ListBox1, &unicode);
    unicode_ = std::move(unicode);
    CleanList(true);
    if (ListBox1.Count() > 0)
      ListBox1.SetItemIndex(0);
    else
      Application::Get().ShowMessage("Ранее автоматически сохранённого списка нет.");
  } catch (...) {
    // Whatever was restored before the failure stays.
  }
}
