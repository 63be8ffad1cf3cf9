// How the preview draws a picture and what the status line says; portable.
#pragma once
#include <string>
#include <string_view>

#include "core/layout.h"
#include "core/picture/pixels.h"

namespace preview {

struct Placement {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Placement&) const = default;
};

// Shrinks a picture larger than the area keeping its aspect, never enlarges one,
// and centres the result (offsets truncated).
Placement Fit(picture::Size picture, picture::Size area);

// "%d/%d - %s [%dx%d]": position from 1, count, file name, picture size.
std::string StatusText(int index, int count, std::string_view path, picture::Size size);

// The title label's caption for the window's outer height: the compact view
// (89 pixels or less) carries the status text.
std::string TitleText(int outer_height, std::string_view status);

inline constexpr char kInitialHint[] = "Список доступных обоев (0)";
inline constexpr char kTitle[] = "Veldmuro v1.2 By Quenorth";

}  // namespace preview
