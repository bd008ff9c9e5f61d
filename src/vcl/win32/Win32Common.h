// The Win32 backend. Implemented here: the form as a window of our own class with the system's
// scroll bars; the edit area as the system's edit control (its own keys, mouse, clipboard and its
// one step of undo; we keep what enters it to what Windows-1250 holds); the push button as the
// system's button; the file, colour and print dialogs as the system's common dialogs; the message
// box as the system's; the notice box as a dialog of our own; printing through GDI; the run loop
// over the thread's message queue. Everything else is the common half's.
//
// What the parts of the Win32 backend share. Sections: owners of handles; text conversion;
// guarded message handlers; the modal scope; the peers of the application, forms and controls.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"

// ---- Owners of handles --------------------------------------------------------------------------

template <auto Free>
struct HandleDeleter {
  template <class Handle>
  void operator()(Handle handle) const {
    Free(handle);
  }
};

template <class Handle, auto Free>
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleDeleter<Free>>;

using UniqueFont = UniqueHandle<HFONT, DeleteObject>;
using UniqueBrush = UniqueHandle<HBRUSH, DeleteObject>;
using UniqueIcon = UniqueHandle<HICON, DestroyIcon>;
using UniqueMenu = UniqueHandle<HMENU, DestroyMenu>;
using UniqueWindow = UniqueHandle<HWND, DestroyWindow>;
using UniqueHook = UniqueHandle<HHOOK, UnhookWindowsHookEx>;
using UniqueLocal = UniqueHandle<HLOCAL, LocalFree>;
using UniqueGlobal = UniqueHandle<HGLOBAL, GlobalFree>;
using UniqueDC = UniqueHandle<HDC, DeleteDC>;

// A screen device context, optionally with a font selected into it.
class ScreenDC {
 public:
  explicit ScreenDC(HFONT font = nullptr);
  ~ScreenDC();
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ oldFont_ = nullptr;
};

// ---- Text ---------------------------------------------------------------------------------------

// The program's own texts are UTF-8; Win32 takes UTF-16.
std::wstring Widen(std::string_view utf8);

// ---- Resources ----------------------------------------------------------------------------------

// The face in which `font` shows on the screen: its own name, or where that face is missing the
// one that stands in for it. The printer takes the same face, so that it prints what the user sees.
std::wstring ScreenFace(const TFont& font);
// `font` in `face` at `height` (negative: character height in the device's pixels).
UniqueFont CreateFontWithFace(const TFont& font, int height, const std::wstring& face);
// `font` for the screen, in its ScreenFace.
UniqueFont CreateFontFor(const TFont& font);
// The height of "0" in `font`, in pixels.
int MeasureTextHeight(HFONT font);

HINSTANCE ModuleInstance();
// The icon resource `name` of the executable at the size of the given system metrics; null when
// there is none.
UniqueIcon LoadIconResource(const std::string& name, int widthMetric, int heightMetric);

// ---- Guarded message handlers -------------------------------------------------------------------

// Runs a message handler. A failure stops here: it is shown (ReportFailure), the program goes on,
// and the message gets `failed` as its result.
template <class Handler>
LRESULT Guarded(Handler&& handler, LRESULT failed = 0) noexcept {
  try {
    return handler();
  } catch (...) {
    ReportFailure();
    return failed;
  }
}

// The window procedure of a window class whose windows belong to a peer object: the peer given
// at creation is kept with the window, gets every message through its Handle, and is forgotten on
// WM_NCDESTROY, when it gives up its owning handle `window`.
template <class Peer>
LRESULT CALLBACK PeerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* created = static_cast<Peer*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    created->window.reset(hwnd);
  }
  auto* peer = reinterpret_cast<Peer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCDESTROY && peer) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    (void)peer->window.release();
  }
  if (!peer)
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  return Guarded([&] { return peer->Handle(hwnd, msg, wParam, lParam); });
}

// ---- Modal scope --------------------------------------------------------------------------------

// While it lives, the program's visible windows other than `owner` take no input. The owner is
// the window of a system box or dialog that runs inside the scope: the box disables its owner
// itself and enables it again before it goes, so that the system hands the activation back to the
// owner. An owner that is still disabled then would make the system activate a window of another
// program, from where the program cannot take the front back. Afterwards the windows are enabled
// again, and the window that was active gets the activation and its keyboard focus back.
class ModalScope {
 public:
  explicit ModalScope(HWND owner);
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  HWND active_;
  HWND focus_;
  std::vector<HWND> disabled_;
};

// The main form's window, or null while there is none.
HWND MainWindow();
// The application's window, which owns the forms; null before the application exists.
HWND ApplicationWindow();
// The owner of a question or notice box, which stays in front of it: the thread's active window,
// else the main form while it shows, else the application's window (before the form shows, or
// while the program is minimised).
HWND BoxOwner();

// ---- Peers --------------------------------------------------------------------------------------

// The backend's side of a control: a child window of its form.
struct ControlPeer {
  virtual ~ControlPeer();
  // Creates the control's window in `parent`; a control without a font of its own shows its
  // text in `parentFont`.
  virtual void CreateWindowIn(HWND parent, int id, HFONT parentFont) = 0;
  // A WM_COMMAND notification from the control's window.
  virtual void Command(WORD) {}
  // WM_CTLCOLOREDIT: sets the colours in `dc` and returns the background brush.
  virtual HBRUSH ControlColor(HDC) { return nullptr; }
  // What Enter does while the control has the focus: a button is pressed; false for a control
  // that takes Enter as input.
  virtual bool Press() { return false; }

  HWND window = nullptr;  // owned by the parent window
};

// The peer of a control of the kinds this backend knows; null for any other. The template's
// instance is made where the peers are defined.
extern template ControlPeer* PeerOf<ControlPeer>(TControl& control);
inline ControlPeer* PeerOf(TControl& control) {
  return PeerOf<ControlPeer>(control);
}
// The peer of a control window created by this backend; null for any other window.
ControlPeer* PeerOfWindow(HWND window);

struct TForm::Peer {
  explicit Peer(TForm& owner) : form(owner) {}

  void Create();
  // Tab, Shift+Tab and Enter on a button, for a key message bound for one of the form's
  // controls; true when the key was used.
  bool DialogKey(const MSG& msg);

  TForm& form;
  UniqueFont font;
  UniqueBrush background;
  UniqueIcon bigIcon;
  UniqueIcon smallIcon;
  UniqueWindow window;  // last, so that it goes before what it uses

 private:
  template <class Peer>
  friend LRESULT CALLBACK PeerWindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void ScaleToScreen();
  UniqueMenu BuildMenu();
  void AppendMenuItems(HMENU menu, const TMenuItem& parent);
  void CreateControls();
  std::vector<TControl*> TabOrder() const;
  void FocusNext(HWND from, bool forward);
  void RestoreFocus();
  void UpdateScrollBars();
  void ScrollTo(int bar, int position);
  void Scroll(int bar, WORD request);

  HWND focused_ = nullptr;  // the control that had the focus when the window was deactivated
  TSize scrollRange_{0, 0};
  POINT scrolled_{};
  std::vector<TMenuItem*> menuCommands_;  // menu command id - kFirstMenuCommand is the index
};

// What the print dialog's last use chose: the printer and its settings, which its next use starts
// with, and the printer's device context, null when the dialog could not make one.
struct TPrintDialog::Peer {
  UniqueGlobal devMode;   // DEVMODEW: the printer's settings
  UniqueGlobal devNames;  // DEVNAMES: which printer
  UniqueDC printer;
};

// The form whose window `window` is; null for any other window.
TForm::Peer* FormPeerOf(HWND window);

struct TApplication::Peer {
  explicit Peer(TApplication& owner);

  void ShowMainForm(int showState);
  void Minimize();
  void Restore();
  // Moves the window, which has no size, to the middle of the monitor of `window`, where the
  // message boxes it owns then appear.
  void CentreOnMonitorOf(HWND window);

  TApplication& application;
  UniqueIcon bigIcon;
  UniqueIcon smallIcon;
  UniqueWindow window;

 private:
  template <class Peer>
  friend LRESULT CALLBACK PeerWindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};
