#include "App.h"

#include "Forms.h"
#include "Unit1.h"

int RunLumtex() {
  TApplication application;
  try {
    application.Initialize();
    application.CreateForm(Form1);
    application.Run();
  } catch (const Exception& e) {
    application.ShowException(e);
  } catch (...) {
    // A thrown object that is no Exception has no message to show.
    application.ShowException(Exception(""));
  }
  Form1 = nullptr;  // the application destroys the window as it goes
  return 0;
}
