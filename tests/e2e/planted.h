// Libraries planted beside a program, as someone who can write its folder
// would: every library it imports that is not one of the system's known
// libraries (which Windows takes from the system folder whatever lies beside
// the program), and the ones programs commonly load later by name.
#pragma once
#include <string>
#include <vector>

namespace planted {

// The names of the libraries a program imports at load time, as its import
// table spells them.
std::vector<std::string> Imports(const std::string& program);

// Whether Windows loads the library from the system folder only (the
// KnownDLLs of Windows 7 and later).
bool Known(const std::string& library);

// Puts the planted library (VELD_PLANTED names it) into `folder` under each
// name that `program` might take from there, and tells Wine to look beside
// the program first, as Windows does for a library that is not known.
// Gives the marks a run would leave.
std::vector<std::string> Beside(const std::string& folder, const std::string& program);

// Those of `marks` that exist: planted libraries that ran.
std::vector<std::string> Ran(const std::vector<std::string>& marks);

// Wine's search order for the program's name goes back to its default.
void Forget(const std::string& program);

}  // namespace planted
