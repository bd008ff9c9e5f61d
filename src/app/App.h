// The program's frame: start-up, the run loop and the failures that reach it.
#pragma once

// Creates the application object and the main window, runs the event loop until the user
// confirms the close, and returns the exit code: always 0. A failure that reaches this level is
// shown in the error box, after which the program ends.
int RunLumtex();
