// The commands a script, a shortcut or Explorer gives the program on its
// command line, for the copy that runs: what they are, and their form on the
// way from one copy to the other.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace command {

enum class Verb {
  kNone,  // no command: the program starts as it always has (/AUTORUN too)
  kNext,
  kPrev,
  kStart,
  kStop,
  kRefresh,
  kAdd,
  kSet,
  kShow,
  kOptions,  // the options window
  kExit,
  kUsage,  // /?
  kWrong,  // an unknown switch, a path missing or one too many
};

struct Command {
  Verb verb = Verb::kNone;
  std::vector<std::wstring> paths;  // for kAdd (one or more) and kSet (one)
  bool operator==(const Command&) const = default;
};

// The program's arguments after its own name. A first argument that is no
// switch (nor `/` or `-` before its name), and /AUTORUN in any case, are no
// command. Switches take either mark and any letter case.
Command Parse(const std::vector<std::wstring>& args);

// What the outcome of a command tells its caller, as its exit code.
enum Outcome : int { kDone = 0, kNothingDone = 1, kWrongCommand = 2 };

// A command as one string, for the copy that runs it, and back; a string
// that is no command gives kWrong.
std::wstring Pack(const Command& c);
Command Unpack(std::wstring_view packed);

// The usage, in the program's own language and code page.
extern const char kUsage[];

}  // namespace command
