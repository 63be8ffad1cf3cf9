// The program's own controls, drawn by us: panels and frames, flat speed
// buttons with glyphs, the splitter, the picture view, the hint tooltips.
#pragma once
#include <functional>
#include <vector>
#include <string>
#include <string_view>

#include "platform/controls.h"
#include "platform/picture.h"
#include "platform/scoped.h"
#include "platform/window.h"

// A child window that draws itself: painting goes through a memory bitmap, and
// the background is never erased separately, so nothing flickers.
class PaintedWindow : public Window {
 protected:
  virtual void Paint(HDC dc) = 0;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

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

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;
  Bevel bevel_ = Bevel::kNone;
  std::wstring caption_;
  HFONT font_ = nullptr;
};

// A static text that reports mouse-down and double-click, sized to its text.
class Label : public Control {
 public:
  std::function<void()> onMouseDown;
  std::function<void()> onDblClick;
  void Create(Window& owner, HWND parent, std::string_view caption, int x, int y, DWORD align = 0,
              HFONT font = nullptr);
  // Sets the caption and resizes to it, never wider than the limit.
  void SetCaption(std::string_view text);
  void SetMaxWidth(int width);

 private:
  int max_width_ = 0;  // 0: no limit
  static LRESULT CALLBACK Hook(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self);
  void FitText();
};

// The glyphs of the speed buttons, with their transparency mask.
class ImageList {
 public:
  ImageList() = default;
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;
  void Create(int size);
  // Straight BGRA pixels, size x size, alpha 0 transparent.
  void Add(const uint32_t* bgra);
  HIMAGELIST Handle() const { return list_.Get(); }
  int Size() const { return size_; }

 private:
  ScopedImageList list_;
  int size_ = 0;
};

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

 private:
  const ImageList* images_ = nullptr;
  int glyph_ = -1;
  std::wstring caption_;
  HFONT font_ = nullptr;
  COLORREF colour_ = 0;
  bool hot_ = false, down_ = false;
  bool space_ = false;  // Space went down on this button
};

// A beveled bar between two panes; dragging reports the wanted left edge of
// the bar in its parent's coordinates.
class Splitter : public PaintedWindow {
 public:
  std::function<void(int left)> onDrag;
  void Create(HWND parent, int x, int y, int w, int h);

 protected:
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(HDC dc) override;

 private:
  int grab_ = 0;  // where in the bar the pointer took it
};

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

// The tooltips that show the hints of controls.
class Hints {
 public:
  ~Hints();
  void Create(HWND owner);
  // The tooltip sees the control's mouse messages through the application's
  // message loop, not through a subclass of the control: under Wine such a
  // subclass costs a server round trip on every message (a list of thousands of
  // entries filled in seconds instead of milliseconds) and passes ANSI text
  // through a fixed buffer.
  void Add(HWND control, std::string_view text);
  void Set(HWND control, std::string_view text);
  std::string Get(HWND control) const;

 private:
  // The tool record of a control; the tooltip keeps its own copy of the text.
  TTTOOLINFOW Tool(HWND control, UINT flags, wchar_t* text) const;
  HWND tip_ = nullptr;
  HWND owner_ = nullptr;
};

// A popup menu of captioned items and separators, opened at a screen point.
class PopupMenu {
 public:
  PopupMenu() = default;
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;
  // An item that runs `onClick`, or a separator for an empty caption.
  void Add(std::string_view caption, std::function<void()> onClick = nullptr);
  // Shows the menu with its top-left corner at (x, y) where the screen allows,
  // waits until it closes and then runs the chosen item's command.
  void Popup(HWND owner, int x, int y);
  HMENU Handle() const { return menu_.Get(); }

 private:
  ScopedMenu menu_;
  std::vector<std::function<void()>> commands_;
};
