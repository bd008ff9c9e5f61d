// The backend-independent half of forms and the application object.
#include "Forms.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "Dialogs.h"
#include "Executable.h"
#include "Utf8.h"

TApplication* Application = nullptr;

std::string ExceptionDisplayText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
    return message + ".";
  return message;
}

namespace {

// The small letter of a capital of the Latin alphabets; any other character as it is.
char32_t LowerLatinLetter(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))  // ASCII, Latin-1
    return c + 0x20;
  if (c == 0x130)  // capital I with dot above
    return U'i';
  if (c == 0x178)  // capital Y with diaeresis, whose small letter lies in Latin-1
    return 0xFF;
  // Latin Extended-A pairs each capital with the small letter after it: capitals even in the
  // first and third runs, odd in the second and fourth.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
    return c | 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
    return c + (c & 1);
  return c;
}

// The title's first character. A program named in lower case gets a capital there, as a title
// has; only an ASCII letter is raised, as Linux command names are ASCII by custom.
char32_t FirstTitleCharacter(char32_t c, TProgramNaming naming) {
  if (naming == TProgramNaming::LowerCase && c >= U'a' && c <= U'z')
    return c - (U'a' - U'A');
  return c;
}

}  // namespace

std::string ApplicationTitleFromExeName(const std::filesystem::path& exe, TProgramNaming naming) {
  const std::u8string fileName = exe.filename().u8string();
  std::string_view name(reinterpret_cast<const char*>(fileName.data()), fileName.size());
  name = name.substr(0, name.find('.'));
  std::string title;
  for (std::size_t at = 0; at < name.size();) {
    const auto [c, length] = utf8::Decode(name, at);
    // Only changed letters are encoded afresh: every other byte goes as it came.
    const char32_t shown = at == 0 ? FirstTitleCharacter(c, naming) : LowerLatinLetter(c);
    if (shown == c)
      title.append(name.substr(at, length));
    else
      utf8::Append(title, shown);
    at += length;
  }
  return title;
}

std::string ProgramTitle() {
  return ApplicationTitleFromExeName(ExecutablePath(), PlatformProgramNaming());
}

std::string ApplicationTitle() {
  return Application ? Application->Title() : ProgramTitle();
}

TForm* ApplicationMainForm() {
  return Application ? Application->MainForm() : nullptr;
}

void ShowErrorBox(const Exception& e) {
  SystemMessageBox(ExceptionDisplayText(e.Message()), ApplicationTitle(),
                   MsgBox::IconError | MsgBox::Ok);
}

void ReportFailure() noexcept {
  try {
    ReleasePointerCapture();
    if (Application)
      Application->HandleException();
  } catch (...) {
    // Showing the failure failed as well; there is nobody left to tell.
  }
}

TForm::TForm(TComponent* owner) : TWinControl(owner), peer_(NewPeer(*this)) {}

TForm::~TForm() = default;

void TForm::CreateHandle() {
  if (hasWindow_)
    return;
  DoCreateHandle();
  hasWindow_ = true;
}

void TForm::Show() {
  CreateHandle();
  DoShow();
}

void TForm::Hide() {
  if (hasWindow_)
    DoHide();
}

void TForm::ScaleFontToScreen(int dpi) {
  if (dpi != PixelsPerInch)
    font_.SetHeight(ScaleRounded(font_.Height(), dpi, PixelsPerInch));
}

TSize TForm::ScaleControls(int measuredTextHeight, int dpi) {
  TSize range{0, 0};
  for (TControl* control : ChildControls()) {
    if (measuredTextHeight != TextHeight) {
      control->ScaleBounds(measuredTextHeight, TextHeight);
      control->ScaleFont(measuredTextHeight, TextHeight, dpi);
    }
    if (control->InScrollRange())
      range = {std::max(range.Width, control->Left + control->Width),
               std::max(range.Height, control->Top + control->Height)};
  }
  return range;
}

void TForm::Close() {
  // No close query handler exists, so the query always agrees.
  TCloseAction action = caHide;
  if (OnClose)
    OnClose(this, action);
  if (action == caNone)
    return;
  if (Application && Application->MainForm() == this)
    Application->Terminate();
  else
    Hide();
}

TApplication::TApplication() : TComponent(nullptr), title_(ProgramTitle()), peer_(NewPeer(*this)) {
  Application = this;
}

// The main form goes first, hidden at once, while the peer that may own its window still lives.
TApplication::~TApplication() {
  if (mainForm_) {
    mainForm_->Hide();
    DestroyForm(*mainForm_);
  }
  if (Application == this)
    Application = nullptr;
}

void TApplication::Run() {
  if (!mainForm_)
    return;
  RunLoop();
  terminated_ = true;
}

void TApplication::AdoptForm(TForm& form) {
  if (!mainForm_)
    mainForm_ = &form;
  form.CreateHandle();
}

void TApplication::DestroyForm(TForm& form) {
  if (mainForm_ == &form)
    mainForm_ = nullptr;
  DestroyComponent(form);
}

void TApplication::HandleException() {
  try {
    throw;
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    ShowErrorBox(e);
  } catch (const std::exception& e) {
    MessageBoxText(std::string("Unexpected failure: ") + e.what(), title_, MsgBox::IconError);
  } catch (...) {
    MessageBoxText("Unexpected failure.", title_, MsgBox::IconError);
  }
}
