// Printing through Qt's print dialog onto the PDF printer that scripts/test sets up: a queue whose
// jobs land as PDF files in LUMTEX_PDF_FOLDER, read back with pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <QPrintDialog>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <thread>

#include "Driver.h"
#include "Fixture.h"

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

using PrintTest = LumtexTest;

TEST_F(PrintTest, CtrlPPrintsTheTextOnTheChosenPrinterPageAfterPage) {
  const char* pdfFolder = std::getenv("LUMTEX_PDF_FOLDER");
  if (!pdfFolder) {
    const char* missing = std::getenv("LUMTEX_PDF_PRINTER_MISSING");
    GTEST_SKIP() << "no PDF printer: " << (missing ? missing : "scripts/test sets one up");
  }
  const auto file = folder / "long.txt";
  std::string text;
  for (int line = 1; line <= 150; ++line)
    text += "Wiersz " + std::to_string(line) + " za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1\r\n";
  drive::WriteBytes(file, text);
  Run([&] {
    drive::ChooseFile(QStringLiteral("Open"), file);
    drive::WaitUntilIdle();
    drive::Click(drive::Memo());
    drive::Press(Qt::Key_P, Qt::ControlModifier);
    drive::PressButton(drive::WaitForModal<QPrintDialog>(), QStringLiteral("Print"));
    EXPECT_TRUE(drive::WaitUntilIdle());
  });
  const std::vector<std::filesystem::path> pdfs = WaitForPdf(pdfFolder);
  ASSERT_EQ(pdfs.size(), 1u) << "the printer made no PDF";
  const std::string info = CommandOutput("pdfinfo '" + pdfs[0].string() + "'");
  std::smatch pages;
  ASSERT_TRUE(std::regex_search(info, pages, std::regex(R"(Pages:\s+(\d+))"))) << info;
  EXPECT_GT(std::stoi(pages[1]), 1) << "150 lines on one page";
  const std::string printed = CommandOutput("pdftotext -enc UTF-8 '" + pdfs[0].string() + "' -");
  EXPECT_NE(printed.find("Wiersz 1 zażółć gęślą jaźń"), std::string::npos)
      << printed.substr(0, 300);
  EXPECT_NE(printed.find("Wiersz 150 zażółć gęślą jaźń"), std::string::npos);
  std::filesystem::remove(pdfs[0]);
}
