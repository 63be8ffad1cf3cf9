// GoogleTest entry for the tests that run under Wine inside a virtual desktop:
// the desktop's launcher does not pass the exit code on, so it goes to a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/application.h"
#include "ui/form1.h"

int main(int argc, char** argv) {
  // The desktop's launcher learns that this program did start.
  if (const char* f = std::getenv("VELD_STARTED_FILE"))
    if (FILE* started = std::fopen(f, "w")) std::fclose(started);
  testing::InitGoogleTest(&argc, argv);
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
