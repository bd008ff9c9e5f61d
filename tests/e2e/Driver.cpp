// The driver of the Windows tests, through Win32 only.
// Sections: helpers; waiting; files held open; windows; input; the program; screenshots;
// settings; the Linux side.
#include "Driver.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "support/Files.h"

namespace e2e {

// --- helpers ------------------------------------------------------------------------------------
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what);
}

[[noreturn]] void FailWithLastError(const std::string& what) {
  Fail(what + " (error " + std::to_string(GetLastError()) + ")");
}

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
struct DcCloser {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
struct ObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;
using UniqueDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcCloser>;
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, ObjectDeleter>;
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, ObjectDeleter>;
using UniqueBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, ObjectDeleter>;
struct WindowDestroyer {
  void operator()(HWND window) const { DestroyWindow(window); }
};
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

// The screen's device context, borrowed for as long as the object lives.
class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() { ReleaseDC(nullptr, dc_); }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

std::wstring Captions(const std::vector<HWND>& windows) {
  std::wstring list;
  for (HWND window : windows) {
    list += L" [" + ClassName(window) + L" \"" + Text(window) + L"\"]";
  }
  return list;
}

}  // namespace

// --- waiting ------------------------------------------------------------------------------------
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    Sleep(10);
  }
  return true;
}

// --- files held open -----------------------------------------------------------------------------
FileHeldOpen::FileHeldOpen(const std::filesystem::path& file, DWORD access, DWORD share)
    : handle_(CreateFileW(file.c_str(), access, share, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {
  if (handle_ == INVALID_HANDLE_VALUE)
    FailWithLastError("cannot hold " + file.string());
}

FileHeldOpen::~FileHeldOpen() {
  CloseHandle(handle_);
}

// --- windows ------------------------------------------------------------------------------------
std::ostream& operator<<(std::ostream& out, const Rect& rect) {
  return out << "(" << rect.left << ", " << rect.top << ") " << rect.width << " x " << rect.height;
}

std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

std::wstring Text(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
    FailWithLastError("WM_GETTEXTLENGTH got no answer");
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, 5000, &copied)) {
    FailWithLastError("WM_GETTEXT got no answer");
  }
  text.resize(copied);
  return text;
}

Rect RectInParent(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

Rect ClientRect(HWND window) {
  RECT rect;
  GetClientRect(window, &rect);
  return {0, 0, rect.right, rect.bottom};
}

HWND FindChild(HWND parent, const std::wstring& class_name,
               const std::optional<std::wstring>& text) {
  for (HWND child : Children(parent)) {
    if (_wcsicmp(ClassName(child).c_str(), class_name.c_str()) == 0 &&
        (!text || Text(child) == *text)) {
      return child;
    }
  }
  return nullptr;
}

std::wstring DialogText(HWND dialog) {
  HWND text = GetDlgItem(dialog, 0xFFFF);
  return text ? Text(text) : L"";
}

void PressDialogButton(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

namespace {
constexpr int kFileNameComboId = 0x47c;
}

bool IsFileDialog(HWND dialog) {
  return GetDlgItem(dialog, kFileNameComboId) != nullptr;
}

void EnterFileName(HWND file_dialog, const std::filesystem::path& file) {
  HWND edit = FindChild(GetDlgItem(file_dialog, kFileNameComboId), L"Edit");
  if (!edit)
    Fail("the file dialog has no file name field");
  DWORD_PTR result = 0;
  SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()), SMTO_ABORTIFHUNG,
                      5000, &result);
  PressDialogButton(file_dialog, IDOK);
}

// --- input --------------------------------------------------------------------------------------
namespace {

// A key with no X key code: Wine never re-syncs it with X, so its state tells reliably when the
// target thread has read the input that came before it.
constexpr WORD kSentinelKey = 0x88;

INPUT KeyInput(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

INPUT CharacterInput(wchar_t character, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wScan = character;
  input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
  return input;
}

void SendInputs(std::vector<INPUT>& inputs) {
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  if (sent != inputs.size())
    FailWithLastError("SendInput sent only part of the input");
}

}  // namespace

User::User(DWORD thread_id, HWND window) : thread_id_(thread_id), window_(window) {
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // gives this thread its input queue
  // Attached before anything is sent: attaching later makes queued modifiers look released.
  if (!AttachThreadInput(GetCurrentThreadId(), thread_id_, TRUE)) {
    FailWithLastError("AttachThreadInput failed");
  }
}

User::~User() {
  AttachThreadInput(GetCurrentThreadId(), thread_id_, FALSE);
}

void User::Type(const std::wstring& text) {
  std::vector<INPUT> inputs;
  for (wchar_t character : text) {
    if (character == L'\n') {
      inputs.push_back(KeyInput(VK_RETURN, false));
      inputs.push_back(KeyInput(VK_RETURN, true));
    } else {
      inputs.push_back(CharacterInput(character, false));
      inputs.push_back(CharacterInput(character, true));
    }
  }
  Send(std::move(inputs));
}

void User::Press(WORD key, const std::vector<WORD>& modifiers) {
  std::vector<INPUT> inputs;
  for (WORD modifier : modifiers)
    inputs.push_back(KeyInput(modifier, false));
  inputs.push_back(KeyInput(key, false));
  inputs.push_back(KeyInput(key, true));
  for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
    inputs.push_back(KeyInput(*modifier, true));
  }
  Send(std::move(inputs));
}

// The input goes to the window that the program has active: a box or dialog over `window_` while
// one is up.
void User::Send(std::vector<INPUT> inputs) {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  const HWND active = GetGUIThreadInfo(thread_id_, &gui) ? gui.hwndActive : nullptr;
  const HWND target = active && IsWindowVisible(active) ? active : window_;
  SetForegroundWindow(target);
  if (!WaitUntil([&] { return GetForegroundWindow() == target; })) {
    Fail("the window does not come to the foreground");
  }
  inputs.push_back(KeyInput(kSentinelKey, false));
  SendInputs(inputs);
  if (!WaitUntil([] { return GetKeyState(kSentinelKey) < 0; })) {
    Fail("the program did not read its keyboard input");
  }
  std::vector<INPUT> release{KeyInput(kSentinelKey, true)};
  SendInputs(release);
  if (!WaitUntil([] { return GetKeyState(kSentinelKey) >= 0; })) {
    Fail("the program did not read its keyboard input");
  }
}

void User::Click(HWND control) {
  // A click sent while a dialog that just closed still disables the window is lost.
  if (!WaitUntil([&] { return IsWindowEnabled(window_) != FALSE; })) {
    Fail("the window does not take input");
  }
  RECT rect;
  GetWindowRect(control, &rect);
  ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

void User::ClickAt(POINT point) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int x = point.x, y = point.y;
  // Every event carries the position: Wine may move the cursor back between down and up.
  auto mouse = [&](DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = (x * 65536 + width - 1) / width;
    input.mi.dy = (y * 65536 + height - 1) / height;
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
    return input;
  };
  Send({mouse(0), mouse(MOUSEEVENTF_LEFTDOWN), mouse(MOUSEEVENTF_LEFTUP)});
}

void PutOnClipboard(const std::wstring& text) {
  // Data can only be set while a window owns the clipboard: a message-only one of this program,
  // gone once the data is set: while it lives in this thread, which handles no messages, Wine
  // keeps another program's OpenClipboard waiting 5 s for it.
  const UniqueWindow owner(
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr));
  if (!WaitUntil([&] { return OpenClipboard(owner.get()) != FALSE; }))  // another may hold it
    FailWithLastError("cannot open the clipboard");
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  auto* chars = data ? static_cast<wchar_t*>(GlobalLock(data)) : nullptr;
  if (chars) {
    std::copy(text.c_str(), text.c_str() + text.size() + 1, chars);
    GlobalUnlock(data);
  }
  const bool put = chars && EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, data);
  if (!put && data)
    GlobalFree(data);  // the clipboard took it only if put
  CloseClipboard();
  if (!put)
    FailWithLastError("cannot put the text on the clipboard");
}

// --- the program --------------------------------------------------------------------------------
namespace {

std::filesystem::path ProgramBesideThisOne() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path() / L"Lumtex.exe";
}

}  // namespace

namespace {

bool IsLumtexMainWindow(HWND window) {
  return ClassName(window) != L"#32770" && Text(window) == kMainCaption;
}

}  // namespace

Lumtex::Lumtex(const std::filesystem::path& folder, std::optional<WORD> show)
    : Lumtex(folder, ProgramBesideThisOne(), show, IsLumtexMainWindow) {}

namespace {

std::filesystem::path CopyOfLumtex(const std::filesystem::path& program) {
  std::filesystem::copy_file(ProgramBesideThisOne(), program,
                             std::filesystem::copy_options::overwrite_existing);
  return program;
}

}  // namespace

Lumtex::Lumtex(const std::filesystem::path& folder, const std::filesystem::path& program)
    : Lumtex(folder, CopyOfLumtex(program), std::nullopt, IsLumtexMainWindow) {}

Lumtex::Lumtex(const std::filesystem::path& folder, const std::filesystem::path& program,
               const std::wstring& main_class)
    : Lumtex(folder, program, std::nullopt,
             [&](HWND window) { return ClassName(window) == main_class; }) {}

Lumtex::Lumtex(const std::filesystem::path& folder, const std::filesystem::path& program,
               std::optional<WORD> show, const std::function<bool(HWND)>& is_main) {
  std::wstring command_line = L"\"" + program.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (show) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = *show;
  }
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process_)) {
    FailWithLastError("cannot start " + program.string());
  }
  try {
    WaitForInputIdle(process_.hProcess, static_cast<DWORD>(kTimeout.count()));
    const bool minimised = show == SW_SHOWMINNOACTIVE || show == SW_SHOWMINIMIZED;
    auto find_main = [&] {
      for (HWND window : TopLevelWindows(!minimised)) {
        if (is_main(window))
          main_ = window;
      }
      return main_ != nullptr;
    };
    if (!WaitUntil(find_main)) {
      Fail("no main window; visible windows:" + Utf8(Captions(TopLevelWindows())));
    }
    user_.emplace(GetWindowThreadProcessId(main_, nullptr), main_);
  } catch (...) {
    TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    throw;
  }
}

Lumtex::~Lumtex() {
  user_.reset();
  if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, static_cast<DWORD>(kTimeout.count()));
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

HWND Lumtex::Memo() const {
  HWND memo = FindChild(main_, L"Edit");
  if (!memo)
    Fail("the main window has no edit area");
  return memo;
}

HWND Lumtex::Button(const std::wstring& caption) const {
  HWND button = FindChild(main_, L"Button", caption);
  if (!button)
    Fail("the main window has no button " + Utf8(caption));
  return button;
}

HWND Lumtex::Focus() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info);
  return info.hwndFocus;
}

std::vector<HWND> Lumtex::TopLevelWindows(bool visible_only) const {
  struct Search {
    DWORD process_id;
    bool visible_only;
    std::vector<HWND> found;
  } search{process_.dwProcessId, visible_only, {}};
  EnumWindows(
      [](HWND window, LPARAM data) {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s.process_id && (!s.visible_only || IsWindowVisible(window)))
          s.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND Lumtex::WaitForDialog(const std::function<bool(HWND)>& match) const {
  HWND dialog = nullptr;
  auto find = [&] {
    for (HWND window : TopLevelWindows()) {
      if (ClassName(window) == L"#32770" && match(window))
        dialog = window;
    }
    return dialog != nullptr;
  };
  if (!WaitUntil(find))
    Fail("no such dialog; visible windows:" + Utf8(Captions(TopLevelWindows())));
  return dialog;
}

HWND Lumtex::WaitForFileDialog() const {
  return WaitForDialog(IsFileDialog);
}

Lumtex::Box Lumtex::WaitForBox() const {
  HWND box = WaitForDialog(
      [](HWND dialog) { return !IsFileDialog(dialog) && FindChild(dialog, L"Button") != nullptr; });
  return {box, Text(box), DialogText(box)};
}

bool Lumtex::NoDialogIsOpen() const {
  for (HWND window : TopLevelWindows()) {
    if (ClassName(window) == L"#32770")
      return false;
  }
  return true;
}

void Lumtex::WaitUntilIdle(std::chrono::milliseconds timeout) const {
  auto idle = [&] { return NoDialogIsOpen() && IsWindowEnabled(main_) != FALSE; };
  // A message sent to the window is answered once the command has ended, or once it has opened
  // another box: so the check is repeated after it.
  do {
    if (!WaitUntil(idle, timeout))
      Fail("a dialog stays open:" + Utf8(Captions(TopLevelWindows())));
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(main_, WM_NULL, 0, 0, 0, static_cast<UINT>(timeout.count()), &result))
      FailWithLastError("the program does not answer");
  } while (!idle());
}

void Lumtex::WaitUntilPainted() const {
  auto nothing_left_to_paint = [](HWND window) {
    if (GetUpdateRect(window, nullptr, FALSE))
      return false;
    for (HWND child : Children(window)) {
      if (GetUpdateRect(child, nullptr, FALSE))
        return false;
    }
    return true;
  };
  // What is painted reaches the screen a little later: the screen itself is checked as well.
  auto shows_colour = [](const RECT& area, std::initializer_list<int> colours) {
    for (COLORREF pixel : ScreenPixels(area)) {
      for (int colour : colours) {
        if (pixel == GetSysColor(colour))
          return true;
      }
    }
    return false;
  };
  auto painted = [&] {
    if (!nothing_left_to_paint(main_))
      return false;
    RECT frame;
    GetWindowRect(main_, &frame);
    const int border = GetSystemMetrics(SM_CYFRAME);
    const RECT title{frame.left + border, frame.top + border, frame.right - border,
                     frame.top + border + GetSystemMetrics(SM_CYCAPTION) - 1};
    if (!shows_colour(title, {COLOR_CAPTIONTEXT, COLOR_INACTIVECAPTIONTEXT}))
      return false;
    for (HWND child : Children(main_)) {
      if (ClassName(child) != L"Button")
        continue;
      RECT face;
      GetWindowRect(child, &face);
      InflateRect(&face, -3, -3);
      if (!shows_colour(face, {COLOR_BTNTEXT}))
        return false;
    }
    return true;
  };
  if (!WaitUntil(painted))
    Fail("the main window is not painted");
}

void Lumtex::ChooseFile(const std::wstring& button_caption, const std::filesystem::path& file) {
  User().Click(Button(button_caption));
  EnterFileName(WaitForFileDialog(), file);
}

bool Lumtex::EndSession() const {
  const std::vector<HWND> windows = TopLevelWindows(false);
  bool agreed = true;
  for (HWND window : windows) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                             static_cast<UINT>(kTimeout.count()), &answer) ||
        !answer) {
      agreed = false;
    }
  }
  for (HWND window : windows) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_ENDSESSION, agreed, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                        static_cast<UINT>(kTimeout.count()), &ignored);
  }
  return agreed;
}

bool Lumtex::WaitForExit(std::chrono::milliseconds timeout) const {
  return WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) ==
         WAIT_OBJECT_0;
}

DWORD Lumtex::ExitCode() const {
  DWORD code = 0;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

PROCESS_MEMORY_COUNTERS Lumtex::Memory() const {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process_.hProcess, &counters, sizeof counters))
    FailWithLastError("cannot read the program's memory");
  return counters;
}

// --- screenshots --------------------------------------------------------------------------------
namespace {

// A copy of a rectangle of the screen: 32-bit pixels, top row first.
struct ScreenCapture {
  BITMAPINFOHEADER header;
  UniqueBitmap bitmap;
  const RGBQUAD* pixels;
};

ScreenCapture CaptureScreen(const RECT& area) {
  const int width = area.right - area.left, height = area.bottom - area.top;
  ScreenDc screen;
  UniqueDc memory(CreateCompatibleDC(screen.get()));
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!memory || !bitmap)
    FailWithLastError("cannot make a bitmap of the screen");
  const HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
  BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY);
  SelectObject(memory.get(), previous);
  GdiFlush();
  return {info.bmiHeader, std::move(bitmap), static_cast<const RGBQUAD*>(bits)};
}

}  // namespace

// The screen's pixels carry a fourth byte that the screen leaves undefined (some are 0, some 255):
// a 32-bit file would pass it on as transparency. The file holds the three colour bytes alone,
// each row padded to four bytes.
void SaveScreenshot(const std::filesystem::path& file, std::optional<RECT> area) {
  const ScreenCapture capture = CaptureScreen(
      area.value_or(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
  const LONG width = capture.header.biWidth, height = -capture.header.biHeight;
  const DWORD row_size = (static_cast<DWORD>(width) * 3 + 3) & ~DWORD{3};
  std::string rows(static_cast<std::size_t>(row_size) * height, '\0');
  for (LONG y = 0; y < height; ++y) {
    char* out = rows.data() + static_cast<std::size_t>(row_size) * y;
    for (LONG x = 0; x < width; ++x) {
      const RGBQUAD& pixel = capture.pixels[static_cast<std::size_t>(y) * width + x];
      *out++ = static_cast<char>(pixel.rgbBlue);
      *out++ = static_cast<char>(pixel.rgbGreen);
      *out++ = static_cast<char>(pixel.rgbRed);
    }
  }
  BITMAPINFOHEADER info = capture.header;
  info.biBitCount = 24;
  info.biSizeImage = static_cast<DWORD>(rows.size());
  const DWORD offset = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  const BITMAPFILEHEADER header{0x4D42, offset + info.biSizeImage, 0, 0, offset};
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(reinterpret_cast<const char*>(&info), sizeof info);
  out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
  if (!out.flush())
    Fail("cannot write " + file.string());
}

std::vector<COLORREF> ScreenPixels(const RECT& area) {
  const ScreenCapture capture = CaptureScreen(area);
  const std::size_t count =
      static_cast<std::size_t>(area.right - area.left) * (area.bottom - area.top);
  std::vector<COLORREF> pixels;
  pixels.reserve(count);
  for (const RGBQUAD* pixel = capture.pixels; pixel != capture.pixels + count; ++pixel)
    pixels.push_back(RGB(pixel->rgbRed, pixel->rgbGreen, pixel->rgbBlue));
  return pixels;
}

std::vector<COLORREF> SystemIconPixels(LPCWSTR id, COLORREF background) {
  const int size = GetSystemMetrics(SM_CXICON);
  ScreenDc screen;
  UniqueDc memory(CreateCompatibleDC(screen.get()));
  UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), size, size));
  if (!memory || !bitmap)
    FailWithLastError("cannot make a bitmap for an icon");
  const HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
  const UniqueBrush brush(CreateSolidBrush(background));
  const RECT all{0, 0, size, size};
  FillRect(memory.get(), &all, brush.get());
  DrawIconEx(memory.get(), 0, 0, LoadIconW(nullptr, id), size, size, 0, nullptr, DI_NORMAL);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x)
      pixels.push_back(GetPixel(memory.get(), x, y));
  }
  SelectObject(memory.get(), previous);
  return pixels;
}

std::filesystem::path ArtifactsFolder() {
  const auto folder = std::filesystem::current_path() / L"artifacts";
  std::filesystem::create_directories(folder);
  return folder;
}

// --- settings -----------------------------------------------------------------------------------
ScreenDpi::ScreenDpi(DWORD dpi) {
  Set(dpi);
}
ScreenDpi::~ScreenDpi() {
  Set(96);
}

void ScreenDpi::Set(DWORD dpi) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &opened, nullptr) != ERROR_SUCCESS) {
    Fail("cannot open the desktop settings");
  }
  UniqueKey key(opened);
  if (RegSetValueExW(key.get(), L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                     sizeof dpi) != ERROR_SUCCESS) {
    Fail("cannot set the screen resolution");
  }
}

int TextHeightOfZero(const std::wstring& face, int font_height) {
  UniqueFont font(CreateFontW(font_height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
  ScreenDc screen;
  const HGDIOBJ previous = SelectObject(screen.get(), font.get());
  SIZE size{};
  GetTextExtentPoint32W(screen.get(), L"0", 1, &size);
  SelectObject(screen.get(), previous);
  return size.cy;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty())
    return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

std::wstring Utf16(const std::string& text) {
  if (text.empty())
    return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(size, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Windows1250(const std::wstring& text) {
  const int size = WideCharToMultiByte(1250, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                       0, nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(1250, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

// --- the Linux side -----------------------------------------------------------------------------
std::filesystem::path FromLinuxPath(const std::string& path) {
  // With backslashes only: the file dialogs refuse a name with "/" in it.
  return (std::filesystem::path(L"Z:\\") / std::filesystem::path(path).relative_path())
      .make_preferred();
}

std::optional<std::string> LinuxPath(const std::filesystem::path& path) {
  using UnixFileName = char*(CDECL*)(const wchar_t*);
  const auto unix_file_name = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (!unix_file_name)
    return std::nullopt;
  char* name = unix_file_name(path.c_str());
  if (!name)
    Fail("no Linux path for " + path.string());
  std::string linux_path = name;
  HeapFree(GetProcessHeap(), 0, name);
  return linux_path;
}

std::optional<std::string> LinuxCommandOutput(const std::string& command) {
  static int count = 0;
  const auto output = std::filesystem::temp_directory_path() /
                      (L"lumtex-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                       std::to_wstring(++count) + L".out");
  const auto part = std::filesystem::path(output).replace_extension(L".part");
  const auto unix_output = LinuxPath(output), unix_part = LinuxPath(part);
  if (!unix_output)
    return std::nullopt;
  std::filesystem::remove(output);
  const std::string script = "{ " + command + "; } > '" + *unix_part + "' 2>&1; mv '" + *unix_part +
                             "' '" + *unix_output + "'";

  // Wine starts a Linux program like a Windows one, but its process handle does not wait for it:
  // the output file appears, renamed, once the command has ended.
  std::wstring command_line = L"/bin/sh -c \"" + std::filesystem::path(script).wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(L"Z:\\bin\\sh", command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    FailWithLastError("cannot start /bin/sh");
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (!WaitUntil([&] { return std::filesystem::exists(output); }, 6 * kTimeout))
    Fail("no output from " + command);
  std::string text = support::ReadBytes(output);
  std::filesystem::remove(output);
  return text;
}

}  // namespace e2e
