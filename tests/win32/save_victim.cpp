// Saves a settings file of 10,000 entries, or a list file, the way the program
// does, alternating two versions, until it has saved `count` times (0: until it is
// killed). After the first save it sets the named event, if one is given.
//   save_victim settings|list <path> <count> [event]
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/inifile.h"
#include "core/list_text.h"
#include "core/text.h"
#include "platform/win.h"

namespace {

std::vector<std::string> Entries(char version) {
  std::vector<std::string> out;
  for (int i = 0; i < 10000; ++i)
    out.push_back(std::string("C:\\Картинки\\") + version + "\\" + std::to_string(i) + ".jpg");
  return out;
}

void SaveSettings(const std::string& path, char version) {
  TIniFile ini(path);
  ini.WriteInteger("OPTIONS", "Interval", version == 'A' ? 60 : 90);
  ini.WriteInteger("OPTIONS", "Position", version == 'A' ? 0 : 2);
  ini.WriteBool("OPTIONS", "Adding", version == 'B');
  ini.WriteBool("OPTIONS", "RunWithWin", false);
  ini.WriteBool("OPTIONS", "Sort", false);
  ini.WriteBool("OPTIONS", "Work", version == 'B');
  ini.WriteInteger("OPTIONS", "LastWallp", version == 'A' ? 5 : 9000);
  ini.EraseSection("FileList");
  const auto entries = Entries(version);
  for (size_t i = 0; i < entries.size(); ++i)
    ini.WriteString("FileList", text::IntToStr(static_cast<int64_t>(i)), entries[i]);
  ini.UpdateFile();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string kind = argv[1], path = argv[2];
  const int count = std::atoi(argv[3]);
  HANDLE ready = argc > 4 ? OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[4]) : nullptr;
  for (int n = 0; count == 0 || n < count; ++n) {
    const char version = n % 2 ? 'B' : 'A';
    if (kind == "settings")
      SaveSettings(path, version);
    else
      files::ReplaceWith(path, list_text::Format(Entries(version)));
    if (n == 0 && ready) SetEvent(ready);
  }
  return 0;
}
