#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/image_list.h"
#include "platform/painted.h"

// A flat button: its frame shows only under the pointer; a glyph from an image
// list or a caption in its own font and colour.
class SpeedButton : public PaintedWindow {
 public:
  std::function<void()> onClick;
  void Create(HWND parent, int x, int y, int w, int h);
  void SetGlyph(const ImageList* list, int index);
  int GlyphIndex() const { return glyph_; }
  void SetCaption(std::string_view text, HFONT font, COLORREF colour);

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;
  void DefaultAction() override {
    if (onClick) onClick();
  }

 private:
  const ImageList* images_ = nullptr;
  int glyph_ = -1;
  std::wstring caption_;
  HFONT font_ = nullptr;
  COLORREF colour_ = 0;
  bool hot_ = false, down_ = false;
  bool space_ = false;  // Space went down on this button
};
