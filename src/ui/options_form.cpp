// The options window: the additions' options, changed by the user, taken
// into the running program and written into the settings file at once.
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
  options_->Show(Handle(), extras_,
                 Joined(settings_unread_ ? kSettingsForThisRun : "", HeldKeysText()));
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
