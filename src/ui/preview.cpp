// The preview of the current entry.
#include "ui/form1.h"

void TForm1::UpdatePreview() {
  if (ListBox1.Count() == 0) {
    StopAutoChange();
    return;
  }
}
