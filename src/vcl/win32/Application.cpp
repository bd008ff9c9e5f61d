// The application object on Win32. Sections: the application's window; TApplication; the run
// loop.
#include "Win32Common.h"

// After windows.h, which it needs.
#include <commctrl.h>

namespace {

constexpr wchar_t kWindowClass[] = L"LumtexApplication";

}  // namespace

// ---- The application's window -------------------------------------------------------------------

// The window is never seen itself: it has no size. It owns the forms and, being the only window
// without an owner, carries the taskbar button, labelled with the title.
TApplication::Peer::Peer(TApplication& owner)
    : application(owner),
      bigIcon(LoadIconResource("MAINICON", SM_CXICON, SM_CYICON)),
      smallIcon(LoadIconResource("MAINICON", SM_CXSMICON, SM_CYSMICON)) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = PeerWindowProc<Peer>;
  windowClass.hInstance = ModuleInstance();
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);
  if (!CreateWindowExW(0, kWindowClass, Widen(owner.Title()).c_str(),
                       WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                       GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                       nullptr, nullptr, ModuleInstance(), this))
    throw EWindowCreationError();
  if (bigIcon)
    SendMessageW(window.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon.get()));
  if (smallIcon)
    SendMessageW(window.get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon.get()));
}

void TApplication::Peer::ShowMainForm(int showState) {
  HWND main = MainWindow();
  switch (showState) {
    case SW_SHOWMAXIMIZED:
      ShowWindow(main, SW_SHOWMAXIMIZED);
      break;
    case SW_SHOWMINNOACTIVE:
      Minimize();
      return;
    default:
      ShowWindow(main, SW_SHOWNORMAL);
      break;
  }
  ShowWindow(window.get(), SW_SHOWNOACTIVATE);
}

// A minimised program is its taskbar button alone: the main form is hidden, not minimised, since
// an owned window has no button of its own to shrink to.
void TApplication::Peer::Minimize() {
  if (HWND main = MainWindow())
    ShowWindow(main, SW_HIDE);
  ShowWindow(window.get(), SW_MINIMIZE);
}

void TApplication::Peer::Restore() {
  ShowWindow(window.get(), SW_RESTORE);
  if (HWND main = MainWindow()) {
    ShowWindow(main, SW_SHOW);
    SetForegroundWindow(GetLastActivePopup(main));  // a dialog that was open stays in front
  }
}

void TApplication::Peer::CentreOnMonitorOf(HWND other) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!other || !GetMonitorInfoW(MonitorFromWindow(other, MONITOR_DEFAULTTONEAREST), &monitor))
    return;
  const RECT& area = monitor.rcWork;
  SetWindowPos(window.get(), nullptr, (area.left + area.right) / 2, (area.top + area.bottom) / 2, 0,
               0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TApplication::Peer::Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:  // "Close" on the taskbar button, or another program's request
      if (TForm* main = application.MainForm())
        main->Close();
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
          Minimize();
          return 0;
        case SC_RESTORE:
          Restore();
          return 0;
      }
      break;
    case WM_SETFOCUS:  // activated through the taskbar: the form or its open dialog takes over
      if (HWND main = MainWindow(); main && !IsIconic(hwnd) && IsWindowVisible(main)) {
        HWND target = GetLastActivePopup(main);
        if (IsWindowEnabled(target))
          SetActiveWindow(target);
      }
      return 0;
    case WM_QUERYENDSESSION:  // the close query alone answers: it always agrees
      return TRUE;
    case WM_ENDSESSION:
      if (wParam)
        application.Terminate();
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---- TApplication -------------------------------------------------------------------------------

TProgramNaming PlatformProgramNaming() {
  return TProgramNaming::KeepsCase;
}

PeerPtr<TApplication::Peer> TApplication::NewPeer(TApplication& application) {
  return MakePeer<Peer>(application);
}

void TApplication::Initialize() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
}

void TApplication::Terminate() {
  PostQuitMessage(0);
}

namespace {

UINT MessageBoxStyle(MsgBox::Flags flags) {
  UINT style = flags.buttons == MsgBox::Buttons::YesNo ? MB_YESNO : MB_OK;
  switch (flags.icon) {
    case MsgBox::Icon::None:
      break;
    case MsgBox::Icon::Error:
      style |= MB_ICONERROR;
      break;
    case MsgBox::Icon::Question:
      style |= MB_ICONQUESTION;
      break;
    case MsgBox::Icon::Warning:
      style |= MB_ICONWARNING;
      break;
  }
  return style;
}

}  // namespace

// Before the application object exists, or after it failed to be made, the box has no owner.
// Owned by the application's window, it is centred on the monitor of the form it stands for.
int SystemMessageBox(const std::string& text, const std::string& caption, MsgBox::Flags flags) {
  HWND owner = BoxOwner();
  if (owner && owner == ApplicationWindow())
    Application->GetPeer().CentreOnMonitorOf(MainWindow());
  ModalScope modal(owner);
  return MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), MessageBoxStyle(flags));
}

// ---- The run loop -------------------------------------------------------------------------------

void TApplication::RunLoop() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  peer_->ShowMainForm((startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow
                                                               : SW_SHOWDEFAULT);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TForm::Peer* form = FormPeerOf(GetAncestor(msg.hwnd, GA_ROOT));
    if (form && form->DialogKey(msg))
      continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}
