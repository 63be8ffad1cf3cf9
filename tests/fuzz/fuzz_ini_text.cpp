// The settings file's text engine on any bytes: parsing keeps every line byte for
// byte, its line end included, and a written value reads back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ini_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  IniText ini = IniText::Parse(bytes);
  const std::string once = ini.Serialize();
  // (A byte-order mark is dropped once on reading, so a second one that opened the
  // file only goes on the next read.)
  if (!once.starts_with("\xEF\xBB\xBF") && IniText::Parse(once).Serialize() != once) std::abort();
  // Any 8-bit or UTF-8 file comes back as it was, whatever its line ends. (One
  // that opens with a UTF-16 mark is text of another kind.)
  if (!bytes.starts_with("\xFF\xFE") && !bytes.starts_with("\xFE\xFF") && once != bytes)
    std::abort();

  // Zero bytes in what is no UTF-16 make no text, which the program never
  // writes over.
  if (ini.Binary()) return 0;

  // A value in a section that may or may not exist, under a key that may be there.
  ini.ReadString("OPTIONS", "Interval", "");
  ini.WriteString("OPTIONS", "Interval", "42");
  ini.WriteString("Fuzz", "key", "value");
  // A hand-made duplicate of the section may remain after an erase, as with the
  // profile functions; what is written next is what reads back.
  ini.EraseSection("FileList");
  ini.WriteString("FileList", "0", "entry");
  IniText again = IniText::Parse(ini.Serialize());
  if (again.ReadString("OPTIONS", "Interval", "") != "42") std::abort();
  if (again.ReadString("Fuzz", "key", "") != "value") std::abort();
  if (again.ReadString("FileList", "0", "") != "entry") std::abort();
  return 0;
}
