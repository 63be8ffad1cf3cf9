// The options window: the additions' options, changed by the user, taken
// into the running program and written into the settings file at once.
#include "platform/errors.h"
#include "platform/files.h"
#include "system/settings.h"
#include "ui/form1.h"

namespace {
constexpr char kForThisRun[] =
    "Файл настроек не прочитан при запуске: эти настройки действуют до выхода из программы и в "
    "файл не записываются.";
// Two things the window says, one under the other.
std::string Joined(const std::string& first, const std::string& second) {
  return first.empty() ? second : second.empty() ? first : first + "\r\n" + second;
}
}  // namespace

void TForm1::PMOptionsClick() {
  if (!options_)
    options_ = std::make_unique<OptionsWindow>(
        [this](const extras::Options& chosen) { return ApplyOptions(chosen); });
  // A combination held since the start is named too, not only a new one.
  options_->Show(Handle(), extras_, Joined(settings_unread_ ? kForThisRun : "", HeldKeysText()));
}

std::string TForm1::ApplyOptions(const extras::Options& chosen) {
  const std::vector<extras::Change> changes = extras::Changes(extras_, chosen);
  if (changes.empty()) return "";
  const std::string written = WriteOptions(changes, chosen.watch_utf8);
  const extras::Options before = extras_;
  TakeExtras(chosen);
  RetakeExtras(before);
  // Keys registered anew, and refused, are named; OK then keeps the window up.
  return Joined(written, extras::KeysDiffer(before, extras_) ? HeldKeysText() : "");
}

std::string TForm1::WriteOptions(const std::vector<extras::Change>& changes, bool utf8) {
  // A file never read may hold a list worth more than these choices.
  if (settings_unread_) return kForThisRun;
  const std::wstring path = SettingsPath();
  const bool existed = files::FileExists(path);
  std::string reason;
  try {
    WriteExtras(path, changes, utf8);
    // A file made here holds nothing but what this run wrote.
    if (!existed) settings_known_ = true;
    return "";
  } catch (const FileError& e) {
    reason = e.reason;
  } catch (const std::exception& e) {
    reason = e.what();
  }
  return "Не удалось записать файл настроек (" + reason +
         "): эти настройки действуют до выхода из программы.";
}
