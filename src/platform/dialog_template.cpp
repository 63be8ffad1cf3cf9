#include "platform/dialog_template.h"

namespace {
// A style and an extended style, as the records begin.
void PutStyles(std::vector<WORD>& words, DWORD style, DWORD extended) {
  for (DWORD d : {style, extended}) {
    words.push_back(LOWORD(d));
    words.push_back(HIWORD(d));
  }
}
}  // namespace

DialogTemplate::DialogTemplate(std::string_view caption, int width, int height, DWORD style,
                               const wchar_t* font, WORD points) {
  // DLGTEMPLATE is packed to 2 bytes: 18 bytes, laid out field by field.
  PutStyles(words_, style | DS_SETFONT, 0);
  for (int v : {0, 0, 0, width, height})
    words_.push_back(static_cast<WORD>(v));  // cdit, x, y, cx, cy
  words_.push_back(0);                       // no menu
  words_.push_back(0);                       // the system's dialog class
  Text(Wide(caption));
  words_.push_back(points);
  Text(font);
}

void DialogTemplate::Text(std::wstring_view text) {
  words_.insert(words_.end(), text.begin(), text.end());
  words_.push_back(0);
}

void DialogTemplate::Align() {
  if (words_.size() % 2) words_.push_back(0);
}

void DialogTemplate::Add(const wchar_t* cls, std::string_view text, int id, DWORD style, int x,
                         int y, int width, int height) {
  Align();
  PutStyles(words_, style | WS_CHILD | WS_VISIBLE, 0);
  for (int v : {x, y, width, height, id}) words_.push_back(static_cast<WORD>(v));
  Text(cls);
  Text(Wide(text));
  words_.push_back(0);  // no creation data
  ++words_[4];          // cdit, after style and extended style
}
