// Printing through Qt's print dialog onto the PDF printer that scripts/test sets up: a queue whose
// jobs land as PDF files in LUMTEX_PDF_FOLDER, read back with pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>

#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "Driver.h"
#include "Fixture.h"
#include "support/Environment.h"

namespace {

std::string CommandOutput(const std::string& command) {
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
    output += buffer;
  return output;
}

// The PDF files in `folder`, once the printer has finished one.
std::vector<std::filesystem::path> WaitForPdf(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> pdfs;
  for (int attempt = 0; attempt < 300 && pdfs.empty(); ++attempt) {
    std::this_thread::sleep_for(drive::kTimeout / 100);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".pdf" &&
          CommandOutput("pdfinfo '" + entry.path().string() + "' 2>/dev/null").find("Pages:") !=
              std::string::npos)
        pdfs.push_back(entry.path());
  }
  return pdfs;
}

}  // namespace

// 150 lines of Polish text, tied to the document before printing.
class PrintTest : public LumtexTest {
 protected:
  PrintTest() {
    std::string text;
    for (int line = 1; line <= 150; ++line)
      text +=
          "Wiersz " + std::to_string(line) + " za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1\r\n";
    support::WriteBytes(file, text);
  }

  // Opens the file, presses Ctrl+P and confirms the print dialog, after `choose` has set it up.
  void Print(const std::function<void(QPrintDialog*)>& choose) {
    Run([&] {
      drive::ChooseFile(QStringLiteral("Open"), file);
      drive::WaitUntilIdle();
      drive::Click(drive::Memo());
      drive::Press(Qt::Key_P, Qt::ControlModifier);
      auto* dialog = drive::WaitForModal<QPrintDialog>();
      ASSERT_NE(dialog, nullptr);
      choose(dialog);
      drive::PressButton(dialog, QStringLiteral("Print"));
      EXPECT_TRUE(drive::WaitUntilIdle());
    });
  }

  static int Pages(const std::filesystem::path& pdf) {
    const std::string info = CommandOutput("pdfinfo '" + pdf.string() + "'");
    std::smatch pages;
    return std::regex_search(info, pages, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(pages[1])
                                                                           : 0;
  }
  static std::string Text(const std::filesystem::path& pdf) {
    return CommandOutput("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
  }

  std::filesystem::path file = folder / "long.txt";
};

// The default printer is the PDF queue. Its conversion (the queue's PostScript step) keeps the
// lines and pages but not the letters' codes, so the text is checked line by line only.
TEST_F(PrintTest, CtrlPPrintsEveryLineOnTheDefaultPrinterPageAfterPage) {
  const auto printer =
      support::FromEnvironment("LUMTEX_PDF_FOLDER", "LUMTEX_PDF_PRINTER_MISSING", "no PDF printer");
  if (!printer.value)
    GTEST_SKIP() << printer.whyMissing;
  Print([](QPrintDialog*) {});
  const std::vector<std::filesystem::path> pdfs = WaitForPdf(*printer.value);
  ASSERT_EQ(pdfs.size(), 1u) << "the printer made no PDF";
  EXPECT_GT(Pages(pdfs[0]), 1) << "150 lines on one page";
  const std::string printed = Text(pdfs[0]);
  int lines = 0;
  std::istringstream in(printed);
  for (std::string line; std::getline(in, line);)
    lines += line.find_first_not_of(" \f") != std::string::npos;
  EXPECT_EQ(lines, 150);
  std::filesystem::remove(pdfs[0]);
}

// Qt's own PDF output, chosen in the print dialog: the text comes back letter for letter, in the
// face that stands in for the window definition's.
TEST_F(PrintTest, PrintToAPdfFileKeepsEveryLetter) {
  const auto pdf = folder / "printed.pdf";
  Print([&](QPrintDialog* dialog) {
    ASSERT_TRUE(drive::RunOnGui([dialog, pdf] {
      auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
      printers->setCurrentIndex(printers->count() - 1);  // "Print to File (PDF)"
      dialog->findChild<QLineEdit*>(QStringLiteral("filename"))
          ->setText(QString::fromStdString(pdf.string()));
    }));
  });
  EXPECT_GT(Pages(pdf), 1);
  const std::string printed = Text(pdf);
  EXPECT_NE(printed.find("Wiersz 1 zażółć gęślą jaźń"), std::string::npos)
      << printed.substr(0, 300);
  EXPECT_NE(printed.find("Wiersz 150 zażółć gęślą jaźń"), std::string::npos);
  EXPECT_NE(CommandOutput("pdffonts '" + pdf.string() + "'").find("LiberationSans"),
            std::string::npos);
}

// The whole text is printed: the dialog does not offer the selection. (Qt offers a range of pages
// only where CUPS picks the pages out of the job itself.)
TEST_F(PrintTest, PrintDialogDoesNotOfferTheSelection) {
  Run([&] {
    drive::Type(QStringLiteral("selected"));
    drive::Press(Qt::Key_A, Qt::ControlModifier);
    drive::Press(Qt::Key_P, Qt::ControlModifier);
    auto* dialog = drive::WaitForModal<QPrintDialog>();
    ASSERT_NE(dialog, nullptr);
    // The choice lies on the tab "Copies" of the dialog's options, which are folded away.
    EXPECT_FALSE(drive::OnGui([dialog] {
                   const auto* tab = dialog->findChild<QWidget*>(QStringLiteral("copiesTab"));
                   const auto* choice =
                       dialog->findChild<QWidget*>(QStringLiteral("printSelection"));
                   return tab && choice && choice->isVisibleTo(tab) && choice->isEnabled();
                 }).value_or(true))
        << "the selection is offered";
    drive::PressButton(dialog, QStringLiteral("Cancel"));
    EXPECT_TRUE(drive::WaitUntilIdle());
  });
}

// "Print to File" proposes a file, as Qt does under X11: print.pdf in the home folder, or in the
// current folder where that lies inside it; never a folder alone, which a print cannot write.
TEST_F(PrintTest, PrintToFileProposesAFileNotAFolder) {
  Run([&] {
    drive::Click(drive::Memo());
    drive::Press(Qt::Key_P, Qt::ControlModifier);
    auto* dialog = drive::WaitForModal<QPrintDialog>();
    ASSERT_NE(dialog, nullptr);
    const QFileInfo proposed(
        drive::OnGui([dialog] {
          return dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->text();
        }).value_or(QString()));
    EXPECT_EQ(proposed.fileName().toStdString(), "print.pdf");
    EXPECT_TRUE(QFileInfo(proposed.path()).isDir()) << proposed.filePath().toStdString();
    drive::PressButton(dialog, QStringLiteral("Cancel"));
    EXPECT_TRUE(drive::WaitUntilIdle());
  });
}
