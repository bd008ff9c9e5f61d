// The application object on Qt. Sections: the end of the desktop session; the application's
// peer; TApplication; the message box.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QMessageBox>
#include <QSessionManager>
#include <QSettings>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Display.h"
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

}  // namespace

// ---- The application's peer ---------------------------------------------------------------------

// Qt takes the program's name, and the platform chosen for it, from its arguments; the command line
// itself is never read. Qt keeps them for the application's lifetime.
struct ProgramArguments {
  explicit ProgramArguments(const QString& platform) {
    if (!platform.isEmpty())
      words.insert(words.end(), {"-platform", platform.toStdString()});
    for (std::string& word : words)
      values.push_back(word.data());
    values.push_back(nullptr);
    count = static_cast<int>(words.size());
  }

  std::vector<std::string> words{ExecutablePath().filename().string()};
  std::vector<char*> values;
  int count = 0;
};

TApplication::Peer::Peer() {
  // The program keeps no settings: Qt's own (the file dialog's history and places, the colour
  // dialog's custom colours) are written nowhere. This comes before anything of Qt reads them.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, "/dev/null");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, "/dev/null");
  arguments = std::make_unique<ProgramArguments>(ChooseDisplay());
  qt = std::make_unique<QApplication>(arguments->count, arguments->values.data());
  // The main form's close operation decides when the program ends, not its last window.
  qt->setQuitOnLastWindowClosed(false);
  qt->setWindowIcon(QIcon(":/MAINICON.png"));
  // The desktop entry that the desktop matches the window with, for its icon and name: on Wayland,
  // which carries no window icon, the only way the icon reaches the desktop.
  qt->setDesktopFileName(QStringLiteral("lumtex"));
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
  // Screen readers read the text from the box's label; a description would be read as well.
  if (yesNo)
    box.setDefaultButton(QMessageBox::Yes);
  MakeRoomForTitle(box);
  switch (RunModal(box)) {
    case QMessageBox::Yes:
      return MsgBox::IdYes;
    case QMessageBox::No:
      return MsgBox::IdNo;
    default:
      return MsgBox::IdOk;
  }
}
