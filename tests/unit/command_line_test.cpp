#include "core/command_line.h"

#include <gtest/gtest.h>

namespace {
using command::Command;
using command::Verb;
}  // namespace

TEST(CommandLine, SwitchesAndTheirPaths) {
  const std::wstring longest(1000, L'a');
  struct Case {
    std::vector<std::wstring> args;
    Command want;
  } cases[] = {
      // No command: the program starts as it always has.
      {{}, {}},
      {{L"/AUTORUN"}, {}},
      {{L"/autorun"}, {}},
      {{L"picture.jpg"}, {}},
      {{L"/"}, {}},
      // Either mark, any letter case.
      {{L"/next"}, {Verb::kNext, {}}},
      {{L"-NEXT"}, {Verb::kNext, {}}},
      {{L"/Prev"}, {Verb::kPrev, {}}},
      {{L"-start"}, {Verb::kStart, {}}},
      {{L"/stop"}, {Verb::kStop, {}}},
      {{L"/refresh"}, {Verb::kRefresh, {}}},
      {{L"/show"}, {Verb::kShow, {}}},
      {{L"-Options"}, {Verb::kOptions, {}}},
      {{L"/options", L"x"}, {Verb::kWrong, {}}},
      {{L"/exit"}, {Verb::kExit, {}}},
      {{L"/?"}, {Verb::kUsage, {}}},
      {{L"-?"}, {Verb::kUsage, {}}},
      // Paths as given, any number for /add, one for /set.
      {{L"/add", L"a.jpg", L"-b.jpg", L"C:\\Фото"},
       {Verb::kAdd, {L"a.jpg", L"-b.jpg", L"C:\\Фото"}}},
      {{L"/set", longest}, {Verb::kSet, {longest}}},
      // Wrong: unknown, a path missing, one too many, one empty.
      {{L"/nxt"}, {Verb::kWrong, {}}},
      {{L"-autorun"}, {Verb::kWrong, {}}},
      {{L"/add"}, {Verb::kWrong, {}}},
      {{L"/set"}, {Verb::kWrong, {}}},
      {{L"/set", L"a.jpg", L"b.jpg"}, {Verb::kWrong, {}}},
      {{L"/next", L"a.jpg"}, {Verb::kWrong, {}}},
      {{L"/add", L""}, {Verb::kWrong, {}}},
      {{L"/?", L"x"}, {Verb::kWrong, {}}},
  };
  for (const Case& c : cases) {
    std::wstring line;
    for (const std::wstring& a : c.args) line += a + L" ";
    SCOPED_TRACE(std::string(line.begin(), line.end()));
    EXPECT_EQ(command::Parse(c.args), c.want);
  }
}

TEST(CommandLine, APackedCommandComesBackWhole) {
  const Command commands[] = {
      {Verb::kNext, {}},
      {Verb::kExit, {}},
      {Verb::kAdd, {L"C:\\a.jpg", L"\\\\server\\share\\天空.png", std::wstring(5000, L'x')}},
      {Verb::kSet, {L"D:\\Фото\\море.jpg"}},
  };
  for (const Command& c : commands) EXPECT_EQ(command::Unpack(command::Pack(c)), c);
  // What no copy of the program sends is no command.
  for (const wchar_t* junk : {L"", L"\n", L"launch", L"add", L"set\na\nb", L"?"})
    EXPECT_EQ(command::Unpack(junk).verb, Verb::kWrong) << junk;
}
