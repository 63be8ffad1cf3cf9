#include "ui/program.h"

#include "core/text.h"
#include "platform/application.h"
#include "platform/files.h"
#include "ui/form1.h"

int RunProgram() {
  Application& app = Application::Get();
  app.Initialize(kAppTitle);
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
