// The application object on Qt. Sections: the end of the desktop session; the application's
// peer; TApplication; the message box.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <QMessageBox>
#include <QSessionManager>
#include <QSettings>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "Executable.h"
#include "MemoAccessible.h"
#include "QtCommon.h"

namespace {

// ---- The end of the desktop session -------------------------------------------------------------
// The session ends the program without its question "Exit?", as a log-off does on Windows. A
// session manager tells it by a quit request to the application (after asking whether the program
// agrees, which it always does); the desktop's service manager by SIGTERM.

class SessionEnd : public QObject {
 public:
  SessionEnd() {
    qApp->installEventFilter(this);
    // Nothing is kept between runs, so the session manager is asked not to start the program again
    // at the next login.
    QObject::connect(qApp, &QGuiApplication::saveStateRequest, this, [](QSessionManager& manager) {
      manager.setRestartHint(QSessionManager::RestartNever);
    });
    if (::pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0)
      return;
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [] { End(); });
  }
  ~SessionEnd() override {
    if (!notifier_)
      return;
    ::signal(SIGTERM, SIG_DFL);
    notifier_.reset();
    ::close(signalPipe_[0]);
    ::close(signalPipe_[1]);
  }
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != qApp || event->type() != QEvent::Quit)
      return false;
    End();
    return true;
  }

 private:
  static void End() {
    if (Application)
      Application->Terminate();
  }
  // Only a write to the pipe is safe in a signal handler: the event loop does the rest.
  static void OnTerminationSignal(int) {
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe_[1], &byte, 1);
    errno = saved;
  }

  static inline int signalPipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

// Whether Qt will find a display to show the window on. Qt ends the program from inside
// QApplication's constructor when it finds none, so this is asked before. A platform chosen in
// QT_QPA_PLATFORM, or a Wayland session, is Qt's to judge; otherwise Qt connects to the X server
// that DISPLAY names, as done here.
bool DisplayFound() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if ((!platform.isEmpty() && platform != "xcb") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
    return true;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool connected = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return connected;
}

// Qt takes the program's name from its arguments; the command line itself is never read.
struct ProgramArguments {
  std::string name = ExecutablePath().filename().string();
  int count = 1;
  char* values[2] = {name.data(), nullptr};
};

}  // namespace

// ---- The application's peer ---------------------------------------------------------------------

TApplication::Peer::Peer() {
  // The program keeps no settings: Qt's own (the file dialog's history and places, the colour
  // dialog's custom colours) are written nowhere. This comes before anything of Qt reads them.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, "/dev/null");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, "/dev/null");
  if (!DisplayFound())
    throw Exception(
        "No display found: DISPLAY is not set or names no X server that can be reached");
  static ProgramArguments arguments;
  qt = std::make_unique<QApplication>(arguments.count, arguments.values);
  // The main form's close operation decides when the program ends, not its last window.
  qt->setQuitOnLastWindowClosed(false);
  qt->setWindowIcon(QIcon(":/MAINICON.png"));
  // After the application object, whose own factory of widget interfaces would otherwise be asked
  // first about the edit area's scroll area.
  InstallMemoAccessibility();
  sessionEnd = std::make_unique<SessionEnd>();
}

TApplication::Peer::~Peer() = default;

// ---- TApplication -------------------------------------------------------------------------------

TProgramNaming PlatformProgramNaming() {
  return TProgramNaming::LowerCase;
}

PeerPtr<TApplication::Peer> TApplication::NewPeer(TApplication&) {
  return MakePeer<Peer>();
}

void TApplication::Initialize() {}

void TApplication::RunLoop() {
  mainForm_->Show();
  peer_->qt->exec();
}

// Ends every event loop, the nested ones of open dialogs included, without closing any window:
// the windows go when the application does.
void TApplication::Terminate() {
  QCoreApplication::exit(0);
}

// ---- The message box ----------------------------------------------------------------------------

// Without the application object there is no Qt to show a box in (a start whose application
// object could not be made): the text goes to the error output.
int SystemMessageBox(const std::string& text, const std::string& caption, MsgBox::Flags flags) {
  if (!qApp) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return MsgBox::IdOk;
  }
  const bool yesNo = flags.buttons == MsgBox::Buttons::YesNo;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (flags.icon) {
    case MsgBox::Icon::None:
      break;
    case MsgBox::Icon::Error:
      icon = QMessageBox::Critical;
      break;
    case MsgBox::Icon::Question:
      icon = QMessageBox::Question;
      break;
    case MsgBox::Icon::Warning:
      icon = QMessageBox::Warning;
      break;
  }
  QMessageBox box(icon, FromUtf8(caption), FromUtf8(text),
                  yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, OwnerWindow());
  box.setTextFormat(Qt::PlainText);
  box.setAccessibleDescription(box.text());  // screen readers read an alert's description
  if (yesNo)
    box.setDefaultButton(QMessageBox::Yes);
  switch (RunModal(box)) {
    case QMessageBox::Yes:
      return MsgBox::IdYes;
    case QMessageBox::No:
      return MsgBox::IdNo;
    default:
      return MsgBox::IdOk;
  }
}
