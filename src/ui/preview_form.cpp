// The preview of the current entry and the status line.
#include "ui/form1.h"

void TForm1::UpdatePreview() {
  if (ListBox1.Count() == 0) {
    StopAutoChange();
    return;
  }
  try {
    const int index = ListBox1.ItemIndex();
    const std::string path = ListBox1.Get(index);
    Image1.Load(FileOf(path));
    ListBox1.SetSelected(index, true);
    std::string status = preview::StatusText(index, ListBox1.Count(), path,
                                             {Image1.picture.Width(), Image1.picture.Height()});
    if (!notice_.empty()) status = notice_ + " | " + status;
    ShowStatus(status);
  } catch (...) {
    // A picture that cannot be shown keeps the previous one and its texts.
  }
}

void TForm1::ShowNotice(const std::string& text) {
  notice_ = text;
  ShowStatus(text);
}

// "" gives back the texts the window starts with.
void TForm1::ShowStatus(const std::string& text) {
  status_ = text;
  Hint.Set(ListBox1.Handle(), text.empty() ? preview::kInitialHint : text);
  RECT wr;
  GetWindowRect(Handle(), &wr);
  Label3.SetCaption(text.empty() ? kTitleText : preview::TitleText(wr.bottom - wr.top, text));
}

void TForm1::ListBox1Click() {
  UpdatePreview();
}
