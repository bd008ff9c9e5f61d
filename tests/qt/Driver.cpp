// The driver of the Qt tests. Sections: the session; reading the program; input; dialogs and
// boxes; bytes.
#include "Driver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

#include "App.h"
#include "CodePage1250.h"
#include "DocumentCommands.h"
#include "MemoView.h"
#include "QtCommon.h"
#include "Unit1.h"

namespace drive {

// ---- The session --------------------------------------------------------------------------------

// Steps reach the program's thread as queued calls on the application object, posted only while its
// event loop runs: from its creation until the loop is about to end.

namespace {

std::mutex gSession;
bool gLoopRuns = false;
std::shared_future<int> gExitCode;  // of the run of RunWithUser
std::atomic<int> gInputsPending{0};

bool Post(std::function<void()> fn) {
  std::lock_guard lock(gSession);
  if (!gLoopRuns)
    return false;
  QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
  return true;
}

bool LoopRuns() {
  std::lock_guard lock(gSession);
  return gLoopRuns;
}

}  // namespace

}  // namespace drive

// Runs as each application object is created, in the program's thread.
static void OnApplicationCreated() {
  std::lock_guard lock(drive::gSession);
  drive::gLoopRuns = true;
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
    std::lock_guard ending(drive::gSession);
    drive::gLoopRuns = false;
  });
}
Q_COREAPP_STARTUP_FUNCTION(OnApplicationCreated)

namespace drive {

bool RunOnGui(const std::function<void()>& fn, std::chrono::milliseconds timeout) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ran = done->get_future();
  if (!Post([fn, done] {
        fn();
        done->set_value();
      }))
    return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (ran.wait_for(10ms) != std::future_status::ready) {
    if (!LoopRuns() || std::chrono::steady_clock::now() > deadline)
      return false;
  }
  return true;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (OnGui(condition).value_or(false))
      return true;
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(10ms);
  }
}

bool WaitForEnd(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (LoopRuns()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::optional<int> WaitForExitCode(std::chrono::milliseconds timeout) {
  std::shared_future<int> exitCode;
  {
    std::lock_guard lock(gSession);
    exitCode = gExitCode;
  }
  if (!exitCode.valid() || exitCode.wait_for(timeout) != std::future_status::ready)
    return std::nullopt;
  return exitCode.get();
}

int RunWithUser(const std::function<void()>& user) {
  CurrentFileName.clear();  // as in a new process: the module state of an earlier run is gone
  std::promise<int> exitCode;
  {
    std::lock_guard lock(gSession);
    gExitCode = exitCode.get_future().share();
  }
  std::thread actor([&] {
    const bool up = WaitUntil([] {
      QWidget* main = ::MainWindow();
      return main && main->isVisible() && main->isActiveWindow();
    });
    EXPECT_TRUE(up) << "the main window did not come up active";
    if (up) {
      try {
        user();
      } catch (const std::exception& error) {  // a step that cannot be taken fails the test
        ADD_FAILURE() << error.what();
      }
    }
    Post([] {
      if (Application)
        Application->Terminate();
    });
  });
  const int code = RunLumtex();
  exitCode.set_value(code);
  actor.join();
  return code;
}

// ---- Reading the program ------------------------------------------------------------------------

QWidget* MainWindow() {
  return OnGui([] { return static_cast<QWidget*>(::MainWindow()); }).value_or(nullptr);
}

QWidget* Memo() {
  return OnGui([] { return Form1 ? PeerOf(*Form1->Memo1)->widget.data() : nullptr; })
      .value_or(nullptr);
}

QWidget* Button(const QString& caption) {
  return OnGui([caption]() -> QWidget* {
           if (!Form1)
             return nullptr;
           for (TButton* button : {Form1->Button1, Form1->Button2, Form1->Button3, Form1->Button4,
                                   Form1->Button5, Form1->Button6})
             if (FromUtf8(button->Caption) == caption)
               return PeerOf(*button)->widget.data();
           return nullptr;
         })
      .value_or(nullptr);
}

QString MemoShows() {
  return OnGui([] {
           const auto* view = static_cast<MemoView*>(PeerOf(*Form1->Memo1)->widget.data());
           const std::u16string chars = OutsideCharsOf(view->Editor().Text().Text());
           return QString::fromUtf16(chars.data(), static_cast<qsizetype>(chars.size()));
         })
      .value_or(QStringLiteral("<program ended>"));
}

QWidget* Focus() {
  return OnGui([] { return QApplication::focusWidget(); }).value_or(nullptr);
}

bool WaitForFocus(QWidget* widget) {
  return WaitUntil([widget] { return QApplication::focusWidget() == widget; });
}

QRect RectInForm(QWidget* widget) {
  return OnGui([widget] { return widget->geometry(); }).value_or(QRect());
}

QColor ScreenPixel(QWidget* widget, QPoint point) {
  return OnGui([widget, point] {
           const QPoint at = widget->mapToGlobal(point);
           return QGuiApplication::primaryScreen()
               ->grabWindow(0, at.x(), at.y(), 1, 1)
               .toImage()
               .pixelColor(0, 0);
         })
      .value_or(QColor());
}

// ---- Input --------------------------------------------------------------------------------------

namespace {

// The window that input goes to, as the user's would: an open popup, else the modal dialog, else
// the window with the focus, else the main window. The modal dialog comes before the focus:
// the window system makes a new dialog the focus window only a while after it shows (on a busy
// machine, many steps later), and until then the focus window is the one the dialog blocks, which
// drops every key.
QWindow* InputWindow() {
  QWidget* target = QApplication::activePopupWidget();
  if (!target)
    target = QApplication::activeModalWidget();
  if (target)
    return target->windowHandle();
  if (QWindow* focus = QGuiApplication::focusWindow())
    return focus;
  target = ::MainWindow();
  return target ? target->windowHandle() : nullptr;
}

// Posts `input` and waits until the program has taken it: it has run to its end, or a modal
// dialog other than the one open before has opened meanwhile (an input that opens a dialog runs
// until the dialog closes).
void Input(std::function<void()> input) {
  const QWidget* modalBefore =
      OnGui([] {
        return static_cast<const QWidget*>(QApplication::activeModalWidget());
      }).value_or(nullptr);
  auto done = std::make_shared<std::atomic<bool>>(false);
  ++gInputsPending;
  if (!Post([input, done] {
        input();
        *done = true;
        --gInputsPending;
      })) {
    --gInputsPending;
    return;
  }
  const bool taken = WaitUntil(
      [modalBefore, done] { return *done || QApplication::activeModalWidget() != modalBefore; });
  EXPECT_TRUE(taken || !LoopRuns()) << "the program did not take the input";
}

}  // namespace

void Click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  Input([widget] {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
  });
}

void ClickAt(QWidget* widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  ASSERT_NE(widget, nullptr);
  Input([widget, at, button, modifiers] {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), button, modifiers, widget->mapTo(window, at));
  });
}

void DoubleClickAt(QWidget* widget, QPoint at) {
  ASSERT_NE(widget, nullptr);
  Input([widget, at] {
    QWidget* window = widget->window();
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       widget->mapTo(window, at));
  });
}

void Drag(QWidget* widget, QPoint from, QPoint to) {
  ASSERT_NE(widget, nullptr);
  Input([widget, from, to] {
    QWindow* window = widget->window()->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(widget->window(), from));
    QTest::mouseMove(window, widget->mapTo(widget->window(), (from + to) / 2));
    QTest::mouseMove(window, widget->mapTo(widget->window(), to));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier,
                        widget->mapTo(widget->window(), to));
  });
}

void Type(const QString& text) {
  // One key press per character: a surrogate pair is one character.
  for (qsizetype at = 0; at < text.size();) {
    const qsizetype length =
        text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
    const QString typed = text.mid(at, length);
    at += length;
    Input([typed] {
      if (typed == QStringLiteral("\n")) {
        QTest::keyClick(InputWindow(), Qt::Key_Return);
        return;
      }
      const QChar upper = typed[0].toUpper();
      const auto key = upper >= QLatin1Char('A') && upper <= QLatin1Char('Z')
                           ? static_cast<Qt::Key>(upper.unicode())
                           : Qt::Key_unknown;
      QTest::sendKeyEvent(QTest::Press, InputWindow(), key, typed, Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, InputWindow(), key, typed, Qt::NoModifier);
    });
  }
}

void Press(int key, Qt::KeyboardModifiers modifiers) {
  Input([key, modifiers] { QTest::keyClick(InputWindow(), static_cast<Qt::Key>(key), modifiers); });
}

void PressLetter(char letter, Qt::KeyboardModifiers modifiers) {
  Input([letter, modifiers] { QTest::keyClick(InputWindow(), letter, modifiers); });
}

// ---- Dialogs and boxes --------------------------------------------------------------------------

namespace {

std::string ModalClassName() {
  return OnGui([] {
           QWidget* modal = QApplication::activeModalWidget();
           return std::string(modal ? modal->metaObject()->className() : "none");
         })
      .value_or("ended");
}

// A message box or the notice box: a dialog that is none of the standard ones (file, colour,
// print), each of which is a QDialog too.
bool IsBox(const QWidget* dialog) {
  return dialog->inherits("QDialog") && !dialog->inherits("QFileDialog") &&
         !dialog->inherits("QColorDialog") && !dialog->inherits("QPrintDialog");
}

}  // namespace

QWidget* WaitForModalWidget(const char* className) {
  QWidget* found = nullptr;
  WaitUntil([&found, className] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && modal->inherits(className))
      found = modal;
    return found != nullptr;
  });
  EXPECT_NE(found, nullptr) << "no " << className << " opened; modal: " << ModalClassName();
  return found;
}

Box WaitForBox() {
  QWidget* box = nullptr;
  WaitUntil([&box] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && IsBox(modal))
      box = modal;
    return box != nullptr;
  });
  EXPECT_NE(box, nullptr) << "no box opened; modal: " << ModalClassName();
  if (!box)
    return {};
  return OnGui([box] {
           Box shown{box, box->windowTitle(), {}};
           if (auto* message = qobject_cast<QMessageBox*>(box))
             shown.text = message->text();
           else if (auto* label = box->findChild<QLabel*>())
             shown.text = label->text();
           return shown;
         })
      .value_or(Box{});
}

void PressButton(QWidget* dialog, const QString& text) {
  ASSERT_NE(dialog, nullptr);
  QAbstractButton* button =
      OnGui([dialog, text]() -> QAbstractButton* {
        for (QAbstractButton* candidate : dialog->findChildren<QAbstractButton*>())
          if (candidate->isVisible() && candidate->text().remove(QLatin1Char('&')) == text)
            return candidate;
        return nullptr;
      }).value_or(nullptr);
  ASSERT_NE(button, nullptr) << "no button " << text.toStdString();
  Click(button);
}

bool WaitUntilIdle() {
  return WaitUntil(
      [] { return QApplication::activeModalWidget() == nullptr && gInputsPending == 0; });
}

void EnterFileName(QWidget* fileDialog, const std::filesystem::path& file) {
  ASSERT_NE(fileDialog, nullptr);
  ASSERT_TRUE(RunOnGui([fileDialog, file] {
    auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    name->setText(FromPath(file));
    name->setFocus();
  }));
  Press(Qt::Key_Return);
}

void ChooseFile(const QString& caption, const std::filesystem::path& file) {
  Click(Button(caption));
  EnterFileName(WaitForModal<QFileDialog>(), file);
}

// ---- Bytes --------------------------------------------------------------------------------------

std::string Windows1250(const QString& text) {
  std::string bytes(static_cast<std::size_t>(text.size()), '\0');
  NarrowCp1250(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                   static_cast<std::size_t>(text.size())),
               bytes.data());
  return bytes;
}

std::string EveryByte() {
  std::string bytes;
  for (int byte = 1; byte < 256; ++byte)
    if (byte != '\r' && byte != '\n')
      bytes += static_cast<char>(byte);
  return bytes;
}

}  // namespace drive
