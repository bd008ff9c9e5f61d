// The headless backend as a test sees it. A test scripts the user's answers before it acts and
// reads afterwards what the program showed. Every box or dialog with a choice takes the next
// answer of its kind; one shown with no answer scripted is a mistake in the test and throws
// std::logic_error. Boxes with a single OK button answer themselves.
//
// Sections: the peers of the controls (their state is the test's to read); scripted answers;
// records of what was shown; the printer; window creation and the event queue.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "Forms.h"
#include "Graphics.h"
#include "MemoEditor.h"
#include "Printers.h"
#include "StdCtrls.h"

// ---- Peers -------------------------------------------------------------------------------------

// The edit area's view: it records what its editor told it, and its clipboard is a string of the
// test's. Every byte is one pixel wide, so that x offsets count bytes (a tab goes to its stop).
class HeadlessMemoView final : public MemoEditor::View {
 public:
  void CaretMoved(bool, bool selectionChanged) noexcept override {
    ++caretMoves;
    selectionChanges += selectionChanged ? 1 : 0;
  }
  void TextChanging(MemoEditor::Range range) noexcept override {
    ++goings;
    lastGoing = range;
  }
  void TextChanged(MemoEditor::Range) noexcept override { ++changes; }
  void TextReplaced() noexcept override { ++replacements; }
  void OfferSelection() noexcept override { ++offers; }
  std::u16string ClipboardText() override { return clipboard; }
  void PutOnClipboard(const std::u16string& chars) override { clipboard = chars; }
  std::size_t PageLines() const override { return kPageLines; }
  void ScrollLines(std::int64_t) override {}
  void OpenContextMenu() override { ++contextMenus; }

  static constexpr std::size_t kPageLines = 2;
  std::u16string clipboard;
  int caretMoves = 0;
  int selectionChanges = 0;
  int goings = 0;               // changes told before the bytes they take away went
  MemoEditor::Range lastGoing;  // what the last of them took away
  int changes = 0;              // edits, undos and redos
  int replacements = 0;         // the whole text replaced, or loaded again
  int offers = 0;               // selections offered to other programs
  int contextMenus = 0;
};

// The edit area: the editor itself, shown by a recording view.
struct TMemo::Peer {
  Peer();
  MemoEditor editor;
  HeadlessMemoView view;
  bool repaintOn = true;
  int redrawSwitches = 0;  // each switch off and each switch on
  int repaints = 0;  // whole-area repaints: redraw switched on, colour or font changed to another
};

struct TForm::Peer {
  bool created = false;
  bool visible = false;
};

namespace headless {

// Forgets every answer, record and event, and the pending window failure.
void Reset();

// ---- Scripted answers --------------------------------------------------------------------------

// The answer to the next message box that offers a choice (MsgBox::IdYes, MsgBox::IdNo, ...). The
// save dialog's own "replace the file?" question takes one of these as well.
void AnswerMessageBox(int answer);

// The user types `name` into the next file dialog and confirms, choosing filter entry
// `filterIndex` (0: the one the dialog started on). The dialog treats the name as the platform
// does: a relative name is taken in the current folder, a name without an extension gets the
// default extension, and a name that the options refuse (no such file or folder) keeps the
// dialog open for the next answer.
void TypeFileName(std::filesystem::path name, int filterIndex = 0);
void CancelFileDialog();

// The user picks `color` and confirms, or cancels. Either way the custom colour slots stand as
// `customColors` when the dialog closes (none: as the dialog offered them), as if the user had
// defined them in that opening.
void PickColor(TColor color,
               std::optional<TColorDialog::CustomColorSlots> customColors = std::nullopt);
void CancelColorDialog(std::optional<TColorDialog::CustomColorSlots> customColors = std::nullopt);

void AnswerPrintDialog(bool confirmed);

// Answers scripted but not yet taken, of every kind.
std::size_t PendingAnswers();

// ---- Records -----------------------------------------------------------------------------------

enum class BoxKind { MessageBox, Notice };

struct ShownBox {
  BoxKind kind;
  std::string text;
  std::string caption;
  MsgBox::Flags flags;  // for a notice: none, MsgBox::Ok
};

struct ShownColorDialog {
  TColor color;
  TColorDialog::CustomColorSlots customColors;
};

// Everything shown since the last Reset, in order of appearance within each kind.
const std::vector<ShownBox>& Boxes();
const std::vector<TOpenDialog::Request>& FileDialogs();
const std::vector<ShownColorDialog>& ColorDialogs();
int PrintDialogsShown();

// ---- The printer -------------------------------------------------------------------------------

// The printer behind every print dialog: each byte of text is one unit wide, and a page holds
// this many units across and this many lines down.
inline constexpr int kPrinterWidth = 40;
inline constexpr int kPrinterLinesPerPage = 20;

enum class PrinterStep { StartJob, StartPage, EndPage, EndJob };

// The printer refuses the `occurrence`-th `step` of the next job that gets that far.
void FailPrinting(PrinterStep step, int occurrence = 1);

struct PrintedJob {
  std::string title;
  std::string fontName;
  TFontCharset fontCharset;
  int fontPoints;
  std::vector<std::vector<std::string>> pages;  // every page started, with its lines
  bool finished = false;                        // false: aborted
};

// Every job that the printer started, in order.
const std::vector<PrintedJob>& PrintJobs();

// ---- Windows and events ------------------------------------------------------------------------

// The `number`-th window created from now on fails, raising EWindowCreationError. A start makes the
// application's window first, then the main form's, then one for each of its controls.
void FailWindowCreation(int number = 1);

// Queues an event for TApplication::Run, which dispatches the queue in order until the
// application is terminated or the queue is empty.
void PostEvent(std::function<void()> event);

}  // namespace headless
