/*
 * Keeps one picture ready to paint at the view's size. Load decodes the file, Fit renders the
 * result once into fitted_, and Paint lays that bitmap over the background and caption. Paint
 * looks only at what Fit left behind, so Fit has to run after every change of picture or size. A
 * resize refits at once from the pixels held and may start a timer, whose tick decodes the file
 * again.
 */
#include "platform/picture_view.h"

#include "core/preview_rules.h"
#include "platform/application.h"

namespace {
constexpr wchar_t kPictureClass[] = L"TImage";
}  // namespace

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

// The callback is given the picture's full size and answers with the fitted size, so the decoder
// knows how much detail the view needs.
void PictureView::Decode(const std::string& path) {
  picture::Size area = Area();
  picture.LoadFromFile(path, [area](picture::Size full) {
    preview::Placement p = preview::Fit(full, area);
    return picture::Size{p.width, p.height};
  });
}

// If Decode throws, path_ and the fitted bitmap stay as they were. A refit still pending is
// dropped, as this decode already used the present size.
void PictureView::Load(const std::string& path) {
  Decode(path);
  path_ = path;
  KillTimer(Handle(), kRefitTimer);
  Fit();
}

void PictureView::Clear() {
  picture.Clear();
  path_.clear();
  KillTimer(Handle(), kRefitTimer);
  Fit();
}

// Dropping the old bitmap first means each early return leaves Paint with the caption alone.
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
    // Compatible with the screen, because a bitmap made from a fresh memory context would be
    // monochrome.
    WindowDC screen(nullptr);
    fitted_.Reset(CreateCompatibleBitmap(screen.Get(), p.width, p.height));
  }
  MemoryDC mem = CompatibleDC(nullptr);
  // Declared after mem, so the bitmap is deselected before the context is deleted.
  SelectedObject selected(mem.Get(), fitted_.Get());
  picture.Draw(mem.Get(), RECT{0, 0, p.width, p.height});
}

void PictureView::Paint(HDC dc) {
  RECT r;
  GetClientRect(Handle(), &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(GetParent(Handle()), WM_GETFONT, 0, 0));
  DrawCentred(dc, r, caption_, font, GetSysColor(COLOR_BTNTEXT));
  if (!fitted_) return;
  MemoryDC mem = CompatibleDC(dc);
  SelectedObject selected(mem.Get(), fitted_.Get());
  const int w = fitted_at_.right - fitted_at_.left, h = fitted_at_.bottom - fitted_at_.top;
  if (blended_) {
    // Transparent parts let the background and its caption show through.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The constant alpha of 255 leaves each pixel's own alpha in full effect.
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
    // Held and full sizes differ only for a reduced picture. Setting the same timer again restarts
    // its 150 ms, so a drag keeps postponing the decode.
    if (picture.Held() != picture::Size{picture.Width(), picture.Height()})
      SetTimer(Handle(), kRefitTimer, 150, nullptr);
  }
  if (msg == WM_TIMER && wp == kRefitTimer) {
    // Windows timers repeat until killed; this makes it a single shot.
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
