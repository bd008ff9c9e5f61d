// Forms and the application object.
//
// What a backend provides:
// - TForm: NewPeer, DoCreateHandle (the window, hidden, scaled to the screen by
//   ScaleFontToScreen and ScaleControls, with its menu bar and controls in TabSequence), DoShow
//   and DoHide; the common half calls DoCreateHandle once, until it succeeds, and DoShow and
//   DoHide only once there is a window. A close request of the window (title bar, Alt+F4, the
//   session's end) calls Close. A window the system does not make raises EWindowCreationError.
// - TApplication: NewPeer (which may fail: the constructor then fails), Initialize, RunLoop
//   (shows the main form, which exists, and runs the events until Terminate) and Terminate. A
//   failure that reaches an event handler of the backend goes to ReportFailure, never further.
// - PlatformProgramNaming, ReleasePointerCapture and SystemMessageBox.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "Dialogs.h"
#include "Graphics.h"
#include "Menus.h"
#include "SysUtils.h"

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // Creates the window (hidden) with its controls, unless it exists. The application's CreateForm
  // calls it once the derived form is fully constructed.
  void CreateHandle();
  // Makes the window visible, creating it first when needed.
  void Show();
  // The close operation: the close query, then OnClose with the hide action proposed; unless
  // the handler answers with the none action, a main form terminates the application and any
  // other form is hidden.
  void Close();

  std::string Caption;
  TColor Color = clBtnFace;
  TFont& Font() { return font_; }
  TMainMenu* Menu = nullptr;
  TCloseEvent OnClose;
  std::string Icon;  // name of an icon resource of the executable; empty: the platform's default
  bool AutoScroll = true;
  // The screen for which the layout was made: its dots per inch, and the height of "0" in the
  // form's font there. The layout is scaled when the real screen differs.
  int PixelsPerInch = 96;
  int TextHeight = 13;

  // The layout's scaling, which the backend runs while it makes the window. The layout was made
  // for a screen of PixelsPerInch on which the form's font shows "0" TextHeight pixels high. First
  // the font follows the real screen's resolution `dpi`; then, given the height of "0" that the
  // font really has there, the controls follow it, each one's own font by the same ratio. The
  // window's own size stays as stored. Returns the scroll range: the extent of the controls that
  // count in it.
  void ScaleFontToScreen(int dpi);
  TSize ScaleControls(int measuredTextHeight, int dpi);

  struct Peer;
  Peer& GetPeer() { return *peer_; }

 private:
  friend class TApplication;  // which hides its main form before it destroys it
  // Hides the window, if there is one.
  void Hide();
  // The backend's part.
  static PeerPtr<Peer> NewPeer(TForm& form);
  void DoCreateHandle();  // there is no window yet
  void DoShow();          // the window exists
  void DoHide();          // the window exists

  TFont font_;
  bool hasWindow_ = false;
  PeerPtr<Peer> peer_;
};

// The text of the error box for a failure's message: a "." is appended to a message whose last
// character has a code above that of ".".
std::string ExceptionDisplayText(const std::string& message);

// How a platform names the files of its programs: Windows programs keep the case they were given
// ("Lumtex.exe"), Linux commands are in lower case ("lumtex").
enum class TProgramNaming { KeepsCase, LowerCase };

// The backend's part: how its platform names programs.
TProgramNaming PlatformProgramNaming();

// The application title derived from the executable's path: its name cut before the first
// period, every letter after the first in lower case ("WRITER.V2.EXE" gives "Writer", "ŁÓDŹ.EXE"
// gives "Łódź"). The first character is kept as it is, except that a program named in lower case
// gets a capital for an ASCII first letter ("lumtex" gives "Lumtex"), so that its title reads as
// the Windows program's. UTF-8, as every text of the program; letters of the Latin alphabets
// (those of Windows-1250 and Windows-1252 among them) are lowered, others kept.
std::string ApplicationTitleFromExeName(const std::filesystem::path& exe,
                                        TProgramNaming naming = TProgramNaming::KeepsCase);

// The title of the program: ApplicationTitleFromExeName of the running executable, named as its
// platform names programs. It needs no application object, so a start whose application object
// could not be made still has a caption for its error box.
std::string ProgramTitle();

// The caption of the program's boxes and dialogs: the application object's title while it
// exists, else ProgramTitle.
std::string ApplicationTitle();

// The system message box with `text`, `caption`, and the buttons and icon of `flags`, modal to the
// whole program and owned by the application's window while the application object exists;
// returns the answer (MsgBox::IdOk, IdYes, IdNo).
int SystemMessageBox(const std::string& text, const std::string& caption, MsgBox::Flags flags);

// Shows the error box for `e`: its message by the rule of ExceptionDisplayText, the program's
// title as caption, the error icon and an OK button. Through the application object while there is
// one; a failure to make the application object itself gets a box of its own.
void ShowErrorBox(const Exception& e);

// Shows the failure that is being handled, from inside a catch block of an event handler of the
// backend: the pointer capture is released first (ReleasePointerCapture), so that the box can be
// answered, then HandleException shows the failure. Never throws: a failure to show it is dropped.
void ReportFailure() noexcept;

// The backend's part: ends a capture of the mouse pointer by a window of the program, if any.
void ReleasePointerCapture();

// The application object: one per process, reached through `Application` while it lives. It owns
// the forms created through it; the first one is the main form.
class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();

  // Creates a form of class T owned by the application, stores it into `form` and creates its
  // window, hidden. On a failure `form` is null and the failure goes on to the caller.
  template <class T>
  void CreateForm(T*& form) {
    form = nullptr;
    T* created = CreateComponent<T>();
    try {
      AdoptForm(*created);
    } catch (...) {
      DestroyForm(*created);
      throw;
    }
    form = created;
  }

  // Shows the main form and runs the event loop until the application is terminated; without a
  // main form there is nothing to run. Terminated from then on.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Called from a catch block of the run loop: EAbort is dropped, any other Exception shown in
  // the error box, anything else in the generic error box.
  void HandleException();

  // The system message box, owned by the application's window (SystemMessageBox).
  int MessageBoxText(const std::string& text, const std::string& caption, MsgBox::Flags flags) {
    return SystemMessageBox(text, caption, flags);
  }

  const std::string& Title() const { return title_; }
  TForm* MainForm() const { return mainForm_; }

  struct Peer;
  Peer& GetPeer() { return *peer_; }

 private:
  // The backend's part.
  static PeerPtr<Peer> NewPeer(TApplication& application);
  void RunLoop();
  void AdoptForm(TForm& form);
  void DestroyForm(TForm& form);

  std::string title_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  PeerPtr<Peer> peer_;  // after the title, which the peer may show
};

extern TApplication* Application;

// The application object's main form; null while there is no application object or no main form.
TForm* ApplicationMainForm();
