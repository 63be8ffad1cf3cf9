// The program entry.
#include "platform/application.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/form1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Application& app = Application::Get();
  app.Initialize();
  app.Title = kAppTitle;
  FormConfig config;
  config.exe_path = files::ModulePath();
  config.first_arg = text::CommandLineArg(GetCommandLineA(), 1);
  int rc = 0;
  {
    TForm1 form(config);
    Form1 = &form;
    Guarded([&] { form.Create(); });
    app.MainForm = form.Handle();
    rc = app.Run();
  }
  app.Finalize();
  return rc;
}
