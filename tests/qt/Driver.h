// Drives the real Lumtex on Qt as a user would. The program runs in this process exactly as its
// Linux entry point runs it (RunLumtex on the main thread, its event loop, its modal dialogs),
// while the test acts from a thread of its own: each step is posted into the program's thread as
// real input (key and mouse events through Qt's window system interface) and the test then waits
// on conditions, never a fixed time. Dialogs and boxes are answered as a user answers them: by
// typing into them and pressing their buttons.
//
// Sections: the session; reading the program; input; dialogs and boxes; bytes.
#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAbstractButton;
class QColorDialog;
class QFileDialog;

namespace drive {

using namespace std::chrono_literals;
inline constexpr std::chrono::milliseconds kTimeout = 10s;

// ---- The session --------------------------------------------------------------------------------

// Runs `fn` in the program's thread, inside whatever event loop runs there (a modal dialog's
// too), and waits for it; false when the program ended first or `fn` did not run in time.
bool RunOnGui(const std::function<void()>& fn, std::chrono::milliseconds timeout = kTimeout);

// The same, giving `fn`'s result; nullopt when it did not run. A step that timed out may still
// run later: the timeouts are far beyond what any step takes.
template <class F>
auto OnGui(F fn) -> std::optional<decltype(fn())> {
  auto result = std::make_shared<std::optional<decltype(fn())>>();
  if (!RunOnGui([result, fn] { *result = fn(); }))
    return std::nullopt;
  return *result;
}

// Polls `condition` in the program's thread until it holds; false when `timeout` passed first.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kTimeout);

// Runs Lumtex, as from a fresh start of the program, until it ends, while `user` acts on it from
// another thread once its main window is up and active; gives the exit code. A program still
// running when `user` returns is ended as the end of a session ends it. An exception that leaves
// `user` fails the test.
int RunWithUser(const std::function<void()>& user);

// Waits until the program has ended its event loop by itself.
bool WaitForEnd(std::chrono::milliseconds timeout = kTimeout);
// Waits until the program has ended and gives its exit code; nullopt when it still runs.
std::optional<int> WaitForExitCode(std::chrono::milliseconds timeout = kTimeout);

// ---- Reading the program ------------------------------------------------------------------------

QWidget* MainWindow();
QWidget* Memo();
QWidget* Button(const QString& caption);
// The edit area's text, its lines joined by "\n", each byte as the character it shows.
QString MemoShows();
// The widget that has the keyboard focus in the active window.
QWidget* Focus();
// Waits until `widget` has the keyboard focus in the active window.
bool WaitForFocus(QWidget* widget);
// A widget's rectangle in the coordinates of the window's scroll area content.
QRect RectInForm(QWidget* widget);
// The colour of the screen's pixel at a point of `widget`, as the X server shows it.
QColor ScreenPixel(QWidget* widget, QPoint point);

// ---- Input --------------------------------------------------------------------------------------

// Each returns once the program has taken the input: the command it ran has ended, or has opened
// its dialog.

void Click(QWidget* widget);
// A click, a double click, or a left-button drag at points of `widget`.
void ClickAt(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void DoubleClickAt(QWidget* widget, QPoint at);
void Drag(QWidget* widget, QPoint from, QPoint to);
// Types `text` into the widget with the focus, one key press per character ("\n" is Enter).
void Type(const QString& text);
void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Presses the key of a letter, which gives that letter, in its case, as its text: 'S' with Shift,
// as X gives it.
void PressLetter(char letter, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// ---- Dialogs and boxes --------------------------------------------------------------------------

// The modal dialog or box that is open, once one of class T is.
template <class T>
T* WaitForModal();
QWidget* WaitForModalWidget(const char* className);

// A message box or notice box: its caption and text. WaitForBox waits for one, never taking a
// file, colour or print dialog for it. Press one of its buttons by its text.
struct Box {
  QWidget* window;
  QString caption, text;
};
Box WaitForBox();
void PressButton(QWidget* dialog, const QString& text);
// Waits until no dialog or box is open and the main window takes input again.
bool WaitUntilIdle();

// Types `file` into the open file dialog's name field and presses Enter.
void EnterFileName(QWidget* fileDialog, const std::filesystem::path& file);
// Clicks the button with `caption` and answers the file dialog it opens with `file`.
void ChooseFile(const QString& caption, const std::filesystem::path& file);

// ---- Bytes --------------------------------------------------------------------------------------

// Windows-1250 bytes of a text, through the program's own table.
std::string Windows1250(const QString& text);
// Every byte but CR, LF and NUL, the no-break space and the soft hyphen among them.
std::string EveryByte();

template <class T>
T* WaitForModal() {
  return qobject_cast<T*>(WaitForModalWidget(T::staticMetaObject.className()));
}

}  // namespace drive
