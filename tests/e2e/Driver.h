// Drives a real Lumtex.exe from outside, through Win32 only: launch it, find its windows and
// controls, click and type with SendInput, answer its boxes and dialogs, read its text, and hold
// its files open as another program would. Every wait is a condition with a timeout.
//
// Sections: waiting; files held open; windows; input; the program; screenshots; settings; the
// Linux side.
#pragma once

#include <windows.h>
// psapi.h needs windows.h first
#include <psapi.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

// --- waiting ------------------------------------------------------------------------------------
inline constexpr std::chrono::milliseconds kTimeout = 10s;

// Polls `condition` until it holds; false when `timeout` passed first.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kTimeout);

// --- files held open -----------------------------------------------------------------------------
// Holds an existing file open, as another program would, with the given access (GENERIC_READ,
// GENERIC_WRITE) and share mode (FILE_SHARE_READ, ...), until the object goes.
class FileHeldOpen {
 public:
  FileHeldOpen(const std::filesystem::path& file, DWORD access, DWORD share);
  ~FileHeldOpen();
  FileHeldOpen(const FileHeldOpen&) = delete;
  FileHeldOpen& operator=(const FileHeldOpen&) = delete;

 private:
  HANDLE handle_;
};

// --- windows ------------------------------------------------------------------------------------
struct Rect {
  int left, top, width, height;
  friend bool operator==(const Rect&, const Rect&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rect& rect);

std::wstring ClassName(HWND window);
// The text through WM_GETTEXT, which, unlike GetWindowText, works on another process's controls.
std::wstring Text(HWND window);
// The control's rectangle in the client coordinates of the window that holds it.
Rect RectInParent(HWND control);
Rect ClientRect(HWND window);
// The first child (at any depth) of the given class, and with the given text when one is given.
HWND FindChild(HWND parent, const std::wstring& class_name,
               const std::optional<std::wstring>& text = std::nullopt);

// The text of a message box or notice box: its Static with id 0xFFFF.
std::wstring DialogText(HWND dialog);
// Presses a button of a dialog or box by its id (IDOK, IDYES, ...) without waiting for it.
void PressDialogButton(HWND dialog, int id);
// A file dialog: the Edit for the file name sits in the ComboBoxEx32 with id 0x47c.
bool IsFileDialog(HWND dialog);
void EnterFileName(HWND file_dialog, const std::filesystem::path& file);

// --- input --------------------------------------------------------------------------------------
// The user's mouse and keyboard input for the program whose GUI thread is `thread_id`, through
// SendInput to its main window `window`, or to the box or dialog that it has active over it. Each
// call returns once that thread has read all of the input, so a command that the input runs has
// ended, or has opened its dialog, by then.
class User {
 public:
  User(DWORD thread_id, HWND window);
  ~User();
  User(const User&) = delete;
  User& operator=(const User&) = delete;

  // Clicks the middle of `control` with the left mouse button, once the window takes input.
  void Click(HWND control);
  // Clicks the point of the screen with the left mouse button, at once: a click on a window that
  // takes no input (its title bar while a box is up) too.
  void ClickAt(POINT point);
  void Type(const std::wstring& text);
  // Presses and releases `key`, holding the modifier keys (VK_SHIFT, VK_CONTROL) around it.
  void Press(WORD key, const std::vector<WORD>& modifiers = {});

 private:
  void Send(std::vector<INPUT> inputs);
  DWORD thread_id_;
  HWND window_;
};

// Puts `text` on the clipboard as Unicode text, as a copy in another program does.
void PutOnClipboard(const std::wstring& text);

// --- the program --------------------------------------------------------------------------------
inline constexpr wchar_t kMainCaption[] = L"Lumtex v0.1";

// A fresh Lumtex.exe (the one beside this test program) started in `folder`, with the show state
// `show` in its start-up information when one is given. It is ended when the object goes. Started
// minimised, the program shows no window but its taskbar button: its main window is then found
// hidden.
class Lumtex {
 public:
  explicit Lumtex(const std::filesystem::path& folder, std::optional<WORD> show = std::nullopt);
  // A copy of Lumtex.exe under another name, `program`, started the same way.
  Lumtex(const std::filesystem::path& folder, const std::filesystem::path& program);
  // Another program started the same way, whose main window is its top-level window of class
  // `main_class`: a peer to compare Lumtex with.
  Lumtex(const std::filesystem::path& folder, const std::filesystem::path& program,
         const std::wstring& main_class);
  ~Lumtex();
  Lumtex(const Lumtex&) = delete;
  Lumtex& operator=(const Lumtex&) = delete;

  HWND MainWindow() const { return main_; }
  // The application's window: the owner of the main window, which carries the taskbar button.
  HWND ApplicationWindow() const { return GetWindow(main_, GW_OWNER); }
  HWND Memo() const;
  HWND Button(const std::wstring& caption) const;
  std::wstring MemoText() const { return Text(Memo()); }
  // The window with the keyboard focus in the program's thread.
  HWND Focus() const;
  // The user at the mouse and the keyboard.
  e2e::User& User() { return user_.value(); }

  // The visible top-level windows of the program, or all of them.
  std::vector<HWND> TopLevelWindows(bool visible_only = true) const;
  // Waits for a visible dialog or box (class #32770) of the program that satisfies `match`.
  HWND WaitForDialog(const std::function<bool(HWND)>& match) const;
  HWND WaitForFileDialog() const;
  bool NoDialogIsOpen() const;
  // Waits for a box that is no file dialog, and gives its caption and text.
  struct Box {
    HWND window;
    std::wstring caption, text;
  };
  Box WaitForBox() const;
  // Waits until no dialog or box is left, the main window takes input again, and the command
  // that was running has ended.
  void WaitUntilIdle(std::chrono::milliseconds timeout = kTimeout) const;
  // Waits until the main window shows on the screen as the user sees it: nothing of it or of its
  // controls is left to paint, and the screen shows its title and each button's caption.
  void WaitUntilPainted() const;

  // Clicks the button with `caption` and answers the file dialog that it opens with `file`.
  void ChooseFile(const std::wstring& button_caption, const std::filesystem::path& file);

  // Windows logs the user off: every top-level window of the program, hidden ones included, is
  // asked whether the session may end, then told that it ends if all agreed. Gives the agreement.
  bool EndSession() const;

  bool WaitForExit(std::chrono::milliseconds timeout = kTimeout) const;
  DWORD ExitCode() const;
  // The process's memory: its working set and private bytes, now and at their peak.
  PROCESS_MEMORY_COUNTERS Memory() const;

 private:
  Lumtex(const std::filesystem::path& folder, const std::filesystem::path& program,
         std::optional<WORD> show, const std::function<bool(HWND)>& is_main);
  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
  std::optional<e2e::User> user_;
};

// --- screenshots --------------------------------------------------------------------------------
// Saves the given rectangle of the screen (the whole screen by default) as a 24-bit .bmp file.
void SaveScreenshot(const std::filesystem::path& file, std::optional<RECT> area = std::nullopt);
// The colours (as COLORREF) of the screen's pixels in `area`, row by row from the top.
std::vector<COLORREF> ScreenPixels(const RECT& area);
// The pixels of the system icon `id` (IDI_QUESTION, ...), drawn as a system box draws it (at the
// size SM_CXICON) on `background`, in the order of ScreenPixels.
std::vector<COLORREF> SystemIconPixels(LPCWSTR id, COLORREF background);
// Where tests put what they leave behind for people: screenshots, beside the test program's run.
std::filesystem::path ArtifactsFolder();

// --- settings -----------------------------------------------------------------------------------
// The screen resolution that programs started from now on see, until the object goes.
class ScreenDpi {
 public:
  explicit ScreenDpi(DWORD dpi);
  ~ScreenDpi();
  ScreenDpi(const ScreenDpi&) = delete;
  ScreenDpi& operator=(const ScreenDpi&) = delete;

  static void Set(DWORD dpi);
};

// The height of "0" in the given font, as a program measures its text height.
int TextHeightOfZero(const std::wstring& face, int font_height);

// The UTF-8 form of a text, and the text of a UTF-8 form.
std::string Utf8(const std::wstring& text);
std::wstring Utf16(const std::string& text);

// Windows-1250 bytes of a text, through the system's own conversion table.
std::string Windows1250(const std::wstring& text);

// --- the Linux side -----------------------------------------------------------------------------
// Under Wine, drive Z: is the root of the Linux file system.
std::filesystem::path FromLinuxPath(const std::string& path);
// The Linux path of a file or folder; nullopt where there is no Linux side, as on Windows.
std::optional<std::string> LinuxPath(const std::filesystem::path& path);
// Runs `command` with the Linux shell (/bin/sh -c) and gives what it wrote to its output and
// error output; nullopt where there is no Linux side, as on Windows.
std::optional<std::string> LinuxCommandOutput(const std::string& command);

}  // namespace e2e
