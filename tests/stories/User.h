// The user of the stories in this folder: what a person at the window does and sees, in words
// that hold on every platform. Each test program that tells the stories maps it onto its own
// driver: tests/e2e onto the Windows program driven from outside, tests/qt onto the Qt program in
// its own process.
//
// Conventions: text is UTF-8; the edit area's lines are joined by "\n"; a control is named by its
// caption, the edit area by kEditArea; rectangles are in pixels of the window's client area. Every
// input returns once the program has taken it: the command it ran has ended, or has opened its
// dialog. A step that cannot be taken throws StepFailed, which fails the test with its reason, in
// either program alike.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace stories {

// The stories spell their Polish letters in UTF-8, as both compilers write string literals.
static_assert(std::string_view("ż").size() == 2, "string literals must be UTF-8");

inline constexpr char kEditArea[] = "the edit area";

enum class Key { Tab, End, Escape, Insert, N, O, P, S, V, Z };

enum Modifiers : unsigned { kNoModifier = 0, kCtrl = 1, kShift = 2, kAlt = 4 };
constexpr Modifiers operator|(Modifiers a, Modifiers b) {
  return static_cast<Modifiers>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// A button of a box or dialog, by what it says.
enum class Answer { Yes, No, OK, Cancel };

// A dialog or box, as the driver knows it: equal for the same window.
using Window = void*;

struct Box {
  Window window;
  std::string caption, text;
};

struct Colour {
  int red, green, blue;
  friend bool operator==(const Colour&, const Colour&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Colour& c) {
    return out << "rgb(" << c.red << ", " << c.green << ", " << c.blue << ")";
  }
};

struct Rect {
  int left, top, width, height;
  friend bool operator==(const Rect&, const Rect&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.width << " x " << r.height << " at (" << r.left << ", " << r.top << ")";
  }
};

// A step that could not be taken, and why.
class StepFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws StepFailed with `why` unless the step was `taken`.
inline void Require(bool taken, const std::string& why) {
  if (!taken)
    throw StepFailed(why);
}

class User {
 public:
  virtual ~User() = default;

  // ---- Input
  virtual void Click(const std::string& control) = 0;
  virtual void Press(Key key, Modifiers modifiers = kNoModifier) = 0;
  // One key press a character; "\n" is Enter.
  virtual void Type(const std::string& text) = 0;
  // Puts `text` on the clipboard as the platform's programs put it, its lines broken by the
  // platform's convention.
  virtual void PutOnClipboard(const std::string& text) = 0;

  // ---- Dialogs and boxes
  // Waits for a box or dialog that is no file dialog, and gives its caption and text.
  virtual Box WaitForBox() = 0;
  // Waits until a file dialog is in front, and gives it.
  virtual Window WaitForFileDialog() = 0;
  // Enters the name of `file` into the file dialog and confirms it.
  virtual void EnterFileName(Window fileDialog, const std::filesystem::path& file) = 0;
  // Presses a button of a box or dialog; returns once it has closed.
  virtual void Press(Window dialog, Answer answer) = 0;
  // Clicks the close button of a box's title bar; returns once the box has closed.
  virtual void CloseBox(Window box) = 0;
  // Waits for the colour dialog; the colour it shows selected; selects another in it.
  virtual Window WaitForColourDialog() = 0;
  virtual Colour SelectedColour(Window colourDialog) = 0;
  virtual void SelectColour(Window colourDialog, Colour colour) = 0;
  // Waits until no dialog or box is open and the window takes input again.
  virtual void WaitUntilIdle() = 0;
  // Whether no dialog or box is open now.
  virtual bool NoDialogIsOpen() = 0;

  // ---- The window
  // Clicks the close button of the window's title bar.
  virtual void CloseWindow() = 0;
  // Whether the window is shown: the program runs.
  virtual bool WindowIsShown() = 0;
  // Waits until the program has ended, and gives its exit code; nullopt when it still runs.
  virtual std::optional<int> WaitForExitCode() = 0;

  // ---- What the window shows
  virtual std::string Title() = 0;
  virtual std::string EditAreaText() = 0;
  // The control with the keyboard focus, named as Click names it.
  virtual std::string Focus() = 0;
  virtual bool WaitForFocus(const std::string& control) = 0;
  virtual Rect RectOf(const std::string& control) = 0;
  // The window's frame on the screen.
  virtual Rect WindowRect() = 0;
  // Gives the window's client area this size; returns once it has the width.
  virtual void ResizeClientArea(int width, int height) = 0;
  // Waits until the window shows exactly the given scroll bars.
  virtual bool WaitForScrollBars(bool horizontal, bool vertical) = 0;
  // Waits until the screen shows the edit area's empty part in `background` and its first line
  // with pixels of `text`.
  virtual bool WaitForEditAreaColours(Colour background, Colour text) = 0;
  // Whether the screen shows a pixel of `colour` on the edit area's first line now.
  virtual bool FirstLineShows(Colour colour) = 0;

  // ---- The machine
  // The program's path of a file or folder that the run of the tests names by its Linux path.
  virtual std::filesystem::path FromLinuxPath(const std::string& path) = 0;

  // ---- Steps of many stories
  void ChooseFile(const std::string& button, const std::filesystem::path& file) {
    Click(button);
    EnterFileName(WaitForFileDialog(), file);
  }

  // Types `text` at the end of the edit area, whichever control has the focus.
  void TypeIntoEditArea(const std::string& text) {
    Click(kEditArea);
    Press(Key::End, kCtrl);
    Type(text);
  }
};

// A story: what the user does and expects, with a fresh empty folder that the program started in.
using Story = void (*)(User& user, const std::filesystem::path& folder);

}  // namespace stories
