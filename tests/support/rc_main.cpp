// GoogleTest entry for the tests that run under Wine inside a virtual desktop:
// the desktop's launcher does not pass the exit code on, so it goes to a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/application.h"
#include "ui/form1.h"

namespace {

// GoogleTest's own printer also hands each failure to the debugger's output,
// which raises an exception. Where 32-bit programs run emulated, unwinding that
// exception kills the process, so the first failure would end the whole suite
// without its verdict. Failures are printed here instead, in the same form;
// everything else goes to the printer as before.
class FailurePrinter : public testing::TestEventListener {
 public:
  explicit FailurePrinter(testing::TestEventListener* printer) : printer_(printer) {}
  ~FailurePrinter() override { delete printer_; }

  void OnTestPartResult(const testing::TestPartResult& r) override {
    if (r.type() == testing::TestPartResult::kSuccess) return;
    std::printf("%s:%d: %s\n%s\n", r.file_name() ? r.file_name() : "unknown file", r.line_number(),
                r.skipped() ? "Skipped" : "Failure", r.message());
    std::fflush(stdout);
  }

  void OnTestProgramStart(const testing::UnitTest& u) override { printer_->OnTestProgramStart(u); }
  void OnTestIterationStart(const testing::UnitTest& u, int i) override {
    printer_->OnTestIterationStart(u, i);
  }
  void OnEnvironmentsSetUpStart(const testing::UnitTest& u) override {
    printer_->OnEnvironmentsSetUpStart(u);
  }
  void OnEnvironmentsSetUpEnd(const testing::UnitTest& u) override {
    printer_->OnEnvironmentsSetUpEnd(u);
  }
  void OnTestSuiteStart(const testing::TestSuite& s) override { printer_->OnTestSuiteStart(s); }
  void OnTestStart(const testing::TestInfo& t) override { printer_->OnTestStart(t); }
  void OnTestDisabled(const testing::TestInfo& t) override { printer_->OnTestDisabled(t); }
  void OnTestEnd(const testing::TestInfo& t) override { printer_->OnTestEnd(t); }
  void OnTestSuiteEnd(const testing::TestSuite& s) override { printer_->OnTestSuiteEnd(s); }
  void OnEnvironmentsTearDownStart(const testing::UnitTest& u) override {
    printer_->OnEnvironmentsTearDownStart(u);
  }
  void OnEnvironmentsTearDownEnd(const testing::UnitTest& u) override {
    printer_->OnEnvironmentsTearDownEnd(u);
  }
  void OnTestIterationEnd(const testing::UnitTest& u, int i) override {
    printer_->OnTestIterationEnd(u, i);
  }
  void OnTestProgramEnd(const testing::UnitTest& u) override { printer_->OnTestProgramEnd(u); }

 private:
  testing::TestEventListener* printer_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
  if (testing::TestEventListener* printer = listeners.default_result_printer())
    listeners.Append(new FailurePrinter(listeners.Release(printer)));
  Application& app = Application::Get();
  app.Initialize(kAppTitle);
  int rc = RUN_ALL_TESTS();
  app.Finalize();
  if (const char* f = std::getenv("VELD_RC_FILE")) {
    if (FILE* out = std::fopen(f, "w")) {
      std::fprintf(out, "%d\n", rc);
      std::fclose(out);
    }
  }
  return rc;
}
