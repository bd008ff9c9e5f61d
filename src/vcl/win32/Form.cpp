// Forms on Win32. Sections: the window class; creation (scaling, menu, controls); keyboard focus;
// the window's own scroll bars; messages; TForm.
#include <algorithm>

#include "Win32Common.h"

namespace {

constexpr wchar_t kWindowClass[] = L"LumtexForm";
constexpr UINT kFirstMenuCommand = 0x1000;  // control ids stay below it
constexpr int kScrollLine = 8;

void RegisterFormClass() {
  static const ATOM registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = PeerWindowProc<TForm::Peer>;
    windowClass.hInstance = ModuleInstance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass);
  }();
  if (!registered)
    throw EWindowCreationError("Error creating window class");
}

}  // namespace

// A window counts as a form only if its window procedure is the one registered here. That check
// must come before the user data is read, since other windows may keep something quite different
// there. Null and foreign windows, such as the standard dialogs, give null.
TForm::Peer* FormPeerOf(HWND window) {
  if (!window || GetWindowLongPtrW(window, GWLP_WNDPROC) !=
                     reinterpret_cast<LONG_PTR>(&PeerWindowProc<TForm::Peer>))
    return nullptr;
  return reinterpret_cast<TForm::Peer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// ---- Creation -----------------------------------------------------------------------------------

void TForm::Peer::Create() {
  RegisterFormClass();
  ScaleToScreen();
  background.reset(CreateSolidBrush(ColorToRGB(form.Color)));
  UniqueMenu menu = BuildMenu();
  // The stored bounds are those of the outer frame.
  if (!CreateWindowExW(0, kWindowClass, Widen(form.Caption).c_str(),
                       WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, form.Left, form.Top, form.Width,
                       form.Height, ApplicationWindow(), menu.get(), ModuleInstance(), this))
    throw EWindowCreationError();
  (void)menu.release();  // the window owns it now
  bigIcon = LoadIconResource(form.Icon, SM_CXICON, SM_CYICON);
  smallIcon = LoadIconResource(form.Icon, SM_CXSMICON, SM_CYSMICON);
  SendMessageW(window.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon.get()));
  SendMessageW(window.get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon.get()));
  SendMessageW(window.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  CreateControls();
  UpdateScrollBars();
}

// The form scales its layout (TForm::ScaleFontToScreen, ScaleControls); the screen's resolution
// and the font's text height are measured here.
void TForm::Peer::ScaleToScreen() {
  int dpi;
  {
    ScreenDC dc;
    dpi = GetDeviceCaps(dc.get(), LOGPIXELSY);
  }
  // Each step feeds the next: the font is made from the form's scaled font settings, and its
  // measured text height then scales the controls. Create needs both results, the font for the
  // controls and the range for the scroll bars.
  form.ScaleFontToScreen(dpi);
  font = CreateFontFor(form.Font());
  scrollRange_ = form.ScaleControls(MeasureTextHeight(font.get()), dpi);
}

// The bar is attached even when it shows no item (TMainMenu::Items).
UniqueMenu TForm::Peer::BuildMenu() {
  if (!form.Menu)
    return nullptr;
  UniqueMenu bar(CreateMenu());
  if (!bar)
    throw EWindowCreationError("Error creating menu");
  AppendMenuItems(bar.get(), form.Menu->Items());
  return bar;
}

void TForm::Peer::AppendMenuItems(HMENU menu, const TMenuItem& parent) {
  for (TMenuItem* item : parent.VisibleItems()) {
    const std::wstring caption = Widen(item->Caption);
    if (item->IsSeparator()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!item->Items().empty()) {
      UniqueMenu submenu(CreatePopupMenu());
      if (!submenu)
        throw EWindowCreationError("Error creating menu");
      AppendMenuItems(submenu.get(), *item);
      if (AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu.get()), caption.c_str()))
        (void)submenu.release();
    } else {
      menuCommands_.push_back(item);
      AppendMenuW(menu, MF_STRING, kFirstMenuCommand + menuCommands_.size() - 1, caption.c_str());
    }
  }
}

void TForm::Peer::CreateControls() {
  int id = 1;
  // Controls without a peer get no window and use up no id.
  for (TControl* control : form.ChildControls())
    if (ControlPeer* peer = PeerOf(*control))
      peer->CreateWindowIn(window.get(), id++, font.get());
}

// ---- Keyboard focus -----------------------------------------------------------------------------

// Tab visits the controls whose windows are there, enabled and visible.
std::vector<TControl*> TForm::Peer::TabOrder() const {
  // The sequence is worked out afresh on each call, so it follows controls being enabled, hidden
  // or destroyed. Callers use PeerOf on the result without a null check, relying on this filter.
  return form.TabSequence([](TControl& control) {
    ControlPeer* peer = PeerOf(control);
    return peer && peer->window && IsWindowEnabled(peer->window) && IsWindowVisible(peer->window);
  });
}

void TForm::Peer::FocusNext(HWND from, bool forward) {
  const std::vector<TControl*> order = TabOrder();
  if (order.empty())
    return;
  // The focus may sit in a window inside the control's own, hence the IsChild test.
  auto current = std::find_if(order.begin(), order.end(), [&](TControl* control) {
    HWND controlWindow = PeerOf(*control)->window;
    return controlWindow == from || IsChild(controlWindow, from);
  });
  std::size_t index = current == order.end() ? order.size() - 1 : current - order.begin();
  // Adding the size before subtracting keeps the unsigned index from wrapping below zero: with
  // three controls, going back from 0 gives (0 + 3 - 1) % 3 = 2.
  index = forward ? (index + 1) % order.size() : (index + order.size() - 1) % order.size();
  SetFocus(PeerOf(*order[index])->window);
}

// The focus goes back to the control that had it last, or at first to the first in tab order.
void TForm::Peer::RestoreFocus() {
  // The remembered handle may have outlived its window, so it is used only if it still names a
  // descendant of this form.
  HWND target =
      focused_ && IsWindow(focused_) && IsChild(window.get(), focused_) ? focused_ : nullptr;
  if (!target) {
    const std::vector<TControl*> order = TabOrder();
    if (order.empty())
      return;
    target = PeerOf(*order.front())->window;
  }
  SetFocus(target);
}

// True tells the run loop that the key is used up, so it is neither translated nor dispatched.
// Enter is used up only if the control's peer accepts the press; otherwise it reaches the control
// as an ordinary key.
bool TForm::Peer::DialogKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || !IsChild(window.get(), msg.hwnd))
    return false;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool alt = GetKeyState(VK_MENU) < 0;
  if (msg.wParam == VK_TAB && !ctrl && !alt) {
    FocusNext(msg.hwnd, !shift);
    return true;
  }
  if (msg.wParam == VK_RETURN && !shift && !ctrl && !alt) {
    ControlPeer* peer = PeerOfWindow(msg.hwnd);
    bool pressed = false;
    if (peer)
      Guarded([&] { return static_cast<LRESULT>(pressed = peer->Press()); });
    return pressed;
  }
  return false;
}

// ---- The window's own scroll bars ---------------------------------------------------------------

// The bars cover the scroll range; each shows only while the client area is smaller than the range
// in its direction.
void TForm::Peer::UpdateScrollBars() {
  if (!form.AutoScroll || !window)
    return;
  for (int bar : {SB_HORZ, SB_VERT}) {
    RECT client;
    // Measured again for each bar, because showing or hiding the horizontal bar changes the height
    // left for the vertical one.
    GetClientRect(window.get(), &client);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    // The maximum is inclusive, hence the 1 taken off. A range of 400 with a page of 300 gives a
    // maximum of 399 and a last position of 100.
    info.nMax = (bar == SB_HORZ ? scrollRange_.Width : scrollRange_.Height) - 1;
    info.nPage = bar == SB_HORZ ? client.right : client.bottom;
    SetScrollInfo(window.get(), bar, &info, TRUE);
    // A larger page can make the system pull the position back, and the contents must follow. If
    // the client area in that example grows to 350, position 100 becomes 50 and the contents move
    // by 50.
    ScrollTo(bar, GetScrollPos(window.get(), bar));
  }
}

void TForm::Peer::ScrollTo(int bar, int position) {
  // scrolled_ records how far the contents have really been moved, which can differ from the bar's
  // position after UpdateScrollBars.
  LONG& scrolled = bar == SB_HORZ ? scrolled_.x : scrolled_.y;
  if (position == scrolled)
    return;
  // Contents move against the position: going from 0 to 8 gives -8, which is up or left. The child
  // windows move along.
  const int delta = scrolled - position;
  scrolled = position;
  SetScrollPos(window.get(), bar, position, TRUE);
  ScrollWindowEx(window.get(), bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0, nullptr,
                 nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

void TForm::Peer::Scroll(int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(window.get(), bar, &info);
  const int page = static_cast<int>(info.nPage);
  int position = info.nPos;
  switch (request) {
    case SB_LINEUP:
      position -= kScrollLine;
      break;
    case SB_LINEDOWN:
      position += kScrollLine;
      break;
    case SB_PAGEUP:
      position -= page;
      break;
    case SB_PAGEDOWN:
      position += page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // Taken from the scroll info, as the position in the message itself has only 16 bits.
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = info.nMin;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      return;
  }
  // The last position leaves a full page in view, so SB_BOTTOM with a maximum of 399 and a page of
  // 300 ends at 100. The inner max keeps the bounds in order when the page exceeds the range.
  ScrollTo(bar, std::clamp(position, info.nMin, std::max(info.nMin, info.nMax - page + 1)));
}

// ---- Messages -----------------------------------------------------------------------------------

LRESULT TForm::Peer::Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd, focus))
          focused_ = focus;
      } else if (!HIWORD(wParam)) {
        // Skipped when the form is activated while minimised, which the high word tells.
        RestoreFocus();
      }
      return 0;
    case WM_SETFOCUS:
      RestoreFocus();
      return 0;
    case WM_CLOSE:  // title bar, system menu, Alt+F4, or another program's request
      form.Close();
      return 0;
    case WM_QUERYENDSESSION:  // the close query alone answers: it always agrees
      return TRUE;
    case WM_ENDSESSION:
      if (wParam && Application)
        Application->Terminate();
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so they are masked off. Only the main
      // form minimises the whole program; other forms take the default path.
      if ((wParam & 0xFFF0) == SC_MINIMIZE && ApplicationMainForm() == &form) {
        Application->GetPeer().Minimize();
        return 0;
      }
      break;
    case WM_COMMAND:
      // A control's notification carries its window in lParam; a menu command has zero there.
      if (lParam) {
        if (ControlPeer* peer = PeerOfWindow(reinterpret_cast<HWND>(lParam)))
          peer->Command(HIWORD(wParam));
      } else if (HIWORD(wParam) == 0 && LOWORD(wParam) >= kFirstMenuCommand &&
                 LOWORD(wParam) - kFirstMenuCommand < menuCommands_.size()) {
        menuCommands_[LOWORD(wParam) - kFirstMenuCommand]->Click();
      }
      return 0;
    case WM_CTLCOLOREDIT:
      if (ControlPeer* peer = PeerOfWindow(reinterpret_cast<HWND>(lParam)))
        if (HBRUSH brush = peer->ControlColor(reinterpret_cast<HDC>(wParam)))
          return reinterpret_cast<LRESULT>(brush);
      break;
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, background.get());
      return 1;
    }
    case WM_SIZE:
      UpdateScrollBars();
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A nonzero lParam means a scroll bar control, not one of the window's own bars.
      if (!lParam)
        Scroll(msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      return 0;
    case WM_DESTROY:  // the controls' windows go with this one
      // The peers remain after their windows, so their handles are cleared here; TabOrder then
      // leaves these controls out.
      for (TControl* control : form.ChildControls())
        if (ControlPeer* peer = PeerOf(*control))
          peer->window = nullptr;
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---- TForm --------------------------------------------------------------------------------------

PeerPtr<TForm::Peer> TForm::NewPeer(TForm& form) {
  return MakePeer<Peer>(form);
}

void TForm::DoCreateHandle() {
  peer_->Create();
}

// CreateHandle must have run first, since no window is made here.
void TForm::DoShow() {
  ShowWindow(peer_->window.get(), SW_SHOW);
}

void TForm::DoHide() {
  ShowWindow(peer_->window.get(), SW_HIDE);
}
