/*
 * Works out the rectangle a picture is drawn in and builds the status and title strings, keeping
 * no state between calls.
 */
#include "core/preview_rules.h"

#include "core/text.h"

namespace preview {

Placement Fit(picture::Size picture, picture::Size area) {
  const int w0 = picture.width, h0 = picture.height, cw = area.width, ch = area.height;
  int w = w0, h = h0;
  // The tests for zero keep the division below defined; an empty picture keeps its own size.
  if ((w0 > cw || h0 > ch) && w0 > 0 && h0 > 0) {
    const double r = static_cast<double>(w0) / h0;
    if (w0 > h0) {
      w = cw;
      h = static_cast<int>(cw / r);
      // Filling the longer side can still overflow the other: 400x300 in 200x100 gives 200x150
      // first, then 133x100, placed at left 33.
      if (h > ch) h = ch, w = static_cast<int>(ch * r);
    } else {
      h = ch;
      w = static_cast<int>(ch * r);
      if (w > cw) w = cw, h = static_cast<int>(cw / r);
    }
  }
  return {(cw - w) / 2, (ch - h) / 2, w, h};
}

std::string StatusText(int index, int count, std::string_view path, picture::Size size) {
  return text::IntToStr(index + 1) + "/" + text::IntToStr(count) + " - " +
         std::string(text::ExtractFileName(path)) + " [" + text::IntToStr(size.width) + "x" +
         text::IntToStr(size.height) + "]";
}

std::string TitleText(int outer_height, std::string_view status) {
  if (outer_height > layout::kCompactHeight) return kTitle;
  return std::string(kTitle) + " - " + std::string(status);
}

}  // namespace preview
