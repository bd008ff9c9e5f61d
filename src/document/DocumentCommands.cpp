// The document commands. Each guards its file step alone: any failure there is reported with the
// command's own notice (never the cause), and the command goes on with the steps after it.
#include "DocumentCommands.h"

#include <exception>

#include "Forms.h"
#include "PageLayout.h"
#include "Printers.h"
#include "TextFile.h"

std::filesystem::path CurrentFileName;

namespace {

constexpr const char* kOpenFailedNotice = "Plik nie istnije lub jest uszkodzony!";
constexpr const char* kSaveFailedNotice = "Błąd zapisu!";
constexpr const char* kPrintFailedNotice = "Błąd drukowania!";

// Runs the file step; on a failure shows `notice` and answers false.
template <class Step>
bool RunGuarded(Step step, const char* notice) {
  try {
    step();
    return true;
  } catch (const std::exception&) {
    ShowMessage(notice);
    return false;
  }
}

}  // namespace

void NewDocument(const DocumentParts& parts) {
  const int answer = Application->MessageBoxText("Create new file?", "New file",
                                                 MsgBox::IconQuestion | MsgBox::YesNo);
  if (answer != MsgBox::IdYes)
    return;
  CurrentFileName.clear();
  parts.text.Clear();
}

void OpenDocument(const DocumentParts& parts) {
  if (!parts.openDialog.Execute())
    return;
  // After a failed load the document keeps its name: tying it to the unreadable file would let
  // the next Save write the old text over that file.
  if (RunGuarded([&] { LoadTextFile(parts.text, parts.openDialog.FileName); }, kOpenFailedNotice))
    CurrentFileName = parts.openDialog.FileName;
}

void SaveDocument(const DocumentParts& parts) {
  if (CurrentFileName.empty()) {
    SaveDocumentAs(parts);
    return;
  }
  RunGuarded([&] { SaveTextFile(parts.text, CurrentFileName); }, kSaveFailedNotice);
}

void SaveDocumentAs(const DocumentParts& parts) {
  if (!parts.saveDialog.Execute())
    return;
  RunGuarded([&] { SaveTextFile(parts.text, parts.saveDialog.FileName); }, kSaveFailedNotice);
  CurrentFileName = parts.saveDialog.FileName;
}

void PrintDocument(const TStrings& text, const TFont& font, TPrintDialog& printDialog) {
  if (!printDialog.Execute())
    return;
  const std::u8string fileName = CurrentFileName.filename().u8string();
  const std::string title =
      fileName.empty() ? "Untitled" : std::string(fileName.begin(), fileName.end());
  RunGuarded(
      [&] {
        TPrintJob job(printDialog, title, font);
        const auto measure = [&](std::string_view piece) { return job.TextWidth(piece); };
        for (const PrintedPage& page :
             LayOutPages(text.Text(), measure, job.PrintableWidth(), job.LinesPerPage()))
          job.PrintPage(page);
        job.Finish();
      },
      kPrintFailedNotice);
}
