// The program entry.
#include "platform/libraries.h"
#include "platform/win.h"
#include "ui/program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Comes before RunProgram, so the restriction already holds when that runs.
  libraries::RestrictSearchToSystem();
  return RunProgram();
}
