// The edit area and the push button on Win32. Sections: control peers; the edit area's input; the
// edit area; its text; the push button.
#include <algorithm>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "CodePage1250.h"
#include "Win32Common.h"

// After windows.h, which they need.
#include <commctrl.h>
#include <imm.h>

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
    throw EWindowCreationError();
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&peer));
  return window;
}

}  // namespace

ControlPeer* PeerOfWindow(HWND window) {
  if (!window || !FormPeerOf(GetParent(window)))
    return nullptr;
  return reinterpret_cast<ControlPeer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// ---- The edit area's input ----------------------------------------------------------------------
// Text is kept inside the Windows-1250 table as it enters the edit area, each character outside it
// becoming the '?' that Save writes for it (KeepInCp1250), so the area always shows what Save
// writes. Only the entering text is looked at, never what the area already holds. The control
// takes text from typed characters, input-method results, the clipboard, and the messages that
// set or replace text; it is no drop target.

namespace {

// The character that the control gets for the code unit or code point `c`.
WPARAM KeptCharacter(WPARAM c) {
  const auto unit = static_cast<wchar_t>(c);
  return c > 0xFFFF || KeepInCp1250({&unit, 1}) ? L'?' : c;
}

// Typed characters come one UTF-16 code unit a message (WM_CHAR, WM_IME_CHAR), so a character
// beyond U+FFFF comes as two surrogates: the first becomes the '?', shown at once, and the second
// is dropped. One object follows one kind of message.
class TypedUnits {
 public:
  // The unit that the control gets for `unit`; none: the unit is dropped.
  std::optional<WPARAM> Take(WPARAM unit) {
    const bool afterHigh = afterHigh_;
    afterHigh_ = unit >= 0xD800 && unit <= 0xDBFF;
    if (afterHigh && unit >= 0xDC00 && unit <= 0xDFFF)
      return std::nullopt;
    return KeptCharacter(unit);
  }

 private:
  bool afterHigh_ = false;  // the last unit was a high surrogate, passed on as '?'
};

// The text on the clipboard, read where it lies: the clipboard stays open and the text locked
// while the object lives.
class ClipboardText {
 public:
  explicit ClipboardText(HWND owner) : open_(OpenClipboard(owner) != FALSE) {
    data_ = open_ ? GetClipboardData(CF_UNICODETEXT) : nullptr;
    text_ = data_ ? static_cast<const wchar_t*>(GlobalLock(data_)) : nullptr;
    if (text_) {
      const std::size_t capacity = GlobalSize(data_) / sizeof(wchar_t);
      chars_ = {text_, wcsnlen(text_, capacity)};
      terminated_ = chars_.size() < capacity;
    }
  }
  ~ClipboardText() {
    if (text_)
      GlobalUnlock(data_);
    if (open_)
      CloseClipboard();
  }
  ClipboardText(const ClipboardText&) = delete;
  ClipboardText& operator=(const ClipboardText&) = delete;

  bool HasText() const { return text_ != nullptr; }
  // The characters before the terminating NUL; all of the block when it has none.
  std::wstring_view Chars() const { return chars_; }
  bool Terminated() const { return terminated_; }

 private:
  bool open_;
  HANDLE data_;
  const wchar_t* text_;
  std::wstring_view chars_;
  bool terminated_ = false;
};

// The control's own paste, of the kept text: it replaces the selection as one step of undo.
LRESULT PasteKeptText(HWND hwnd) {
  const ClipboardText clipboard(hwnd);
  if (!clipboard.HasText())
    return 0;
  std::optional<std::wstring> kept = KeepInCp1250(clipboard.Chars());
  if (!kept && !clipboard.Terminated())
    kept.emplace(clipboard.Chars());  // the control takes a text up to its NUL
  const wchar_t* text = kept ? kept->c_str() : clipboard.Chars().data();
  return DefSubclassProc(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
}

// The result string of the input method's composition.
std::wstring CompositionResult(HWND hwnd) {
  struct Context {
    HWND window;
    HIMC handle;
    ~Context() {
      if (handle)
        ImmReleaseContext(window, handle);
    }
  } context{hwnd, ImmGetContext(hwnd)};
  const LONG bytes =
      context.handle ? ImmGetCompositionStringW(context.handle, GCS_RESULTSTR, nullptr, 0) : 0;
  std::wstring result(bytes > 0 ? bytes / sizeof(wchar_t) : 0, L'\0');
  if (!result.empty())
    ImmGetCompositionStringW(context.handle, GCS_RESULTSTR, result.data(), bytes);
  return result;
}

// Whether the control's text ends with `text` at `end`.
bool TextEndsAt(HWND hwnd, std::size_t end, std::wstring_view text) {
  if (end < text.size())
    return false;
  auto buffer = reinterpret_cast<HLOCAL>(DefSubclassProc(hwnd, EM_GETHANDLE, 0, 0));
  const auto* chars = static_cast<const wchar_t*>(LocalLock(buffer));
  const bool found = chars && std::wstring_view(chars + end - text.size(), text.size()) == text;
  if (chars)
    LocalUnlock(buffer);
  return found;
}

// A control that shows the composition in its own text (as Wine's does) puts the result in itself:
// afterwards the result lies just before the caret, where it is replaced by the kept text. That
// replacement clears the control's undo, which would otherwise bring the result back. A control
// that leaves the result to the input method gets it as WM_IME_CHAR messages instead, kept as they
// come: the text before the caret is then not the result.
LRESULT KeepCompositionResult(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  const std::wstring result = lParam & GCS_RESULTSTR ? CompositionResult(hwnd) : std::wstring();
  const std::optional<std::wstring> kept = KeepInCp1250(result);
  const LRESULT handled = DefSubclassProc(hwnd, WM_IME_COMPOSITION, wParam, lParam);
  if (!kept)
    return handled;
  DWORD start = 0, end = 0;
  DefSubclassProc(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                  reinterpret_cast<LPARAM>(&end));
  if (start == end && TextEndsAt(hwnd, end, result)) {
    DefSubclassProc(hwnd, EM_SETSEL, end - result.size(), end);
    DefSubclassProc(hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(kept->c_str()));
  }
  return handled;
}

// A text that a message hands the control (WM_SETTEXT, EM_REPLACESEL) is replaced by the kept one.
LRESULT SetKeptText(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto* text = reinterpret_cast<const wchar_t*>(lParam);
  const std::optional<std::wstring> kept = text ? KeepInCp1250(text) : std::nullopt;
  return DefSubclassProc(hwnd, msg, wParam,
                         kept ? reinterpret_cast<LPARAM>(kept->c_str()) : lParam);
}

}  // namespace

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

  HBRUSH ControlColor(HDC dc) override {
    if (!brush)
      brush.reset(CreateSolidBrush(ColorToRGB(memo.color_)));
    SetTextColor(dc, ColorToRGB(memo.font_.Color()));
    SetBkColor(dc, ColorToRGB(memo.color_));
    return brush.get();
  }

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

  // Key-downs raise OnKeyDown first and then go on to the edit control's own processing. Text
  // entering the control is kept inside the table (see "The edit area's input").
  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR data) {
    auto* peer = reinterpret_cast<Peer*>(data);
    switch (msg) {
      case WM_CHAR:
      case WM_IME_CHAR:
        return Guarded([&]() -> LRESULT {
          auto& units = msg == WM_CHAR ? peer->typed : peer->imeTyped;
          const std::optional<WPARAM> kept = units.Take(wParam);
          return kept ? DefSubclassProc(hwnd, msg, *kept, lParam) : 0;
        });
      case WM_UNICHAR:
        return Guarded([&] {
          return DefSubclassProc(hwnd, msg,
                                 wParam == UNICODE_NOCHAR ? wParam : KeptCharacter(wParam), lParam);
        });
      case WM_PASTE:
        return Guarded([&] { return PasteKeptText(hwnd); });
      case WM_SETTEXT:
      case EM_REPLACESEL:
        return Guarded([&] { return SetKeptText(hwnd, msg, wParam, lParam); });
      case WM_IME_COMPOSITION:
        return Guarded([&] { return KeepCompositionResult(hwnd, wParam, lParam); });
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
          // Shift+Insert pastes through WM_PASTE, as Ctrl+V does, where Wine's control would
          // paste it inside itself.
          if (key == VK_INSERT && shift.Contains(ssShift) && !shift.Contains(ssCtrl) &&
              !shift.Contains(ssAlt))
            return SendMessageW(hwnd, WM_PASTE, 0, 0);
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
  TypedUnits typed, imeTyped;  // WM_CHAR, WM_IME_CHAR
  UniqueFont font;
  std::tuple<std::string, int, TFontCharset> fontShown;
  UniqueBrush brush;  // of the background colour; made when first needed
};

PeerPtr<TMemo::Peer> TMemo::NewPeer(TMemo& memo) {
  return MakePeer<Peer>(memo);
}

void TMemo::DoColorChanged() {
  peer_->brush.reset();
  if (peer_->window)
    peer_->Repaint();
}

void TMemo::DoFontChanged() {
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
  text.resize(NarrowCp1250({chars, text.size()}, text.data()));
  LocalUnlock(buffer);
  return text;
}

// The control's characters are not the document's bytes: they are narrowed into a text first.
void TMemoStrings::UseText(const std::function<void(std::string_view)>& use) {
  use(Text());
}

bool TMemoStrings::DoSetText(std::string text) {
  HWND window = memo_.GetPeer().window;
  if (!window)
    return false;
  if (text.size() > static_cast<std::size_t>(SendMessageW(window, EM_GETLIMITTEXT, 0, 0)))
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

// As a new text would: the caret at the start, scrolled to it, and nothing to undo.
void TMemoStrings::TakeAsLoaded() {
  HWND window = memo_.GetPeer().window;
  if (!window)
    return;
  SendMessageW(window, EM_SETSEL, 0, 0);
  SendMessageW(window, EM_SCROLLCARET, 0, 0);
  SendMessageW(window, EM_EMPTYUNDOBUFFER, 0, 0);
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

PeerPtr<TButton::Peer> TButton::NewPeer(TButton& button) {
  return MakePeer<Peer>(button);
}

template ControlPeer* PeerOf<ControlPeer>(TControl& control);
