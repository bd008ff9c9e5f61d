// The program's frame: the application made and run, and a failure of the start or the run shown.
#include "App.h"

#include <optional>

#include "Forms.h"
#include "Unit1.h"

namespace {

// Shows the failure that ended the start or the run; never throws.
void ShowFailure(const Exception& e) noexcept {
  try {
    ShowErrorBox(e);
  } catch (...) {
    // Showing the failure failed as well; there is nobody left to tell.
  }
}

}  // namespace

int RunLumtex() {
  // Made inside the guarded block, so that a failure to make the application's own window is
  // shown like any other failure of the start.
  std::optional<TApplication> application;
  try {
    application.emplace();
    application->Initialize();
    application->CreateForm(Form1);
    application->Run();
  } catch (const Exception& e) {
    ShowFailure(e);
  } catch (...) {
    // A thrown object that is no Exception has no message to show.
    ShowFailure(Exception(""));
  }
  Form1 = nullptr;  // the application destroys the window as it goes
  return 0;
}
