// The Linux entry point. The command line is not read: arguments given to the program are ignored.
#include "App.h"

int main() {
  return RunLumtex();
}
