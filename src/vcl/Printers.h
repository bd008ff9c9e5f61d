// Printing: one print job on the printer that a print dialog chose, page after page of lines of
// text in one font, black on white, inside the page's margins.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Dialogs.h"
#include "Graphics.h"
#include "SysUtils.h"

// The printer refused the job, or a page of it.
class EPrinter : public Exception {
 public:
  using Exception::Exception;
};

// The margin on every side of the paper, in tenths of a millimetre: 2 cm.
inline constexpr int kPrintMarginTenthsOfMm = 200;

// One document on the printer chosen in the last confirmed use of `printer`. The text is
// document bytes (Windows-1250), printed in the face and character set of `font` at its size in
// points. A job that goes before Finish is aborted: nothing of it is printed.
//
// What a backend provides: all of TPrintJob, on the printer that TPrintDialog's peer keeps, with
// margins of kPrintMarginTenthsOfMm.
class TPrintJob {
 public:
  // Starts the job named `title`; EPrinter when the printer refuses it.
  TPrintJob(TPrintDialog& printer, const std::string& title, const TFont& font);
  ~TPrintJob();
  TPrintJob(const TPrintJob&) = delete;
  TPrintJob& operator=(const TPrintJob&) = delete;

  // The width of `text` in the job's font, in the units of PrintableWidth.
  int TextWidth(std::string_view text) const;
  // The width between the left and right margins.
  int PrintableWidth() const;
  // How many lines of the font fit between the top and bottom margins, at least 1.
  int LinesPerPage() const;

  // Prints one page holding `lines`, from the top margin down; EPrinter when the printer refuses
  // the page.
  void PrintPage(const std::vector<std::string>& lines);
  // Ends the job, which then goes to the printer; EPrinter when the printer refuses it.
  void Finish();

  struct Peer;  // the backend's side of the job

 private:
  std::unique_ptr<Peer> peer_;
};
