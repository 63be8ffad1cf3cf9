// Makes one picture file (or HTML page) the desktop wallpaper.
#pragma once
#include <string>

// Writes the placement to the registry (style 1 tiled, 2 stretched, any other
// value centred), then hands the path to the Active
// Desktop component. When the component is missing or refuses, a picture the
// system can show itself goes through SystemParametersInfo instead. True only
// when one of the two accepted the wallpaper.
bool ApplyWallpaper(const std::string& path, int style);
