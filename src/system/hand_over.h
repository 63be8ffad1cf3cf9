// A command on the command line of a second copy, handed to the copy that
// runs: the second copy finds the first one's main window and hands it the
// command as UTF-16 text, so any name survives the way.
#pragma once
#include <string>

#include "core/command_line.h"
#include "platform/win.h"

namespace hand_over {

// What marks the program's own command among the data others may send.
inline constexpr ULONG_PTR kCommandData = 0x444C4556;  // "VELD"
// What the running copy answers while it is still starting: ask again.
inline constexpr LRESULT kNotReady = 3;

// Whether the copy that runs exists (its instance marker), without making one.
bool CopyRuns(const std::string& mutex_name);

// Hands `c` to the main window of class `cls` and caption `caption` of another
// process, waiting up to `wait_ms` for it to be there and ready; its outcome,
// or kNothingDone where no copy took the command.
int Send(const command::Command& c, const wchar_t* cls, const wchar_t* caption, DWORD wait_ms);

// The command in a message of another copy; kWrong where it is none.
command::Command Received(const COPYDATASTRUCT* data);

}  // namespace hand_over
