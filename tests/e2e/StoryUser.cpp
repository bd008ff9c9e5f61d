// The user of the stories (tests/stories) at the Windows program: each step maps onto the
// driver's, in UTF-16, with the program's line breaks CR LF.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "Driver.h"
#include "Fixture.h"

namespace {

using stories::Answer;
using stories::Colour;
using stories::Key;
using stories::Require;

// The colour dialog's red, green and blue edits.
constexpr int kColourEdits[] = {706, 707, 708};

COLORREF ToColorRef(Colour colour) {
  return RGB(colour.red, colour.green, colour.blue);
}

class WindowsUser : public stories::User {
 public:
  explicit WindowsUser(e2e::Lumtex& app) : app_(app) {}

  void Click(const std::string& control) override { app_.User().Click(Control(control)); }

  void Press(Key key, stories::Modifiers modifiers) override {
    std::vector<WORD> held;
    if (modifiers & stories::kCtrl)
      held.push_back(VK_CONTROL);
    if (modifiers & stories::kShift)
      held.push_back(VK_SHIFT);
    if (modifiers & stories::kAlt)
      held.push_back(VK_MENU);
    app_.User().Press(VirtualKey(key), held);
  }

  void Type(const std::string& text) override { app_.User().Type(e2e::Utf16(text)); }

  // Windows programs break the clipboard's lines with CR LF.
  void PutOnClipboard(const std::string& text) override {
    std::wstring crlf;
    for (const wchar_t c : e2e::Utf16(text))
      crlf += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
    e2e::PutOnClipboard(crlf);
  }

  stories::Box WaitForBox() override {
    const e2e::Lumtex::Box box = app_.WaitForBox();
    return {box.window, e2e::Utf8(box.caption), e2e::Utf8(box.text)};
  }

  // The file dialog in front: no box of its own is open over it.
  stories::Window WaitForFileDialog() override {
    return app_.WaitForDialog(
        [](HWND dialog) { return e2e::IsFileDialog(dialog) && IsWindowEnabled(dialog); });
  }

  void EnterFileName(stories::Window fileDialog, const std::filesystem::path& file) override {
    e2e::EnterFileName(static_cast<HWND>(fileDialog), file);
  }

  void Press(stories::Window dialog, Answer answer) override {
    const auto window = static_cast<HWND>(dialog);
    e2e::PressDialogButton(window, ButtonId(answer));
    Require(e2e::WaitUntil([window] { return !IsWindowVisible(window); }),
            "the box stays open after its button was pressed");
  }

  // The title bar's close button sends the system command SC_CLOSE.
  void CloseBox(stories::Window box) override {
    const auto window = static_cast<HWND>(box);
    PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    Require(e2e::WaitUntil([window] { return !IsWindowVisible(window); }),
            "the box stays open after its close button was clicked");
  }

  stories::Window WaitForColourDialog() override {
    return app_.WaitForDialog(
        [](HWND dialog) { return GetDlgItem(dialog, kColourEdits[0]) != nullptr; });
  }

  Colour SelectedColour(stories::Window colourDialog) override {
    int values[3];
    for (int i = 0; i < 3; ++i)
      values[i] =
          std::stoi(e2e::Text(GetDlgItem(static_cast<HWND>(colourDialog), kColourEdits[i])));
    return {values[0], values[1], values[2]};
  }

  // The dialog's edits select the colour they are given.
  void SelectColour(stories::Window colourDialog, Colour colour) override {
    const int values[] = {colour.red, colour.green, colour.blue};
    for (int i = 0; i < 3; ++i) {
      const std::wstring text = std::to_wstring(values[i]);
      DWORD_PTR result = 0;
      Require(SendMessageTimeoutW(GetDlgItem(static_cast<HWND>(colourDialog), kColourEdits[i]),
                                  WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                                  SMTO_ABORTIFHUNG, 5000, &result) != 0,
              "the colour dialog does not answer");
    }
  }

  void WaitUntilIdle() override { app_.WaitUntilIdle(); }
  bool NoDialogIsOpen() override { return app_.NoDialogIsOpen(); }

  void CloseWindow() override { PostMessageW(app_.MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); }

  bool WindowIsShown() override { return IsWindowVisible(app_.MainWindow()) != FALSE; }

  std::optional<int> WaitForExitCode() override {
    if (!app_.WaitForExit())
      return std::nullopt;
    return static_cast<int>(app_.ExitCode());
  }

  std::string Title() override { return e2e::Utf8(e2e::Text(app_.MainWindow())); }

  // Each CR LF is a line break; a CR or LF alone breaks no line in the edit area, and shows as
  // its control picture.
  std::string EditAreaText() override {
    const std::wstring memo = app_.MemoText();
    std::wstring text;
    for (std::size_t at = 0; at < memo.size(); ++at) {
      if (memo.compare(at, 2, L"\r\n") == 0) {
        text += L'\n';
        ++at;
      } else if (memo[at] == L'\r' || memo[at] == L'\n') {
        text += memo[at] == L'\r' ? L'\u240D' : L'\u240A';
      } else {
        text += memo[at];
      }
    }
    return e2e::Utf8(text);
  }

  std::string Focus() override {
    const HWND focus = app_.Focus();
    if (focus == app_.Memo())
      return stories::kEditArea;
    if (e2e::ClassName(focus) == L"Button")
      return e2e::Utf8(e2e::Text(focus));
    return e2e::Utf8(L"[" + e2e::ClassName(focus) + L"]");
  }

  bool WaitForFocus(const std::string& control) override {
    const HWND expected = Control(control);
    return e2e::WaitUntil([&] { return app_.Focus() == expected; });
  }

  stories::Rect RectOf(const std::string& control) override {
    const e2e::Rect rect = e2e::RectInParent(Control(control));
    return {rect.left, rect.top, rect.width, rect.height};
  }

  stories::Rect WindowRect() override {
    RECT window;
    GetWindowRect(app_.MainWindow(), &window);
    return {window.left, window.top, window.right - window.left, window.bottom - window.top};
  }

  void ResizeClientArea(int width, int height) override {
    const HWND main = app_.MainWindow();
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, GetWindowLongW(main, GWL_STYLE), FALSE,
                       GetWindowLongW(main, GWL_EXSTYLE));
    SetWindowPos(main, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The height may lose a scroll bar's: the width tells that the size has arrived.
    if (!e2e::WaitUntil([&] { return e2e::ClientRect(main).width == width; }))
      throw std::runtime_error("the window does not take its new size");
  }

  bool WaitForScrollBars(bool horizontal, bool vertical) override {
    const HWND main = app_.MainWindow();
    return e2e::WaitUntil([&] {
      const LONG style = GetWindowLongW(main, GWL_STYLE);
      return ((style & WS_HSCROLL) != 0) == horizontal && ((style & WS_VSCROLL) != 0) == vertical;
    });
  }

  bool WaitForEditAreaColours(Colour background, Colour text) override {
    return e2e::WaitUntil([&] {
      const auto empty = e2e::ScreenPixels(MemoArea(false));
      return std::all_of(empty.begin(), empty.end(),
                         [&](COLORREF pixel) { return pixel == ToColorRef(background); }) &&
             FirstLineShows(text);
    });
  }

  bool FirstLineShows(Colour colour) override {
    const auto line = e2e::ScreenPixels(MemoArea(true));
    return std::find(line.begin(), line.end(), ToColorRef(colour)) != line.end();
  }

  std::filesystem::path FromLinuxPath(const std::string& path) override {
    return e2e::FromLinuxPath(path);
  }

 private:
  HWND Control(const std::string& control) const {
    return control == stories::kEditArea ? app_.Memo() : app_.Button(e2e::Utf16(control));
  }

  // The pixels of the edit area's client area, in screen coordinates: the strip of its first
  // line, or a corner far from any text.
  RECT MemoArea(bool firstLine) const {
    RECT client;
    GetClientRect(app_.Memo(), &client);
    MapWindowPoints(app_.Memo(), HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
    if (firstLine)
      return {client.left, client.top, client.left + 200, client.top + 20};
    return {client.right - 40, client.bottom - 40, client.right - 10, client.bottom - 10};
  }

  static WORD VirtualKey(Key key) {
    switch (key) {
      case Key::Tab:
        return VK_TAB;
      case Key::End:
        return VK_END;
      case Key::Escape:
        return VK_ESCAPE;
      case Key::Insert:
        return VK_INSERT;
      case Key::N:
        return 'N';
      case Key::O:
        return 'O';
      case Key::P:
        return 'P';
      case Key::S:
        return 'S';
      case Key::V:
        return 'V';
      case Key::Z:
        return 'Z';
    }
    throw std::logic_error("a key without its virtual key");
  }

  static int ButtonId(Answer answer) {
    switch (answer) {
      case Answer::Yes:
        return IDYES;
      case Answer::No:
        return IDNO;
      case Answer::OK:
        return IDOK;
      case Answer::Cancel:
        return IDCANCEL;
    }
    throw std::logic_error("an answer without its button");
  }

  e2e::Lumtex& app_;
};

}  // namespace

void LumtexTest::TellStory(stories::Story story) {
  WindowsUser user(app);
  story(user, folder.Path());
}
