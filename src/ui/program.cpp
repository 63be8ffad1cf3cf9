#include "ui/program.h"

#include "core/command_line.h"
#include "core/text.h"
#include "platform/application.h"
#include "platform/files.h"
#include "system/hand_over.h"
#include "ui/form1.h"

namespace {

// The arguments after the program's own name, as the system splits them.
std::vector<std::wstring> Arguments() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args;
  for (int i = 1; argv && i < count; ++i) args.emplace_back(argv[i]);
  if (argv) LocalFree(argv);
  return args;
}

// How long a second copy waits for the running one to take its command: a
// copy that has just won the start-up may still be reading a long list.
constexpr DWORD kHandOverWait = 60000;

int HandOver(const command::Command& c) {
  return hand_over::Send(c, kFormClass, Wide(kFormCaption).c_str(), kHandOverWait);
}

}  // namespace

int RunProgram() {
  Application& app = Application::Get();
  app.Initialize(kAppTitle);
  command::Command command = command::Parse(Arguments());
  if (command.verb == command::Verb::kUsage || command.verb == command::Verb::kWrong) {
    const bool wrong = command.verb == command::Verb::kWrong;
    app.Box(command::kUsage, kAppTitle, MB_OK | (wrong ? MB_ICONWARNING : MB_ICONINFORMATION));
    app.Finalize();
    return wrong ? command::kWrongCommand : command::kDone;
  }
  // Paths as the caller meant them: against its own current folder, which the
  // running copy does not share.
  for (std::wstring& path : command.paths) path = files::FullPath(path);
  const bool copy_runs = command.verb != command::Verb::kNone && hand_over::CopyRuns(kMutexName);
  if (copy_runs) {
    app.Finalize();
    return HandOver(command);
  }
  // Nothing runs that could end: starting the program only to end it would
  // leave it running where a script meant it gone (an /exit at log-off).
  if (command.verb == command::Verb::kExit) {
    app.Finalize();
    return command::kNothingDone;
  }
  FormConfig config;
  config.exe_path = files::ModulePath();
  config.first_arg = text::CommandLineArg(GetCommandLineA(), 1);
  config.command = command;
  int rc = 0;
  bool ran = false;
  {
    TForm1 form(config);
    Form1 = &form;
    Guarded([&] { form.Create(); });
    app.MainForm = form.Handle();
    rc = app.Run();
    ran = form.IsRunningCopy();
  }
  app.Finalize();
  // Started together with the copy that won (Explorer starts one process per
  // selected file): the command goes to the winner.
  if (command.verb != command::Verb::kNone && !ran) return HandOver(command);
  return rc;
}
