// The headless backend. Implemented here: an in-memory peer for every control, the edit area
// holding the common editor (MemoEditor); boxes and dialogs that answer from the test's script
// (HeadlessScript.h) and record what they showed; a printer that records its pages; a run loop
// over a queue of events that the test posts. Everything else is the common half's.
//
// Sections: script state; boxes; dialogs; the printer; edit area and button; form and window
// creation; application and run loop; colours.
#include <array>
#include <deque>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "HeadlessScript.h"

// ---- Script state ------------------------------------------------------------------------------

namespace headless {
namespace {

struct FileAnswer {
  std::optional<std::filesystem::path> typedName;  // none: Cancel
  int filterIndex;
};

struct ColorAnswer {
  std::optional<TColor> color;  // none: Cancel
  std::optional<TColorDialog::CustomColorSlots> customColors;
};

struct Script {
  std::deque<int> messageBoxAnswers;
  std::deque<FileAnswer> fileAnswers;
  std::deque<ColorAnswer> colorAnswers;
  std::deque<bool> printAnswers;
  std::vector<ShownBox> boxes;
  std::vector<TOpenDialog::Request> fileDialogs;
  std::vector<ShownColorDialog> colorDialogs;
  int printDialogs = 0;
  std::optional<std::pair<PrinterStep, int>> printerFailure;
  std::vector<PrintedJob> printJobs;
  int windowsBeforeFailure = -1;  // windows still made before one fails; -1: none fails
  std::deque<std::function<void()>> events;
};

Script& TheScript() {
  static Script script;
  return script;
}

template <class T>
T TakeAnswer(std::deque<T>& answers, const std::string& what) {
  if (answers.empty())
    throw std::logic_error("headless: no answer scripted for the " + what);
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

// A box that offers only OK answers itself; any other takes the next scripted answer.
int ShowBox(BoxKind kind, const std::string& text, const std::string& caption,
            MsgBox::Flags flags) {
  TheScript().boxes.push_back({kind, text, caption, flags});
  if (flags.buttons == MsgBox::Buttons::Ok)
    return MsgBox::IdOk;
  return TakeAnswer(TheScript().messageBoxAnswers, "message box \"" + text + "\"");
}

}  // namespace

void Reset() {
  TheScript() = Script{};
}

void AnswerMessageBox(int answer) {
  TheScript().messageBoxAnswers.push_back(answer);
}
void TypeFileName(std::filesystem::path name, int filterIndex) {
  TheScript().fileAnswers.push_back({std::move(name), filterIndex});
}
void CancelFileDialog() {
  TheScript().fileAnswers.push_back({std::nullopt, 0});
}
void PickColor(TColor color, std::optional<TColorDialog::CustomColorSlots> customColors) {
  TheScript().colorAnswers.push_back({color, std::move(customColors)});
}
void CancelColorDialog(std::optional<TColorDialog::CustomColorSlots> customColors) {
  TheScript().colorAnswers.push_back({std::nullopt, std::move(customColors)});
}
void AnswerPrintDialog(bool confirmed) {
  TheScript().printAnswers.push_back(confirmed);
}

std::size_t PendingAnswers() {
  const Script& s = TheScript();
  return s.messageBoxAnswers.size() + s.fileAnswers.size() + s.colorAnswers.size() +
         s.printAnswers.size();
}

const std::vector<ShownBox>& Boxes() {
  return TheScript().boxes;
}
const std::vector<TOpenDialog::Request>& FileDialogs() {
  return TheScript().fileDialogs;
}
const std::vector<ShownColorDialog>& ColorDialogs() {
  return TheScript().colorDialogs;
}
int PrintDialogsShown() {
  return TheScript().printDialogs;
}
const std::vector<PrintedJob>& PrintJobs() {
  return TheScript().printJobs;
}

void FailPrinting(PrinterStep step, int occurrence) {
  TheScript().printerFailure = {step, occurrence};
}

void FailWindowCreation(int number) {
  TheScript().windowsBeforeFailure = number - 1;
}
void PostEvent(std::function<void()> event) {
  TheScript().events.push_back(std::move(event));
}

}  // namespace headless

using headless::TheScript;

// ---- Boxes -------------------------------------------------------------------------------------

void ShowMessage(const std::string& text) {
  headless::ShowBox(headless::BoxKind::Notice, text, ApplicationTitle(), {});
}

int SystemMessageBox(const std::string& text, const std::string& caption, MsgBox::Flags flags) {
  return headless::ShowBox(headless::BoxKind::MessageBox, text, caption, flags);
}

// ---- Dialogs -----------------------------------------------------------------------------------

namespace {

// What the platform's file dialog makes of a typed name: a full path, with the default
// extension when the name has none; nullopt when the options refuse it and the dialog stays open.
std::optional<std::filesystem::path> AcceptTypedName(std::filesystem::path name,
                                                     const TOpenDialog::Request& request) {
  namespace fs = std::filesystem;
  name = fs::absolute(name);
  if (!name.has_extension() && !request.defaultExt.empty())
    name += "." + request.defaultExt;
  std::error_code ignored;
  if (request.options.Contains(ofFileMustExist) && !fs::exists(name, ignored))
    return std::nullopt;
  if (request.options.Contains(ofPathMustExist) && !fs::is_directory(name.parent_path(), ignored))
    return std::nullopt;
  if (request.save && request.options.Contains(ofOverwritePrompt) && fs::exists(name, ignored)) {
    int answer =
        headless::ShowBox(headless::BoxKind::MessageBox,
                          name.filename().string() + " already exists.\nDo you want to replace it?",
                          "Confirm Save As", MsgBox::YesNo | MsgBox::IconWarning);
    if (answer != MsgBox::IdYes)
      return std::nullopt;
  }
  return name;
}

}  // namespace

std::optional<TOpenDialog::Answer> TOpenDialog::DoExecute(const Request& request) {
  TheScript().fileDialogs.push_back(request);
  for (;;) {
    headless::FileAnswer typed = headless::TakeAnswer(TheScript().fileAnswers, "file dialog");
    if (!typed.typedName)
      return std::nullopt;
    if (auto accepted = AcceptTypedName(std::move(*typed.typedName), request))
      return Answer{std::move(*accepted),
                    typed.filterIndex ? typed.filterIndex : request.filterIndex};
  }
}

struct TPrintDialog::Peer {
  bool printerChosen = false;
};

PeerPtr<TPrintDialog::Peer> TPrintDialog::NewPeer(TPrintDialog&) {
  return MakePeer<Peer>();
}

bool TPrintDialog::Execute() {
  ++TheScript().printDialogs;
  peer_->printerChosen = headless::TakeAnswer(TheScript().printAnswers, "print dialog");
  return peer_->printerChosen;
}

// As the platform's dialog, it hands back the custom colours as the user left them, and the
// component keeps them on OK alone.
std::optional<TColorDialog::Answer> TColorDialog::DoExecute() {
  TheScript().colorDialogs.push_back({Color, CustomColors});
  headless::ColorAnswer answer = headless::TakeAnswer(TheScript().colorAnswers, "colour dialog");
  if (!answer.color)
    return std::nullopt;
  return Answer{*answer.color, answer.customColors.value_or(CustomColors)};
}

// ---- The printer -------------------------------------------------------------------------------

// `record` is the job's place among the script's records; `counts` tells how often the job took
// each step.
struct TPrintJob::Peer {
  std::size_t record = 0;
  std::array<int, 4> counts{};

  // Takes `step`, which fails when the script says so.
  void Take(headless::PrinterStep step) {
    auto& failure = TheScript().printerFailure;
    const int count = ++counts[static_cast<std::size_t>(step)];
    if (failure && failure->first == step && failure->second == count) {
      failure.reset();
      throw EPrinter("Printer error");
    }
  }
  headless::PrintedJob& Record() { return TheScript().printJobs.at(record); }
};

TPrintJob::TPrintJob(TPrintDialog& printer, const std::string& title, const TFont& font)
    : peer_(std::make_unique<Peer>()) {
  if (!printer.GetPeer().printerChosen)
    throw EPrinter("No printer chosen");
  peer_->Take(headless::PrinterStep::StartJob);
  constexpr int kScreenDpi = 96;
  peer_->record = TheScript().printJobs.size();
  TheScript().printJobs.push_back(
      {title, font.Name(), font.Charset(), FontPoints(font.Height(), kScreenDpi), {}, false});
}

TPrintJob::~TPrintJob() = default;

int TPrintJob::TextWidth(std::string_view text) const {
  return static_cast<int>(text.size());
}
int TPrintJob::PrintableWidth() const {
  return headless::kPrinterWidth;
}
int TPrintJob::LinesPerPage() const {
  return headless::kPrinterLinesPerPage;
}

void TPrintJob::PrintPage(const std::vector<std::string>& lines) {
  peer_->Take(headless::PrinterStep::StartPage);
  peer_->Record().pages.push_back(lines);
  peer_->Take(headless::PrinterStep::EndPage);
}

void TPrintJob::Finish() {
  peer_->Take(headless::PrinterStep::EndJob);
  peer_->Record().finished = true;
}

// ---- Edit area and button ----------------------------------------------------------------------

TMemo::Peer::Peer() {
  Advances bytesWide;
  bytesWide.of.fill(kUnit);
  editor.SetAdvances(bytesWide);
  editor.SetView(&view);
}

PeerPtr<TMemo::Peer> TMemo::NewPeer(TMemo&) {
  return MakePeer<Peer>();
}

MemoEditor& EditorOf(TMemo& memo) {
  return memo.GetPeer().editor;
}

void TMemo::DoColorChanged() {
  ++peer_->repaints;
}

void TMemo::DoFontChanged() {
  ++peer_->repaints;
}

void TMemoStrings::SetUpdateState(bool updating) {
  TMemo::Peer& peer = memo_.GetPeer();
  ++peer.redrawSwitches;
  peer.repaintOn = !updating;
  if (peer.repaintOn)
    ++peer.repaints;
}

struct TButton::Peer {};

PeerPtr<TButton::Peer> TButton::NewPeer(TButton&) {
  return MakePeer<Peer>();
}

// ---- Form and window creation ------------------------------------------------------------------

namespace {

void CreateWindowOrFail() {
  int& before = TheScript().windowsBeforeFailure;
  if (before >= 0 && before-- == 0)
    throw EWindowCreationError();
}

}  // namespace

PeerPtr<TForm::Peer> TForm::NewPeer(TForm&) {
  return MakePeer<Peer>();
}

void TForm::DoCreateHandle() {
  CreateWindowOrFail();
  peer_->created = true;
  // Each child control has a window of its own.
  for ([[maybe_unused]] TControl* child : ChildControls())
    CreateWindowOrFail();
}

void TForm::DoShow() {
  peer_->visible = true;
}

void TForm::DoHide() {
  peer_->visible = false;
}

// ---- Application and run loop ------------------------------------------------------------------

struct TApplication::Peer {};

// The application has a hidden window of its own, as on Windows.
PeerPtr<TApplication::Peer> TApplication::NewPeer(TApplication&) {
  CreateWindowOrFail();
  return MakePeer<Peer>();
}

void TApplication::Initialize() {}

// Programs are named as on Windows, which the headless backend stands in for.
TProgramNaming PlatformProgramNaming() {
  return TProgramNaming::KeepsCase;
}

// There is no pointer to capture.
void ReleasePointerCapture() {}

void TApplication::RunLoop() {
  mainForm_->Show();
  auto& events = TheScript().events;
  while (!terminated_ && !events.empty()) {
    std::function<void()> event = std::move(events.front());
    events.pop_front();
    try {
      event();
    } catch (...) {
      ReportFailure();
    }
  }
}

void TApplication::Terminate() {
  terminated_ = true;
}

// ---- Colours -----------------------------------------------------------------------------------

// The system colours resolve to the classic Windows defaults.
TColor ColorToRGB(TColor color) {
  if ((color & clSystemColor) != clSystemColor)
    return color;
  switch (color) {
    case clWindow:
      return clWhite;
    case clWindowText:
      return clBlack;
    case clBtnFace:
      return ColorFromRGB(0xF0, 0xF0, 0xF0);
    default:
      return clBlack;
  }
}
