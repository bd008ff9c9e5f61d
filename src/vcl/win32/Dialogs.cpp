// The standard dialogs and the notice box on Win32. Sections: placement of dialogs; the file
// dialogs; the colour dialog; the print dialog; the notice box.
#include <algorithm>
#include <iterator>
#include <utility>

#include "Dialogs.h"
#include "Win32Common.h"

// After windows.h, which it needs.
#include <commdlg.h>

namespace {

// ---- Placement of dialogs -----------------------------------------------------------------------

// While it lives, the first dialog that the thread opens is kept at DialogPosition on the monitor
// of `window`, whatever size it gives itself while it opens, until the user moves or sizes it.
class DialogPlacement {
 public:
  explicit DialogPlacement(HWND window) {
    monitor_.cbSize = sizeof monitor_;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor_))
      return;
    current_ = this;
    hook_.reset(SetWindowsHookExW(WH_CALLWNDPROCRET, Hook, nullptr, GetCurrentThreadId()));
  }
  ~DialogPlacement() { current_ = nullptr; }
  DialogPlacement(const DialogPlacement&) = delete;
  DialogPlacement& operator=(const DialogPlacement&) = delete;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && current_)
      current_->Follow(*reinterpret_cast<CWPRETSTRUCT*>(lParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static bool IsTopLevelDialog(HWND window) {
    wchar_t windowClass[8] = {};
    GetClassNameW(window, windowClass, 8);
    return std::wstring_view(windowClass) == L"#32770" &&
           !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
  }

  void Follow(const CWPRETSTRUCT& message) {
    if (message.message == WM_ENTERSIZEMOVE && message.hwnd == dialog_)
      userPlaced_ = true;
    if (message.message != WM_WINDOWPOSCHANGED || userPlaced_)
      return;
    if (!dialog_ && IsTopLevelDialog(message.hwnd))
      dialog_ = message.hwnd;
    if (message.hwnd != dialog_)
      return;
    const auto& position = *reinterpret_cast<const WINDOWPOS*>(message.lParam);
    const RECT& area = monitor_.rcMonitor;
    const TPoint place =
        DialogPosition({area.left, area.top, area.right - area.left, area.bottom - area.top},
                       position.cx, position.cy);
    if (position.x != place.X || position.y != place.Y)
      SetWindowPos(dialog_, nullptr, place.X, place.Y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  static inline DialogPlacement* current_ = nullptr;
  MONITORINFO monitor_{};
  HWND dialog_ = nullptr;
  bool userPlaced_ = false;
  UniqueHook hook_;
};

// Runs a standard dialog owned by `owner`, modal to the whole program and placed by the rule above
// on the monitor of the main form.
template <class Dialog>
auto RunStandardDialog(HWND owner, Dialog&& dialog) {
  ModalScope modal(owner);
  DialogPlacement placement(MainWindow());
  return dialog();
}

// ---- File dialogs -------------------------------------------------------------------------------

// Room for the longest path that the system takes.
constexpr std::size_t kPathCapacity = 32768;

constexpr std::pair<TOpenOption, DWORD> kOpenFlags[] = {
    {ofOverwritePrompt, OFN_OVERWRITEPROMPT}, {ofHideReadOnly, OFN_HIDEREADONLY},
    {ofFileMustExist, OFN_FILEMUSTEXIST},     {ofPathMustExist, OFN_PATHMUSTEXIST},
    {ofEnableSizing, OFN_ENABLESIZING},
};

constexpr std::pair<TColorDialogOption, DWORD> kColorFlags[] = {
    {TColorDialogOption::cdFullOpen, CC_FULLOPEN},
    {TColorDialogOption::cdPreventFullOpen, CC_PREVENTFULLOPEN},
    {TColorDialogOption::cdShowHelp, CC_SHOWHELP},
    {TColorDialogOption::cdSolidColor, CC_SOLIDCOLOR},
    {TColorDialogOption::cdAnyColor, CC_ANYCOLOR},
};

template <class Options, class Table>
DWORD FlagsOf(Options options, const Table& table) {
  DWORD flags = 0;
  for (const auto& [option, flag] : table)
    if (options.Contains(option))
      flags |= flag;
  return flags;
}

// An empty text is no text at all for the dialogs: they then use their own defaults.
const wchar_t* OrNull(const std::wstring& text) {
  return text.empty() ? nullptr : text.c_str();
}

}  // namespace

std::optional<TOpenDialog::Answer> TOpenDialog::DoExecute(const Request& request) {
  std::wstring filter;  // "description\0pattern\0...\0"
  for (const TFilterEntry& entry : request.filter) {
    filter += Widen(entry.description) + L'\0';
    filter += Widen(entry.pattern) + L'\0';
  }
  std::wstring file = request.fileName.wstring();
  file.resize(kPathCapacity, L'\0');
  file.back() = L'\0';
  const std::wstring defaultExt = Widen(request.defaultExt);
  const std::wstring title = Widen(request.title);
  const std::wstring initialDir = request.initialDir.wstring();

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = MainWindow();
  dialog.lpstrFilter = OrNull(filter);
  dialog.nFilterIndex = request.filterIndex;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = OrNull(initialDir);
  dialog.lpstrTitle = OrNull(title);
  dialog.lpstrDefExt = OrNull(defaultExt);
  dialog.Flags = OFN_EXPLORER | FlagsOf(request.options, kOpenFlags);
  const bool confirmed = RunStandardDialog(dialog.hwndOwner, [&] {
    return request.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  });
  if (!confirmed)
    return std::nullopt;
  return Answer{std::filesystem::path(file.c_str()), static_cast<int>(dialog.nFilterIndex)};
}

// ---- The colour dialog --------------------------------------------------------------------------

std::optional<TColorDialog::Answer> TColorDialog::DoExecute() {
  COLORREF custom[16];  // empty slots go as they are, all ones
  std::copy(CustomColors.begin(), CustomColors.end(), custom);
  CHOOSECOLORW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = MainWindow();
  dialog.rgbResult = ColorToRGB(Color);
  dialog.lpCustColors = custom;
  dialog.Flags = CC_RGBINIT | FlagsOf(Options, kColorFlags);
  if (!RunStandardDialog(dialog.hwndOwner, [&] { return ChooseColorW(&dialog); }))
    return std::nullopt;
  Answer answer{dialog.rgbResult, {}};
  std::copy(std::begin(custom), std::end(custom), answer.customColors.begin());
  return answer;
}

// ---- The print dialog ---------------------------------------------------------------------------

PeerPtr<TPrintDialog::Peer> TPrintDialog::NewPeer(TPrintDialog&) {
  return MakePeer<Peer>();
}

// The dialog starts on the printer and settings of its last use. It may free the blocks it is
// given and hand back new ones: the peer owns whatever it hands back. The number of copies and
// their collation go into the printer's settings, where the printer's device context prints them
// and the next use finds them.
bool TPrintDialog::Execute() {
  PRINTDLGW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = MainWindow();
  dialog.hDevMode = peer_->devMode.get();
  dialog.hDevNames = peer_->devNames.get();
  // The whole text is printed: the dialog offers no selection and no page range.
  dialog.Flags = PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOSELECTION | PD_NOPAGENUMS;
  const bool confirmed = RunStandardDialog(dialog.hwndOwner, [&] { return PrintDlgW(&dialog); });
  for (auto [owner, handed] :
       {std::pair{&peer_->devMode, dialog.hDevMode}, std::pair{&peer_->devNames, dialog.hDevNames}})
    if (handed != owner->get()) {
      (void)owner->release();  // the dialog has freed it
      owner->reset(handed);
    }
  peer_->printer.reset(dialog.hDC);
  return confirmed;
}

// ---- The notice box -----------------------------------------------------------------------------

namespace {

constexpr WORD kTextId = 0xFFFF;  // the id that the system's message boxes give their text

// The notice box is a dialog built in memory: the text and an "OK" button, laid out by the size of
// the text when the dialog opens.
class NoticeBox {
 public:
  explicit NoticeBox(const std::string& text) : text_(Widen(text)) {}

  void Run() {
    const std::vector<WORD> dialogTemplate = Template();
    HWND owner = BoxOwner();
    ModalScope modal(owner);
    DialogBoxIndirectParamW(ModuleInstance(),
                            reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()), owner,
                            DialogProc, reinterpret_cast<LPARAM>(this));
  }

 private:
  static std::vector<WORD> Template() {
    std::vector<WORD> words;
    auto add = [&](std::initializer_list<WORD> values) {
      for (WORD value : values)
        words.push_back(value);
    };
    auto dword = [&](DWORD value) { add({LOWORD(value), HIWORD(value)}); };
    auto item = [&](DWORD style, WORD id, WORD windowClass) {
      if (words.size() % 2)
        words.push_back(0);  // items start on a DWORD boundary
      dword(WS_CHILD | WS_VISIBLE | style);
      dword(0);                          // extended style
      add({0, 0, 0, 0, id});             // bounds (set later), id
      add({0xFFFF, windowClass, 0, 0});  // class atom, no text, no data
    };
    dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    dword(0);                                           // extended style
    add({2, 0, 0, 0, 0});                               // two items, bounds (set later)
    add({0, 0, 0});                                     // no menu, the dialog class, no caption
    item(SS_LEFT | SS_NOPREFIX, kTextId, 0x0082);       // static
    item(WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 0x0080);  // button
    return words;
  }

  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
      case WM_INITDIALOG:
        return Guarded([&] {
          reinterpret_cast<NoticeBox*>(lParam)->Layout(dialog);
          return TRUE;  // the focus goes to the button
        });
      case WM_COMMAND:  // OK, Enter, Esc and the close box all dismiss it
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
          EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
  }

  // Margins and the button's size follow the message font, as dialog units would.
  void Layout(HWND dialog) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    font_.reset(CreateFontIndirectW(&metrics.lfMessageFont));
    HWND text = GetDlgItem(dialog, kTextId);
    HWND button = GetDlgItem(dialog, IDOK);
    for (HWND control : {text, button})
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    SetWindowTextW(dialog, Widen(ApplicationTitle()).c_str());
    SetWindowTextW(text, text_.c_str());
    SetWindowTextW(button, L"OK");

    ScreenDC dc(font_.get());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc.get(), &tm);
    const int margin = tm.tmHeight;
    const int buttonWidth = MulDiv(50, tm.tmAveCharWidth, 4);
    const int buttonHeight = MulDiv(14, tm.tmHeight, 8);
    const TRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT textBounds{0, 0, NoticeTextWidth(screen), 0};
    DrawTextW(dc.get(), text_.c_str(), static_cast<int>(text_.size()), &textBounds,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    const int textWidth = textBounds.right;
    const int textHeight = textBounds.bottom;

    const int clientWidth = std::max(textWidth, buttonWidth) + 2 * margin;
    const int clientHeight = 3 * margin + textHeight + buttonHeight;
    MoveWindow(text, margin, margin, textWidth, textHeight, FALSE);
    MoveWindow(button, (clientWidth - buttonWidth) / 2, 2 * margin + textHeight, buttonWidth,
               buttonHeight, FALSE);
    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&outer, GetWindowLongW(dialog, GWL_STYLE), FALSE,
                       GetWindowLongW(dialog, GWL_EXSTYLE));
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const TPoint place = NoticePosition(screen, width, height);
    SetWindowPos(dialog, nullptr, place.X, place.Y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  std::wstring text_;
  UniqueFont font_;
};

}  // namespace

void ShowMessage(const std::string& text) {
  NoticeBox(text).Run();
}
