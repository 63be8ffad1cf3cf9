// Auto-change: the start and stop command and its state.
#include "platform/application.h"
#include "ui/toast.h"
#include "ui/form1.h"

// SpeedButton3Click reads Working alone to choose between stopping and starting, so the flag must
// be cleared together with the timer.
void TForm1::StopAutoChange() {
  Timer1.SetEnabled(false);
  Working = false;
}

void TForm1::SpeedButton3Click() {
  Application& app = Application::Get();
  if (Working) {
    StopAutoChange();
    ShowTrayHint(Handle(), "Автосмена обоев остановлена", 2000);
    return;
  }
  if (ListBox1.Count() <= 1) {
    ShowMainWindow();
    app.ShowMessage("Добавьте в список более одного файла!");
    return;
  }
  if (UpDown1.Position() == 0) {
    app.ShowMessage("Выберите числовое значение больше нуля!");
    return;
  }
  Working = true;
  // The position counts seconds and the timer takes milliseconds, so 60 becomes 60000; the check
  // above keeps 0 out.
  Timer1.SetInterval(static_cast<UINT>(UpDown1.Position()) * 1000);
  Timer1.SetEnabled(true);
  HideToTray();
  ShowTrayHint(Handle(), "Автосмена обоев запущена", 2000);
}
