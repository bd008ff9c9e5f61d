// Forms and the application object.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Controls.h"
#include "Graphics.h"
#include "Menus.h"
#include "SysUtils.h"

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // Creates the window (hidden) with its controls. The application's CreateForm calls it once
  // the derived form is fully constructed.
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

  struct Peer;
  Peer& GetPeer() { return *peer_; }

 private:
  void Hide();
  TFont font_;
  std::unique_ptr<Peer> peer_;
};

// The text of the error box for a failure's message: a "." is appended to a message whose last
// character has a code above that of ".".
std::string ExceptionDisplayText(const std::string& message);

// The application title derived from the executable's path: its name cut before the first
// period, the first character kept, the rest in lower case ("WRITER.V2.EXE" gives "Writer").
std::string ApplicationTitleFromExeName(const std::filesystem::path& exe);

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

  // Shows the main form and runs the event loop until the application is terminated.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Shows the error box for `e`: its message by the rule of ExceptionDisplayText, the title as
  // caption, the error icon and an OK button.
  void ShowException(const Exception& e);
  // Called from a catch block of the run loop: EAbort is dropped, any other Exception shown in
  // the error box, anything else in the generic error box.
  void HandleException();

  // The system message box, modal to the whole program; returns the answer.
  int MessageBoxText(const std::string& text, const std::string& caption, unsigned flags);

  const std::string& Title() const { return title_; }
  TForm* MainForm() const { return mainForm_; }

  struct Peer;
  Peer& GetPeer() { return *peer_; }

 private:
  void AdoptForm(TForm& form);
  void DestroyForm(TForm& form);

  std::string title_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  std::unique_ptr<Peer> peer_;
};

extern TApplication* Application;
