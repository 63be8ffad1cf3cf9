#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/painted.h"

// A child window that holds other controls and passes their commands,
// notifications and colour requests on to its parent, so that the top window's
// routing by control handle sees them all.
class Panel : public PaintedWindow {
 public:
  enum class Bevel { kNone, kRaised, kSunken, kGroup };
  std::function<void()> onMouseDown;
  std::function<void()> onDblClick;

  void Create(HWND parent, Bevel bevel, std::string_view caption, int x, int y, int w, int h);
  void Move(int x, int y, int w, int h);
  // The rectangle inside the bevel, in client coordinates.
  RECT Inner() const;
  std::string Caption() const { return FromWide(caption_); }

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;
  Bevel bevel_ = Bevel::kNone;
  std::wstring caption_;
  HFONT font_ = nullptr;
};
