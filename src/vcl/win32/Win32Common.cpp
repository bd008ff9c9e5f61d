// Shared pieces of the Win32 backend. Sections: resources and text; the pointer's capture; the
// modal scope.
#include "Win32Common.h"

#include <utility>

// ---- Resources and text -------------------------------------------------------------------------

ScreenDC::ScreenDC(HFONT font) : dc_(GetDC(nullptr)) {
  if (font)
    oldFont_ = SelectObject(dc_, font);
}

ScreenDC::~ScreenDC() {
  if (oldFont_)
    SelectObject(dc_, oldFont_);
  ReleaseDC(nullptr, dc_);
}

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty())
    return {};
  int size = static_cast<int>(utf8.size());
  std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

UniqueFont CreateFontWithFace(const TFont& font, int height, const std::wstring& face) {
  return UniqueFont(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                static_cast<BYTE>(font.Charset()), OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                face.c_str()));
}

namespace {

std::wstring RealizedFace(HFONT font) {
  ScreenDC dc(font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc.get(), LF_FACESIZE, face);
  return face;
}

}  // namespace

// Where "MS Sans Serif" is missing (Wine without its own fonts), a face with the Central European
// letters stands in: its TrueType successor of the same design, Tahoma, which Wine ships, or one
// that Linux systems have and whose spacing accents Wine 8's text shaping survives: Nimbus Sans
// (URW's base fonts), else DejaVu Sans Mono (DejaVu's core fonts). In the faces Wine takes by
// itself there, Liberation Sans and DejaVu Sans, its shaping faults on the accents ˇ ˘ ˙ ˛ ˝ at the
// start of a line or after a digit or a punctuation mark; the system's own choice comes last.
std::wstring ScreenFace(const TFont& font) {
  const std::wstring face = Widen(font.Name());
  UniqueFont asked = CreateFontWithFace(font, font.Height(), face);
  if (!asked)
    return face;
  const std::wstring realized = RealizedFace(asked.get());
  if (_wcsicmp(realized.c_str(), face.c_str()) == 0)
    return face;
  for (const std::wstring standIn :
       {L"Microsoft Sans Serif", L"Tahoma", L"Nimbus Sans", L"DejaVu Sans Mono"}) {
    UniqueFont candidate = CreateFontWithFace(font, font.Height(), standIn);
    if (candidate && RealizedFace(candidate.get()) == standIn)
      return standIn;
  }
  return realized;
}

UniqueFont CreateFontFor(const TFont& font) {
  return CreateFontWithFace(font, font.Height(), ScreenFace(font));
}

int MeasureTextHeight(HFONT font) {
  ScreenDC dc(font);
  SIZE size{};
  GetTextExtentPoint32W(dc.get(), L"0", 1, &size);
  return size.cy;
}

HINSTANCE ModuleInstance() {
  return GetModuleHandleW(nullptr);
}

UniqueIcon LoadIconResource(const std::string& name, int widthMetric, int heightMetric) {
  if (name.empty())
    return nullptr;
  return UniqueIcon(static_cast<HICON>(LoadImageW(ModuleInstance(), Widen(name).c_str(), IMAGE_ICON,
                                                  GetSystemMetrics(widthMetric),
                                                  GetSystemMetrics(heightMetric), 0)));
}

HWND MainWindow() {
  TForm* form = ApplicationMainForm();
  return form ? form->GetPeer().window.get() : nullptr;
}

HWND ApplicationWindow() {
  return Application ? Application->GetPeer().window.get() : nullptr;
}

HWND BoxOwner() {
  if (HWND active = GetActiveWindow())
    return active;
  HWND main = MainWindow();
  return main && IsWindowVisible(main) ? main : ApplicationWindow();
}

// ---- The pointer's capture ----------------------------------------------------------------------

void ReleasePointerCapture() {
  ReleaseCapture();
}

// ---- Modal scope --------------------------------------------------------------------------------

namespace {

BOOL CALLBACK DisableWindow(HWND window, LPARAM scope) {
  auto& [owner, disabled] = *reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(scope);
  if (window != owner && IsWindowVisible(window) && IsWindowEnabled(window)) {
    EnableWindow(window, FALSE);
    disabled->push_back(window);
  }
  return TRUE;
}

}  // namespace

ModalScope::ModalScope(HWND owner) : active_(GetActiveWindow()), focus_(GetFocus()) {
  std::pair<HWND, std::vector<HWND>*> scope{owner, &disabled_};
  EnumThreadWindows(GetCurrentThreadId(), DisableWindow, reinterpret_cast<LPARAM>(&scope));
}

ModalScope::~ModalScope() {
  for (HWND window : disabled_)
    if (IsWindow(window))
      EnableWindow(window, TRUE);
  if (active_ && IsWindow(active_))
    SetActiveWindow(active_);
  if (focus_ && IsWindow(focus_))
    SetFocus(focus_);
}
