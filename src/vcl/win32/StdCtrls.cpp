// The edit area and the push button on Win32. Sections: control peers; the edit area; its text;
// the push button.
#include <algorithm>
#include <tuple>
#include <utility>

#include "CodePage1250.h"
#include "Win32Common.h"

// After windows.h, which it needs.
#include <commctrl.h>

// ---- Control peers ------------------------------------------------------------------------------

ControlPeer::~ControlPeer() {
  if (window)
    DestroyWindow(window);
}

namespace {

HWND CreateControlWindow(DWORD exStyle, const wchar_t* windowClass, const std::wstring& text,
                         DWORD style, const TControl& control, HWND parent, int id,
                         ControlPeer& peer) {
  HWND window = CreateWindowExW(
      exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
      control.Left, control.Top, control.Width, control.Height, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance(), nullptr);
  if (!window)
    throw EInvalidOperation("Error creating window");
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&peer));
  return window;
}

}  // namespace

ControlPeer* PeerOfWindow(HWND window) {
  if (!window || !FormPeerOf(GetParent(window)))
    return nullptr;
  return reinterpret_cast<ControlPeer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// ---- The edit area ------------------------------------------------------------------------------

struct TMemo::Peer : ControlPeer {
  explicit Peer(TMemo& owner) : memo(owner) {}
  ~Peer() override {
    if (window)
      RemoveWindowSubclass(window, SubclassProc, 0);
  }

  void CreateWindowIn(HWND parent, int id, HFONT) override {
    DWORD style = WS_TABSTOP | ES_MULTILINE | ES_LEFT | ES_AUTOVSCROLL;
    if (!memo.WordWrap)
      style |= ES_AUTOHSCROLL;
    if (memo.ScrollBars == TScrollStyle::ssHorizontal || memo.ScrollBars == TScrollStyle::ssBoth)
      style |= WS_HSCROLL;
    if (memo.ScrollBars == TScrollStyle::ssVertical || memo.ScrollBars == TScrollStyle::ssBoth)
      style |= WS_VSCROLL;
    if (memo.WantReturns)
      style |= ES_WANTRETURN;
    if (!memo.HideSelection)
      style |= ES_NOHIDESEL;
    window = CreateControlWindow(WS_EX_CLIENTEDGE, L"EDIT", L"", style, memo, parent, id, *this);
    SetWindowSubclass(window, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
    SendMessageW(window, EM_SETLIMITTEXT, memo.MaxLength, 0);
    ApplyFont();
  }

  void ScaleFont(int num, int den, int dpi) override {
    memo.font_.SetHeight(ScaledFontHeight(memo.font_.Height(), num, den, dpi));
  }

  HBRUSH ControlColor(HDC dc) override {
    if (!brush)
      brush.reset(CreateSolidBrush(ColorToRGB(memo.color_)));
    SetTextColor(dc, ColorToRGB(memo.font_.Color()));
    SetBkColor(dc, ColorToRGB(memo.color_));
    return brush.get();
  }

  bool InScrollRange() const override { return false; }

  // A new font is made only when the face, height or character set changed; a new colour needs
  // a repaint alone.
  void ApplyFont() {
    auto wanted = std::tuple(memo.font_.Name(), memo.font_.Height(), memo.font_.Charset());
    if (!font || wanted != fontShown) {
      UniqueFont created = CreateFontFor(memo.font_);
      SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(created.get()), FALSE);
      font = std::move(created);
      fontShown = std::move(wanted);
    }
    Repaint();
  }

  void Repaint() {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }

  // Key-downs raise OnKeyDown first and then go on to the edit control's own processing.
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR data) {
    auto* peer = reinterpret_cast<Peer*>(data);
    switch (msg) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        return Guarded([&]() -> LRESULT {
          auto key = static_cast<std::uint16_t>(wParam);
          TShiftState shift;
          if (GetKeyState(VK_SHIFT) < 0)
            shift.Include(ssShift);
          if (lParam & (1 << 29))
            shift.Include(ssAlt);  // the context code: Alt was down
          if (GetKeyState(VK_CONTROL) < 0)
            shift.Include(ssCtrl);
          peer->memo.KeyDown(key, shift);
          return key ? DefSubclassProc(hwnd, msg, key, lParam) : 0;
        });
      case WM_NCDESTROY:
        RemoveWindowSubclass(hwnd, SubclassProc, 0);
        peer->window = nullptr;
        break;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
  }

  TMemo& memo;
  UniqueFont font;
  std::tuple<std::string, int, TFontCharset> fontShown;
  UniqueBrush brush;  // of the background colour; made when first needed
};

TMemo::TMemo(TComponent* owner) : TWinControl(owner), peer_(std::make_unique<Peer>(*this)) {
  font_.OnChange = [this] { FontChanged(); };
}

TMemo::~TMemo() = default;

void TMemo::SetColor(TColor color) {
  if (color == color_)
    return;
  color_ = color;
  peer_->brush.reset();
  if (peer_->window)
    peer_->Repaint();
}

void TMemo::FontChanged() {
  if (peer_->window)
    peer_->ApplyFont();
}

// ---- The edit area's text -----------------------------------------------------------------------
// The text is read from and handed to the control's own buffer, which saves a copy of the whole
// text each way.

std::size_t TMemoStrings::TextLength() const {
  HWND window = memo_.GetPeer().window;
  return window ? SendMessageW(window, WM_GETTEXTLENGTH, 0, 0) : 0;
}

std::string TMemoStrings::Text() const {
  HWND window = memo_.GetPeer().window;
  if (!window)
    return {};
  std::string text(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), '\0');
  auto buffer = reinterpret_cast<HLOCAL>(SendMessageW(window, EM_GETHANDLE, 0, 0));
  const auto* chars = static_cast<const wchar_t*>(LocalLock(buffer));
  if (!chars)
    throw EOutOfMemory("Out of memory");
  NarrowCp1250({chars, text.size()}, text.data());
  LocalUnlock(buffer);
  return text;
}

// The control takes the text of its buffer up to the first NUL character, so a NUL byte ends the
// text there without a search of ours; only a text that is too long as a whole is measured.
bool TMemoStrings::SetText(std::string text) {
  HWND window = memo_.GetPeer().window;
  if (!window)
    return false;
  const auto limit = static_cast<std::size_t>(SendMessageW(window, EM_GETLIMITTEXT, 0, 0));
  if (text.size() > limit && std::min(text.size(), text.find('\0')) > limit)
    return false;
  UniqueLocal buffer(LocalAlloc(LMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t)));
  auto* chars = buffer ? static_cast<wchar_t*>(LocalLock(buffer.get())) : nullptr;
  if (!chars)
    return false;
  WidenCp1250(text, chars);
  chars[text.size()] = L'\0';
  LocalUnlock(buffer.get());
  std::string().swap(text);  // the bytes are no longer needed while the control takes the text
  // The control takes the new buffer; the old one is ours to free.
  UniqueLocal old(reinterpret_cast<HLOCAL>(SendMessageW(window, EM_GETHANDLE, 0, 0)));
  SendMessageW(window, EM_SETHANDLE, reinterpret_cast<WPARAM>(buffer.release()), 0);
  return true;
}

void TMemoStrings::SetUpdateState(bool updating) {
  HWND window = memo_.GetPeer().window;
  if (!window)
    return;
  SendMessageW(window, WM_SETREDRAW, !updating, 0);
  if (!updating)
    RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

// ---- The push button ----------------------------------------------------------------------------

struct TButton::Peer : ControlPeer {
  explicit Peer(TButton& owner) : button(owner) {}

  void CreateWindowIn(HWND parent, int id, HFONT parentFont) override {
    window = CreateControlWindow(0, L"BUTTON", Widen(button.Caption), WS_TABSTOP | BS_PUSHBUTTON,
                                 button, parent, id, *this);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(parentFont), FALSE);
  }

  void Command(WORD code) override {
    if (code == BN_CLICKED)
      button.Click();
  }

  bool Press() override {
    button.Click();
    return true;
  }

  TButton& button;
};

TButton::TButton(TComponent* owner) : TWinControl(owner), peer_(std::make_unique<Peer>(*this)) {}

TButton::~TButton() = default;

ControlPeer* PeerOf(TControl& control) {
  if (auto* memo = dynamic_cast<TMemo*>(&control))
    return &memo->GetPeer();
  if (auto* button = dynamic_cast<TButton*>(&control))
    return &button->GetPeer();
  return nullptr;
}
