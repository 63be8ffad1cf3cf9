#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/painted.h"
#include "platform/picture.h"
#include "platform/scoped.h"

// Shows one picture shrunk to fit and centred, over a background caption.
class PictureView : public PaintedWindow {
 public:
  Picture picture;
  std::function<void()> onDblClick;
  void Create(HWND parent, std::string_view background_caption, int x, int y, int w, int h);
  void Move(int x, int y, int w, int h);
  picture::Size Area() const;
  // Loads `path` to be drawn at this view's size; throws like Picture::LoadFromFile.
  void Load(const std::string& path);
  void Clear();

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;
  void DefaultAction() override {
    if (onDblClick) onDblClick();
  }

 private:
  // Draws the picture once, scaled smoothly to the view's present size, so that a
  // repaint is a plain copy.
  void Fit();
  static constexpr UINT_PTR kRefitTimer = 1;
  void Decode(const std::string& path);
  std::wstring caption_;
  std::string path_;  // of the picture shown
  ScopedBitmap fitted_;
  bool blended_ = false;  // fitted_ has transparent parts, drawn blended
  RECT fitted_at_{};
};
