// Printing through the real print dialog onto the PDF printer that scripts/test sets up: a queue
// whose jobs land as PDF files in LUMTEX_PDF_FOLDER, read back with pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>

#include "Driver.h"
#include "Fixture.h"
#include "support/Environment.h"

namespace {

// Looks at the folder's own entries, not at subfolders, and takes those whose extension is exactly
// ".pdf". The paths come back as a set, so a caller can ask quickly whether a file was there
// before.
std::set<std::filesystem::path> PdfFiles(const std::filesystem::path& folder) {
  std::set<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == L".pdf")
      files.insert(entry.path());
  }
  return files;
}

}  // namespace

class PrintTest : public LumtexTest {
 protected:
  // Keeps the folder in two forms: the Linux path for the commands that read the PDFs, the Windows
  // path for listing files. GTEST_SKIP returns from SetUp at once and the test body does not run,
  // so no test sees the two fields empty.
  void SetUp() override {
    const auto printer = support::FromEnvironment("LUMTEX_PDF_FOLDER", "LUMTEX_PDF_PRINTER_MISSING",
                                                  "no PDF printer");
    if (!printer.value)
      GTEST_SKIP() << printer.whyMissing;
    linux_pdf_folder_ = *printer.value;
    pdf_folder_ = e2e::FromLinuxPath(linux_pdf_folder_);
  }

  std::string PdfInfo(const std::filesystem::path& pdf) {
    return LinuxOutput("/usr/bin/pdfinfo '" + LinuxPath(pdf) + "'");
  }
  std::wstring PdfText(const std::filesystem::path& pdf) {
    return e2e::Utf16(LinuxOutput("/usr/bin/pdftotext -enc UTF-8 '" + LinuxPath(pdf) + "' -"));
  }

 private:
  // Joins the Linux folder with the bare file name, because the path found by listing the folder
  // is a Windows one that pdfinfo and pdftotext could not open.
  std::string LinuxPath(const std::filesystem::path& pdf) const {
    return linux_pdf_folder_ + "/" + pdf.filename().string();
  }

  std::string LinuxOutput(const std::string& command) {
    const auto output = e2e::LinuxCommandOutput(command);
    if (!output)
      throw std::runtime_error("no Linux side to run " + command);
    return *output;
  }

 protected:
  std::string linux_pdf_folder_;
  std::filesystem::path pdf_folder_;
};

TEST_F(PrintTest, CtrlPPrintsEveryLineOnFullPagesAsAPdfNamedAfterTheDocument) {
  constexpr int kLines = 150;
  std::wstring text;
  for (int line = 1; line <= kLines; ++line) {
    wchar_t number[8];
    swprintf(number, 8, L"%03d", line);
    text += L"Wiersz " + std::wstring(number) + L": zażółć gęślą jaźń\r\n";
  }
  // The process id ties the printed file to this run, and the PDF's name is checked against it
  // below.
  const std::wstring name = L"wydruk-" + std::to_wstring(GetCurrentProcessId());
  const auto file = folder / (name + L".txt");
  support::WriteBytes(file, e2e::Windows1250(text));
  app.ChooseFile(L"Open", file);
  app.WaitUntilIdle();
  // Taken before the job is sent, so that PDFs left by earlier jobs are not mistaken for this one.
  const auto before = PdfFiles(pdf_folder_);

  app.User().Click(app.Memo());
  app.User().Press('P', {VK_CONTROL});
  constexpr int kPrinterList = 0x473;
  const HWND dialog =
      app.WaitForDialog([](HWND window) { return GetDlgItem(window, kPrinterList) != nullptr; });
  e2e::PressDialogButton(dialog, IDOK);
  app.WaitUntilIdle();

  // The PDF is whole once pdfinfo reads its page count.
  std::filesystem::path pdf;
  // The match holds iterators into info, so info is declared outside the lambda and must stay
  // unchanged until the page count has been read from the match.
  std::smatch pages_match;
  std::string info;
  const std::regex pages_line(R"(Pages:\s+(\d+))");
  ASSERT_TRUE(e2e::WaitUntil(
      [&] {
        // The first PDF that was not there before is the one examined. While it is half written,
        // pdfinfo gives no page count, the search fails and the next poll reads it again.
        for (const auto& candidate : PdfFiles(pdf_folder_)) {
          if (before.count(candidate))
            continue;
          pdf = candidate;
          info = PdfInfo(pdf);
          return std::regex_search(info, pages_match, pages_line);
        }
        return false;
      },
      std::chrono::seconds(60)))
      << "no whole PDF in " << pdf_folder_ << ": " << info;
  EXPECT_NE(pdf.filename().wstring().find(name), std::wstring::npos) << pdf;
  const int pages = std::stoi(pages_match[1]);

  // pdftotext ends each page with a form feed.
  const std::wstring printed = PdfText(pdf);
  // Lines counted for each page, starting with page one. A feed stands in front of the next page's
  // first line, so it opens a new count before that line is added: "Wiersz 001", then a feed and
  // "Wiersz 002", then a last feed give 1, 1, 0.
  std::vector<int> lines_per_page(1, 0);
  int next_line = 1;
  std::wistringstream lines(printed);
  for (std::wstring line; std::getline(lines, line);) {
    for (std::size_t feed = line.find(L'\f'); feed != std::wstring::npos;
         feed = line.find(L'\f', feed + 1)) {
      lines_per_page.push_back(0);
    }
    // Skips a form feed or indentation in front of the text; what follows must match to the end of
    // the line.
    const std::size_t start = line.find(L"Wiersz ");
    if (start == std::wstring::npos)
      continue;
    wchar_t number[8];
    swprintf(number, 8, L"%03d", next_line);
    EXPECT_EQ(line.substr(start), L"Wiersz " + std::wstring(number) + L": zażółć gęślą jaźń");
    ++next_line;
    ++lines_per_page.back();
  }
  // The feed after the last page has opened a count that no line belongs to.
  while (!lines_per_page.empty() && lines_per_page.back() == 0)
    lines_per_page.pop_back();

  EXPECT_EQ(next_line - 1, kLines) << "lines printed";
  EXPECT_GT(pages, 1);
  EXPECT_EQ(static_cast<int>(lines_per_page.size()), pages);
  // The last page is left out, as it may be partly filled: counts of 60, 60 and 30 would pass.
  // Writing page + 1 keeps the unsigned comparison right for an empty vector too.
  for (std::size_t page = 0; page + 1 < lines_per_page.size(); ++page)
    EXPECT_EQ(lines_per_page[page], lines_per_page[0]) << "page " << page + 1 << " is not full";
}

// The print dialog starts with the settings the user confirmed in it last, for as long as the
// program runs: here the number of copies.
TEST_F(PrintTest, PrintDialogStartsWithTheSettingsConfirmedLastTime) {
  constexpr int kPrinterList = 0x473;
  constexpr int kCopies = 0x482;
  TypeIntoMemo(L"copies");
  auto open_print_dialog = [&] {
    app.User().Press('P', {VK_CONTROL});
    return app.WaitForDialog(
        [](HWND window) { return GetDlgItem(window, kPrinterList) != nullptr; });
  };

  HWND dialog = open_print_dialog();
  // The starting value must differ from the one set below, or finding "2" later would prove
  // nothing.
  ASSERT_EQ(e2e::Text(GetDlgItem(dialog, kCopies)), L"1");
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(GetDlgItem(dialog, kCopies), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"2"),
                      SMTO_ABORTIFHUNG, 5000, &ignored);
  // OK confirms the settings and so also prints a job; the second dialog is cancelled, as it is
  // opened just to be read.
  e2e::PressDialogButton(dialog, IDOK);
  app.WaitUntilIdle();

  dialog = open_print_dialog();
  EXPECT_EQ(e2e::Text(GetDlgItem(dialog, kCopies)), L"2");
  e2e::PressDialogButton(dialog, IDCANCEL);
  app.WaitUntilIdle();
}

// The whole text is printed: the dialog offers "All" alone, neither the selection nor a range of
// pages.
TEST_F(PrintTest, PrintDialogOffersNeitherTheSelectionNorAPageRange) {
  constexpr int kPrinterList = 0x473;
  constexpr int kAll = 0x420, kSelection = 0x421, kPages = 0x422, kFromPage = 0x480,
                kToPage = 0x481;
  TypeIntoMemo(L"selected");
  // With text selected, a disabled selection choice cannot be put down to there being nothing to
  // select.
  app.User().Press('A', {VK_CONTROL});
  app.User().Press('P', {VK_CONTROL});
  const HWND dialog =
      app.WaitForDialog([](HWND window) { return GetDlgItem(window, kPrinterList) != nullptr; });
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kAll)));
  for (int control : {kSelection, kPages, kFromPage, kToPage})
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, control))) << "control " << control;
  e2e::PressDialogButton(dialog, IDCANCEL);
  app.WaitUntilIdle();
}
