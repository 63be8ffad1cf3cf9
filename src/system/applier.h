// Makes one picture file (or HTML page) the desktop wallpaper.
#pragma once
#include <string>

// Writes the placement to the registry (style 1 tiled, 2 stretched, any other
// value centred), then hands the path to the Active Desktop component. When the
// component is missing or refuses, the picture goes through SystemParametersInfo
// instead: a bitmap as it is, a JPEG or GIF converted to a 24-bit bitmap at
// `bitmap_path` (its folder created when missing, but only inside an existing
// folder named by a full path: nothing is written anywhere else); a page has no
// such way.
// True only when one of the two accepted the wallpaper.
bool ApplyWallpaper(const std::string& path, int style, const std::string& bitmap_path);
