// The document commands New, Open, Save, Save As and Print, and the name of the file that the
// document is tied to. The document is the edit area's text; the commands hold no copy of it.
#pragma once

#include <filesystem>

#include "Classes.h"
#include "Dialogs.h"
#include "Graphics.h"

// The file the document is tied to; empty while it is tied to none.
extern std::filesystem::path CurrentFileName;

// What the commands work on: the edit area's text and the window's two file dialogs.
struct DocumentParts {
  TStrings& text;
  TOpenDialog& openDialog;
  TSaveDialog& saveDialog;
};

// Asks "Create new file?"; on Yes the document becomes empty and unnamed.
void NewDocument(const DocumentParts& parts);
// Loads the file chosen in the open dialog; on a failure shows its notice and changes nothing.
void OpenDocument(const DocumentParts& parts);
// Saves under CurrentFileName, or runs SaveDocumentAs while the document is unnamed.
void SaveDocument(const DocumentParts& parts);
// Saves under the name chosen in the save dialog, which the document is then tied to.
void SaveDocumentAs(const DocumentParts& parts);
// Prints the document on the printer chosen in the print dialog, in `font`, as a job named after
// the document's file ("Untitled" while it is unnamed). A failure of the printer aborts the job
// and shows its notice.
void PrintDocument(const TStrings& text, const TFont& font, TPrintDialog& printDialog);
