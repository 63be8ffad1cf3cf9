// The program as a whole, for the entry point: the form made, run and ended.
#pragma once

int RunProgram();
