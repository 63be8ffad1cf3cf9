/*
 * Runs a static control that sizes itself to its text and passes clicks to callbacks. A new
 * caption or width limit ends in FitText, which measures with the control's own font; Hook hands
 * on the messages that no callback takes.
 */
#include "platform/label.h"

#include "platform/application.h"
#include "platform/libraries.h"
#include "platform/scoped.h"

void Label::Create(Window& owner, HWND parent, std::string_view caption, int x, int y, DWORD align,
                   HFONT font) {
  // SS_NOTIFY lets the control receive the mouse messages Hook waits for; the 10 x 10 size lasts
  // only until FitText.
  Control::Create(parent, L"STATIC", caption, SS_NOTIFY | SS_NOPREFIX | SS_ENDELLIPSIS | align, 0,
                  x, y, 10, 10);
  if (font) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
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

void Label::FitText() {
  std::wstring w = Wide(Text());
  RECT r{0, 0, 0, 0};
  {
    WindowDC dc(hwnd_);
    SelectedObject font(dc.Get(), reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
    // A space stands in for empty text, so the label keeps a line's height.
    DrawTextW(dc.Get(), w.empty() ? L" " : w.c_str(), -1, &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  }
  // With a limit of 100, text 140 wide gets 100 and is drawn with an ellipsis; a limit of 0 means
  // none.
  const int width = max_width_ > 0 && r.right > max_width_ ? max_width_ : r.right;
  SetWindowPos(hwnd_, nullptr, 0, 0, width, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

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
  // The window's last message, so the hook comes off here.
  if (msg == WM_NCDESTROY) comctl::RemoveWindowSubclass(h, Hook, 1);
  return comctl::DefSubclassProc(h, msg, wp, lp);
}
