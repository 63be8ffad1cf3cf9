/*
 * Implements the program's own child windows and some helpers around system ones. The painted
 * windows handle their own messages first and pass the rest to PaintedWindow, which turns WM_PAINT
 * into a call of Paint on an off-screen bitmap. Panel also relays its children's notifications
 * upwards, and PictureView keeps a bitmap already scaled to its area, so that painting is only a
 * copy. Label subclasses a static control, Hints feeds a tooltip from the application's message
 * loop, and PopupMenu turns the chosen id back into a callback.
 */
#include "platform/custom_controls.h"

#include <windowsx.h>

#include <vector>

#include "platform/application.h"
#include "platform/libraries.h"
#include "platform/scoped.h"
#include "core/preview_rules.h"

namespace {

constexpr wchar_t kPanelClass[] = L"TPanel";
constexpr wchar_t kSpeedButtonClass[] = L"TSpeedButton";
constexpr wchar_t kSplitterClass[] = L"TSplitter";
constexpr wchar_t kPictureClass[] = L"TImage";

HFONT ParentFont(HWND parent) {
  return reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0));
}

// Paints through a memory bitmap so that a repaint never flickers.
template <class F>
void BufferedPaint(HWND h, F&& paint) {
  PaintDC dc(h);
  RECT rc;
  GetClientRect(h, &rc);
  MemoryDC mem = CompatibleDC(dc.Get());
  ScopedBitmap bmp(CreateCompatibleBitmap(dc.Get(), rc.right, rc.bottom));
  // Declared after the bitmap, so it is destroyed first and puts the old bitmap back: GDI does not
  // delete a bitmap that is still selected into a DC.
  SelectedObject selected(mem.Get(), bmp.Get());
  // The bitmap starts with no defined content, so `paint` has to cover the whole client area.
  paint(mem.Get());
  BitBlt(dc.Get(), 0, 0, rc.right, rc.bottom, mem.Get(), 0, 0, SRCCOPY);
}

void DrawCentred(HDC dc, const RECT& r, const std::wstring& text, HFONT font, COLORREF colour) {
  // A null font is allowed and falls back to the stock GUI font.
  SelectedObject selected(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  RECT box = r;
  DrawTextW(dc, text.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace

// --- PaintedWindow -----------------------------------------------------------

LRESULT PaintedWindow::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      BufferedPaint(Handle(), [this](HDC dc) { Paint(dc); });
      return 0;
    // Reports the background as erased without drawing it, because Paint fills it; erasing on
    // screen first would bring the flicker back.
    case WM_ERASEBKGND:
      return 1;
    // Draws straight into the caller's DC, which arrives in wp, with no BeginPaint.
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wp));
      return 0;
    default:
      return Window::WndProc(msg, wp, lp);
  }
}

// --- Panel -------------------------------------------------------------------

void Panel::Create(HWND parent, Bevel bevel, std::string_view caption, int x, int y, int w, int h) {
  // Without CS_DBLCLKS the system sends no WM_LBUTTONDBLCLK, and onDblClick would not run.
  RegisterClass(kPanelClass, CS_DBLCLKS, nullptr, nullptr);
  bevel_ = bevel;
  caption_ = Wide(caption);
  // Kept in a field because the window answers WM_GETFONT with it, and that is how controls
  // created inside the panel get their font.
  font_ = ParentFont(parent);
  // WS_EX_CONTROLPARENT lets the dialog keys go into the panel and reach the controls inside it.
  CreateHandle(kPanelClass, caption_.c_str(),
               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, x, y,
               w, h, parent);
}

void Panel::Move(int x, int y, int w, int h) {
  MoveWindow(Handle(), x, y, w, h, TRUE);
}

RECT Panel::Inner() const {
  RECT r;
  GetClientRect(Handle(), &r);
  // Only these two bevels take a pixel on each side: a raised 100 by 50 panel leaves 1,1 to 99,49.
  // The other kinds return the full client area.
  if (bevel_ == Bevel::kRaised || bevel_ == Bevel::kSunken) InflateRect(&r, -1, -1);
  return r;
}

void Panel::Paint(HDC dc) {
  RECT r;
  GetClientRect(Handle(), &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  switch (bevel_) {
    case Bevel::kRaised:
      DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
      break;
    case Bevel::kSunken:
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
      break;
    case Bevel::kGroup: {
      SelectedObject selected(dc, font_);
      TEXTMETRICW tm;
      GetTextMetricsW(dc, &tm);
      RECT frame = r;
      // The frame's top edge runs through the middle of the caption line: a text height of 13 puts
      // it at 6. Without a caption it stays at the top.
      frame.top += caption_.empty() ? 0 : tm.tmHeight / 2;
      DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
      if (!caption_.empty()) {
        SIZE sz;
        GetTextExtentPoint32W(dc, caption_.c_str(), static_cast<int>(caption_.size()), &sz);
        // Clears the part of the frame behind the caption, with 2 pixels to spare on both sides: a
        // text 40 wide is drawn from 10 to 50 and the box covers 8 to 52.
        RECT box{8, 0, 8 + sz.cx + 4, tm.tmHeight};
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        TextOutW(dc, 10, 0, caption_.c_str(), static_cast<int>(caption_.size()));
      }
      // The caption is already drawn, so the centred one below is skipped.
      return;
    }
    case Bevel::kNone:
      break;
  }
  if (!caption_.empty()) DrawCentred(dc, r, caption_, font_, GetSysColor(COLOR_BTNTEXT));
}

LRESULT Panel::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_VSCROLL:
    case WM_HSCROLL:
      // Controls notify their direct parent, which is this panel, while the handlers are
      // registered with an owner window further up. Nested panels pass the message on in turn, and
      // the result goes back because the colour messages return a brush.
      return SendMessageW(GetParent(Handle()), msg, wp, lp);
    case WM_SETCURSOR:
      // The top window decides the cursor of every control inside.
      if (SendMessageW(GetParent(Handle()), msg, wp, lp)) return TRUE;
      // wp is the window under the pointer. FALSE for a child lets the child choose its own
      // cursor.
      if (reinterpret_cast<HWND>(wp) != Handle()) return FALSE;
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    case WM_LBUTTONDOWN:
      if (onMouseDown) onMouseDown();
      return 0;
    case WM_LBUTTONDBLCLK:
      if (onDblClick) onDblClick();
      return 0;
    default:
      return PaintedWindow::WndProc(msg, wp, lp);
  }
}

// --- Label -------------------------------------------------------------------

void Label::Create(Window& owner, HWND parent, std::string_view caption, int x, int y, DWORD align,
                   HFONT font) {
  // The size of 10 by 10 is provisional, as FitText sets the real one. SS_NOTIFY is needed because
  // a static control otherwise lets mouse input through to its parent.
  Control::Create(parent, L"STATIC", caption, SS_NOTIFY | SS_NOPREFIX | SS_ENDELLIPSIS | align, 0,
                  x, y, 10, 10);
  if (font) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The hook gets this object's address, so the Label must not move or be destroyed while its
  // window exists.
  comctl::SetWindowSubclass(hwnd_, Hook, 1, reinterpret_cast<DWORD_PTR>(this));
  FitText();
}

void Label::SetCaption(std::string_view text) {
  SetText(text);
  FitText();
}

void Label::SetMaxWidth(int width) {
  max_width_ = width;
  FitText();
}

// Sizes the control to its caption on one line, and runs again after each change of text or
// maximum width.
void Label::FitText() {
  std::wstring w = Wide(Text());
  RECT r{0, 0, 0, 0};
  {
    WindowDC dc(hwnd_);
    SelectedObject font(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
    // An empty caption is measured as a space, so the label keeps the height of a line.
    DrawTextW(dc.Get(), w.empty() ? L" " : w.c_str(), -1, &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  }
  // A maximum of 0 means no limit. With 120, a text 200 wide gets 120 and ends in an ellipsis
  // through SS_ENDELLIPSIS, while one 80 wide keeps 80.
  const int width = max_width_ > 0 && r.right > max_width_ ? max_width_ : r.right;
  SetWindowPos(hwnd_, nullptr, 0, 0, width, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Takes a mouse message only when a handler is set; otherwise it goes on to the static control.
// The system calls this directly, so the handlers run inside Guarded.
LRESULT CALLBACK Label::Hook(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
  auto* label = reinterpret_cast<Label*>(self);
  if (msg == WM_LBUTTONDOWN && label->onMouseDown) {
    Guarded([&] { label->onMouseDown(); });
    return 0;
  }
  if (msg == WM_LBUTTONDBLCLK && label->onDblClick) {
    Guarded([&] { label->onDblClick(); });
    return 0;
  }
  // WM_NCDESTROY is the last message a window gets, so the hook is removed here and the message
  // still passed on.
  if (msg == WM_NCDESTROY) comctl::RemoveWindowSubclass(h, Hook, 1);
  return comctl::DefSubclassProc(h, msg, wp, lp);
}

// --- ImageList ---------------------------------------------------------------

void ImageList::Create(int size) {
  size_ = size;
  // Room for 6 images at first, growing by 2 at a time.
  list_.Reset(comctl::ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 6, 2));
}

// Adds one image of size_ by size_ pixels, top row first, with straight alpha in the high byte. It
// needs Create to have set the size.
void ImageList::Add(const uint32_t* bgra) {
  BITMAPINFO bi{};
  // The negative height makes the bitmap top-down, so its rows run in the same order as `bgra`.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), size_, -size_, 1, 32, BI_RGB};
  void* bits = nullptr;
  ScopedBitmap colour(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!colour) return;
  // The list wants premultiplied colour beside the alpha.
  auto* out = static_cast<uint32_t*>(bits);
  // A size of 16 gives 2 bytes per row, a size of 24 gives 4.
  const int mask_stride = ((size_ + 15) / 16) * 2;  // monochrome rows are whole words
  std::vector<uint8_t> mask_bits(static_cast<size_t>(mask_stride * size_), 0);
  for (int i = 0; i < size_ * size_; ++i) {
    uint32_t p = bgra[i], a = p >> 24;
    // Adding 127 before the division rounds to the nearest value: colour 200 at alpha 128 is 25727
    // / 255, which gives 100.
    auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
    out[i] = pm(p & 0xFF) | pm((p >> 8) & 0xFF) << 8 | pm((p >> 16) & 0xFF) << 16 | a << 24;
    // A set bit in the mask means transparent, so pixels under half alpha count as such wherever
    // the mask is used.
    if (a < 128)
      mask_bits[static_cast<size_t>((i / size_) * mask_stride + (i % size_) / 8)] |=
          static_cast<uint8_t>(0x80 >> (i % 8));
  }
  ScopedBitmap mask(CreateBitmap(size_, size_, 1, 1, mask_bits.data()));
  // The list copies both bitmaps, so they can be freed on return.
  comctl::ImageList_Add(list_.Get(), colour.Get(), mask.Get());
}

// --- SpeedButton -------------------------------------------------------------

void SpeedButton::Create(HWND parent, int x, int y, int w, int h) {
  // The class has no CS_DBLCLKS, so the second press of a fast pair arrives as an ordinary
  // WM_LBUTTONDOWN and counts as another click.
  RegisterClass(kSpeedButtonClass, 0, nullptr, nullptr);
  // A tab stop, so the keyboard reaches it; a click with the mouse leaves the
  // focus where it was, as a flat tool button does.
  CreateHandle(kSpeedButtonClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, x, y, w, h, parent);
}

void SpeedButton::SetGlyph(const ImageList* list, int index) {
  // Only the pointer is kept: the image list must outlive its use by this button.
  images_ = list;
  glyph_ = index;
  InvalidateRect(Handle(), nullptr, FALSE);
}

void SpeedButton::SetCaption(std::string_view text, HFONT font, COLORREF colour) {
  caption_ = Wide(text);
  font_ = font;
  colour_ = colour;
  SetWindowTextW(Handle(), caption_.c_str());
  InvalidateRect(Handle(), nullptr, FALSE);
}

void SpeedButton::Paint(HDC dc) {
  RECT r;
  GetClientRect(Handle(), &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // Held down with the pointer on the button looks sunken; dragged off while held, it looks raised
  // again, showing that a release there does nothing.
  bool pressed = down_ && hot_;
  if (hot_ || down_) DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  int shift = pressed ? 1 : 0;
  // A glyph takes precedence over a caption. A size of 16 in a button 24 wide starts at 4, or at 5
  // while pressed.
  if (images_ && glyph_ >= 0) {
    const int size = images_->Size();
    comctl::ImageList_Draw(images_->Handle(), glyph_, dc, (r.right - size) / 2 + shift,
                           (r.bottom - size) / 2 + shift, ILD_TRANSPARENT);
  } else if (!caption_.empty()) {
    RECT box = r;
    OffsetRect(&box, shift, shift);
    DrawCentred(dc, box, caption_, font_, colour_);
  }
  if (GetFocus() == Handle()) {
    RECT f = r;
    InflateRect(&f, -3, -3);
    DrawFocusRect(dc, &f);
  }
}

LRESULT SpeedButton::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEMOVE: {
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT r;
      GetClientRect(Handle(), &r);
      // While the mouse is captured, moves outside the button arrive here too, so the position has
      // to be tested.
      bool inside = PtInRect(&r, pt) != FALSE;
      if (inside != hot_) {
        hot_ = inside;
        InvalidateRect(Handle(), nullptr, FALSE);
      }
      if (inside) {
        // A leave request is used up once WM_MOUSELEAVE has been sent, so each move inside asks
        // again.
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, Handle(), 0};
        TrackMouseEvent(&tme);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      hot_ = false;
      InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      down_ = hot_ = true;
      SetCapture(Handle());
      InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP: {
      // Decided before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED, which
      // clears down_.
      bool click = down_ && hot_;
      down_ = false;
      if (GetCapture() == Handle()) ReleaseCapture();
      InvalidateRect(Handle(), nullptr, FALSE);
      // Runs after the press has been undone, so a handler that opens a modal window does not
      // leave the button looking held.
      if (click && onClick) onClick();
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture to another window cancels the press, and a later release is then no
      // click.
      down_ = false;
      InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    // The keyboard: a push button to the dialog keys (Enter comes as BM_CLICK
    // from the window); Space presses it on release, as a standard button.
    case WM_GETDLGCODE:
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // A change of focus drops a half-finished Space press.
      space_ = false;
      InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE) space_ = true;
      return 0;
    case WM_KEYUP:
      // space_ demands that the key also went down here, so a Space pressed in another control and
      // released in this one does nothing.
      if (wp == VK_SPACE && space_) {
        space_ = false;
        if (onClick) onClick();
      }
      return 0;
    case BM_CLICK:
      if (onClick) onClick();
      return 0;
    default:
      return PaintedWindow::WndProc(msg, wp, lp);
  }
}

// --- Splitter ----------------------------------------------------------------

void Splitter::Create(HWND parent, int x, int y, int w, int h) {
  RegisterClass(kSplitterClass, 0, nullptr, nullptr);
  CreateHandle(kSplitterClass, L"", WS_CHILD | WS_VISIBLE, 0, x, y, w, h, parent);
}

void Splitter::Paint(HDC dc) {
  RECT r;
  GetClientRect(Handle(), &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
}

LRESULT Splitter::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      // Where inside the splitter it was grabbed, so that it does not jump to the pointer when the
      // drag begins.
      grab_ = GET_X_LPARAM(lp);
      SetCapture(Handle());
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == Handle() && onDrag) {
        POINT pt{GET_X_LPARAM(lp), 0};
        // The splitter may move during the drag, which shifts its own client coordinates, so the
        // position is taken in the parent's. Grabbed at 3 with the pointer at 210 in the parent,
        // onDrag gets 207, the new left edge.
        MapWindowPoints(Handle(), GetParent(Handle()), &pt, 1);
        onDrag(pt.x - grab_);
      }
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == Handle()) ReleaseCapture();
      return 0;
    default:
      return PaintedWindow::WndProc(msg, wp, lp);
  }
}

// --- PictureView -------------------------------------------------------------

void PictureView::Create(HWND parent, std::string_view background_caption, int x, int y, int w,
                         int h) {
  RegisterClass(kPictureClass, CS_DBLCLKS, nullptr, nullptr);
  caption_ = Wide(background_caption);
  CreateHandle(kPictureClass, L"", WS_CHILD | WS_VISIBLE, 0, x, y, w, h, parent);
}

void PictureView::Move(int x, int y, int w, int h) {
  MoveWindow(Handle(), x, y, w, h, TRUE);
}

picture::Size PictureView::Area() const {
  RECT r;
  GetClientRect(Handle(), &r);
  return {r.right, r.bottom};
}

void PictureView::Decode(const std::string& path) {
  picture::Size area = Area();
  // The callback receives the full size and answers with the size that fits the area, so a large
  // picture can be held reduced.
  picture.LoadFromFile(path, [area](picture::Size full) {
    preview::Placement p = preview::Fit(full, area);
    return picture::Size{p.width, p.height};
  });
}

void PictureView::Load(const std::string& path) {
  // Comes first because it can throw: path_, the timer and the fitted bitmap are then left as they
  // were.
  Decode(path);
  path_ = path;
  // A refit still pending from an earlier resize would only decode again.
  KillTimer(Handle(), kRefitTimer);
  Fit();
}

void PictureView::Clear() {
  picture.Clear();
  path_.clear();
  // Otherwise a pending refit would try to decode the path just emptied.
  KillTimer(Handle(), kRefitTimer);
  Fit();
}

// Rebuilds the scaled bitmap from the pixels held, without reading the file. The old one is
// dropped first, so with no picture or no area Paint shows just the background.
void PictureView::Fit() {
  fitted_.Reset();
  InvalidateRect(Handle(), nullptr, FALSE);
  if (picture.Empty()) return;
  const picture::Size full{picture.Width(), picture.Height()};
  preview::Placement p = preview::Fit(full, Area());
  if (p.width <= 0 || p.height <= 0) return;
  fitted_at_ = RECT{p.left, p.top, p.left + p.width, p.top + p.height};
  blended_ = picture.SeeThrough();
  if (blended_) {
    fitted_.Reset(picture.Blended(p.width, p.height));
    return;
  }
  {
    // The bitmap is matched to the screen, because one made from a fresh memory DC would be
    // monochrome.
    WindowDC screen(nullptr);
    fitted_.Reset(CreateCompatibleBitmap(screen.Get(), p.width, p.height));
  }
  MemoryDC mem = CompatibleDC(nullptr);
  SelectedObject selected(mem.Get(), fitted_.Get());
  picture.Draw(mem.Get(), RECT{0, 0, p.width, p.height});
}

void PictureView::Paint(HDC dc) {
  RECT r;
  GetClientRect(Handle(), &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(GetParent(Handle()), WM_GETFONT, 0, 0));
  // Drawn before the picture, which covers it where it is opaque.
  DrawCentred(dc, r, caption_, font, GetSysColor(COLOR_BTNTEXT));
  if (!fitted_) return;
  MemoryDC mem = CompatibleDC(dc);
  SelectedObject selected(mem.Get(), fitted_.Get());
  const int w = fitted_at_.right - fitted_at_.left, h = fitted_at_.bottom - fitted_at_.top;
  if (blended_) {
    // Transparent parts let the background and its caption show through.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, fitted_at_.left, fitted_at_.top, w, h, mem.Get(), 0, 0, w, h, blend);
    return;
  }
  BitBlt(dc, fitted_at_.left, fitted_at_.top, w, h, mem.Get(), 0, 0, SRCCOPY);
}

LRESULT PictureView::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDBLCLK) {
    if (onDblClick) onDblClick();
    return 0;
  }
  if (msg == WM_SIZE) {
    // At once from the pixels held, then, once the size has stopped changing, from
    // the file again when the picture came reduced: a splitter drag is not slowed
    // by decoding, and ends showing what a fresh load at that size shows.
    Fit();
    // SetTimer with an id already in use restarts the wait, so a run of size changes ends in one
    // decode, 150 ms after the last.
    if (picture.Held() != picture::Size{picture.Width(), picture.Height()})
      SetTimer(Handle(), kRefitTimer, 150, nullptr);
  }
  if (msg == WM_TIMER && wp == kRefitTimer) {
    // A window timer repeats until it is killed, and this one is to fire once.
    KillTimer(Handle(), kRefitTimer);
    try {
      Decode(path_);
    } catch (...) {
      // The file changed or went: the picture held stays.
    }
    Fit();
    return 0;
  }
  return PaintedWindow::WndProc(msg, wp, lp);
}

// --- Hints -------------------------------------------------------------------

Hints::~Hints() {
  // The observer holds this object's address and sends to tip_, so it is removed before the
  // tooltip goes.
  Application::Get().Observe(this, nullptr);
  if (tip_) DestroyWindow(tip_);
}

void Hints::Create(HWND owner) {
  owner_ = owner;
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                         WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                         Application::Get().Instance(), nullptr);
  // The tools are added without TTF_SUBCLASS, so the tooltip sees no mouse messages of its own
  // accord and has to be passed them.
  Application::Get().Observe(this, [this](const MSG& msg) {
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
      SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
  });
}

TTTOOLINFOW Hints::Tool(HWND control, UINT flags, wchar_t* text) const {
  // The tooltip identifies a tool by hwnd and uId together, so Add, Set and Get all build the pair
  // here and reach the same entry.
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = flags;
  ti.hwnd = owner_;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = text;
  return ti;
}

void Hints::Add(HWND control, std::string_view text) {
  std::wstring w = Wide(text);
  // The structure points into `w`, which therefore has to live until the message has been handled.
  TTTOOLINFOW ti = Tool(control, TTF_IDISHWND, w.data());
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void Hints::Set(HWND control, std::string_view text) {
  std::wstring w = Wide(text);
  TTTOOLINFOW ti = Tool(control, TTF_IDISHWND, w.data());
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

std::string Hints::Get(HWND control) const {
  // Asked of the tooltip itself, so a caller sees what the user would.
  std::wstring buf(1024, L'\0');
  TTTOOLINFOW ti = Tool(control, TTF_IDISHWND, buf.data());
  SendMessageW(tip_, TTM_GETTEXTW, buf.size(), reinterpret_cast<LPARAM>(&ti));
  // Going through c_str() stops at the terminator and leaves out the unused rest of the buffer.
  return FromWide(buf.c_str());
}

// --- PopupMenu ---------------------------------------------------------------

void PopupMenu::Add(std::string_view caption, std::function<void()> onClick) {
  if (!menu_) menu_.Reset(CreatePopupMenu());
  // An empty caption makes a separator, which takes no command number, and its callback is
  // dropped.
  if (caption.empty()) {
    AppendMenuW(menu_.Get(), MF_SEPARATOR, 0, nullptr);
    return;
  }
  // Stored before the menu item is made, so the new size is the item's id: the first command gets
  // 1, leaving 0 to mean that nothing was chosen.
  commands_.push_back(std::move(onClick));
  AppendMenuW(menu_.Get(), MF_STRING, commands_.size(), Wide(caption).c_str());
}

void PopupMenu::Popup(HWND owner, int x, int y) {
  UINT id = static_cast<UINT>(
      TrackPopupMenu(menu_.Get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, x,
                     y, 0, owner, nullptr));
  // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed. Id 3 is
  // commands_[2].
  if (id >= 1 && id <= commands_.size() && commands_[id - 1]) {
    // Runs a copy, so a command that adds to this menu cannot destroy the function while it is
    // running.
    auto command = commands_[id - 1];
    command();
  }
}
