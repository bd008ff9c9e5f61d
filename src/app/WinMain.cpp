// The Windows GUI entry point. The command line and the show state are not read here: the run
// loop takes the show state from the process's start-up information itself.
#include <windows.h>

#include "App.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return RunLumtex();
}
