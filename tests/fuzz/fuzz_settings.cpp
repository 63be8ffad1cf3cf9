// The settings as the program loads and saves them, on any settings file: read
// the options and the list, write them back, and read the result again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/ini_text.h"

namespace {

constexpr const char* kKeys[] = {"Interval", "Position", "Adding",   "RunWithWin",
                                 "Sort",     "Work",     "LastWallp"};

// Every numbered key, in the order of its number; empty values skipped.
std::vector<std::string> ReadList(const IniText& ini) {
  std::vector<std::string> list;
  for (const std::string& key : ini.NumberedKeys("FileList")) {
    std::string v = ini.ReadString("FileList", key, "");
    if (!v.empty()) list.push_back(std::move(v));
  }
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IniText ini = IniText::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (ini.Binary()) return 0;  // no text: never written over
  int options[7];
  for (int i = 0; i < 7; ++i)
    options[i] = text::ParseIniInteger(ini.ReadString("OPTIONS", kKeys[i], "")).value_or(i);
  const std::vector<std::string> list = ReadList(ini);

  for (int i = 0; i < 7; ++i) ini.WriteString("OPTIONS", kKeys[i], text::IntToStr(options[i]));
  ini.EraseSection("FileList");
  for (size_t i = 0; i < list.size(); ++i)
    ini.WriteString("FileList", text::IntToStr(static_cast<int64_t>(i)), list[i]);

  const IniText saved = IniText::Parse(ini.Serialize());
  for (int i = 0; i < 7; ++i)
    if (text::ParseIniInteger(saved.ReadString("OPTIONS", kKeys[i], "")) != options[i])
      std::abort();
  // Each entry reads back as a value written alone would: the profile rules may
  // drop one more pair of quotes (and an entry that leaves empty is skipped),
  // never lose another entry. Alone, in a file of the same encoding: in a
  // fresh 8-bit one, an entry's zero bytes (a marked UTF-8 file may hold
  // them) would read as UTF-16.
  std::vector<std::string> expected;
  for (const std::string& entry : list) {
    IniText alone = saved;
    alone.WriteString("\x01alone", "k", entry);
    std::string expect = IniText::Parse(alone.Serialize()).ReadString("\x01alone", "k", "");
    if (!expect.empty()) expected.push_back(std::move(expect));
  }
  if (ReadList(saved) != expected) std::abort();
  return 0;
}
