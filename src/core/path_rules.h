// Where a list entry's file is, by the rules the Windows file system applies to
// a path; portable, on 8-bit text whose separators are ASCII (code page 1251 or
// UTF-8 alike).
#pragma once
#include <string>
#include <string_view>

namespace paths {

// The file a list entry names: an entry without a drive ("pics\a.jpg",
// "..\b.png") lies below `base`, one that starts with a single "\" on `base`'s
// volume; "." and ".." steps are taken, and the last name loses the trailing
// dots and blanks the file system ignores ("a.bmp." is "a.bmp"). An entry in the
// \\?\ form is taken as it is, as the system takes it.
std::string Resolve(std::string_view entry, std::string_view base);

// The root of the volume a full path lies on, "X:\" or "\\server\share\"
// (of the \\?\ forms too); "" for any other path.
std::string VolumeRoot(std::string_view path);

// A path in the \\?\X:\ or \\?\UNC\ form as the user writes it ("X:\",
// "\\server\"); any other path as it is. Both forms name one file.
std::string PlainForm(std::string_view path);

// Whether the path's last name is one that Windows takes for a device, not a
// file, whatever extension follows it (CON, PRN, AUX, NUL, COM1-COM9,
// LPT1-LPT9, CONIN$, CONOUT$, in any letter case: "nul.bmp", "Com1 .jpg"), or
// the path is in the device namespace (\\.\).
bool NamesDevice(std::string_view path);

}  // namespace paths
