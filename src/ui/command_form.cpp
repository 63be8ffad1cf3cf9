// Commands from the command line: this copy's own, once its window is up, and
// those other copies hand over. Each does what its button does, without the
// boxes a script could not answer.
#include <algorithm>

#include "list/adding.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "system/hand_over.h"
#include "ui/form1.h"

using command::Outcome;
using command::Verb;

LRESULT TForm1::WMCopyData(const COPYDATASTRUCT* data) {
  if (!data || data->dwData != hand_over::kCommandData) return FALSE;
  if (!ready_) return hand_over::kNotReady;
  return RunCommand(hand_over::Received(data));
}

namespace {
// A command another copy sent has its outcome at once: a script goes on while
// the toast stands its two seconds, which the window then waits out.
void AnswerNow(int outcome) {
  if (InSendMessage()) ReplyMessage(outcome);
}
}  // namespace

int TForm1::RunCommand(const command::Command& c) {
  const bool can_step = ListBox1.Count() > 1;
  switch (c.verb) {
    case Verb::kNext:
      if (!can_step) return Outcome::kNothingDone;
      SpeedButton2Click();
      return Outcome::kDone;
    case Verb::kPrev:
      if (!can_step) return Outcome::kNothingDone;
      SpeedButton1Click();
      return Outcome::kDone;
    case Verb::kStart:
      if (Working || !can_step || UpDown1.Position() == 0) return Outcome::kNothingDone;
      AnswerNow(Outcome::kDone);
      SpeedButton3Click();
      return Outcome::kDone;
    case Verb::kStop:
      if (!Working) return Outcome::kNothingDone;
      AnswerNow(Outcome::kDone);
      SpeedButton3Click();
      return Outcome::kDone;
    case Verb::kRefresh:
      if (ListBox1.Count() == 0) return Outcome::kNothingDone;
      ApplyCurrent();
      return Outcome::kDone;
    case Verb::kShow: {
      ShowMainWindow();
      RECT outer;
      GetWindowRect(Handle(), &outer);
      if (outer.bottom - outer.top < kExpandedHeight) SpeedButton4Click();
      SetForegroundWindow(Handle());
      return Outcome::kDone;
    }
    case Verb::kOptions:
      PMOptionsClick();
      return Outcome::kDone;
    case Verb::kAdd: {
      // Done where a picture is new to the list, alone or inside a folder a
      // drop would look through; taken together with the other copies' that
      // come meanwhile (Explorer starts one process per selected file), in
      // one update.
      std::vector<std::string> pictures;
      auto take = [&](const std::wstring& file) {
        if (std::string name = PictureName(file);
            !name.empty() && listops::AcceptedForDrop(name, extras_.formats))
          pictures.push_back(std::move(name));
      };
      for (const std::wstring& p : c.paths) {
        if (files::FolderExists(p)) {
          if (extras_.folders)
            for (const std::wstring& file : files::FilesBelow(p)) take(file);
        } else if (files::FileExists(p)) {
          take(p);
        }
      }
      // Only the keys of the entries that one of them shares: a long list's
      // whole set of keys would keep the window's thread far longer.
      const auto held = listops::AddingSession::KeysShared(ListBox1.Items(), pictures);
      const bool any = std::any_of(pictures.begin(), pictures.end(), [&](const std::string& name) {
        return held.count(listops::EntryKey(name)) == 0;
      });
      if (!any) return Outcome::kNothingDone;
      if (command_adds_.empty()) PostMessageW(Handle(), kTakeAdds, 0, 0);
      command_adds_.insert(command_adds_.end(), c.paths.begin(), c.paths.end());
      return Outcome::kDone;
    }
    case Verb::kSet:
      return SetPicture(c.paths.front());
    case Verb::kExit:
      // Once the caller has its answer: the end waits on nobody.
      PostMessageW(Handle(), kExitCommand, 0, 0);
      return Outcome::kDone;
    default:
      return Outcome::kWrongCommand;
  }
}

int TForm1::IndexOf(const std::string& entry) const {
  // The list holds a name once, whatever its letter case, as adding keeps it.
  const std::string key = listops::EntryKey(entry);
  for (int i = 0; i < ListBox1.Count(); ++i)
    if (listops::EntryKey(ListBox1.Get(i)) == key) return i;
  return -1;
}

int TForm1::SetPicture(const std::wstring& path) {
  const std::string name = files::FileExists(path) ? PictureName(path) : "";
  if (name.empty() || !listops::AcceptedForDrop(name, extras_.formats))
    return Outcome::kNothingDone;
  // A file that cannot be shown (no picture inside, cut short) is not taken:
  // the caller hears that the desktop stays as it was. A page is the
  // desktop's own to show.
  if (picture::FormatOf(name, extras_.formats) != picture::Format::kUnknown) {
    Picture probe;
    probe.formats = extras_.formats;
    try {
      probe.LoadFromFile(FileOf(name), [](picture::Size) { return picture::Size{64, 64}; });
    } catch (...) {
      return Outcome::kNothingDone;
    }
  }
  if (IndexOf(name) < 0) AddDropped({name});
  const int index = IndexOf(name);
  if (index < 0) return Outcome::kNothingDone;
  ListBox1.SetItemIndex(index);
  UpdatePreview();
  ApplyCurrent();
  return Outcome::kDone;
}

void TForm1::TakeCommandAdds() {
  std::vector<std::wstring> paths = std::move(command_adds_);
  command_adds_.clear();
  if (!paths.empty()) TakeOrQueue(std::move(paths), extras_.folders);
}

void TForm1::ExitByCommand() {
  // As at the end of a session: saved, and no box asks anything.
  WMQueryEndSession(0, 0);
  WMEndSession(true);
}
