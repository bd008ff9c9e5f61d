// The document commands on the real main window, run from its buttons, with the user's answers
// scripted. Sections: New; Open; Save and Save As; what the file dialogs remember; Print.
#include <gtest/gtest.h>

#include <string>

#include "DocumentCommands.h"
#include "HeadlessScript.h"
#include "PageLayout.h"
#include "Unit1.h"
#include "support/Files.h"

namespace {

const std::string kOpenFailed = "Plik nie istnije lub jest uszkodzony!";
const std::string kSaveFailed =
    "B\xC5\x82\xC4\x85"
    "d zapisu!";  // "Błąd zapisu!" in UTF-8
const std::string kPrintFailed =
    "B\xC5\x82\xC4\x85"
    "d drukowania!";  // "Błąd drukowania!"

class DocumentCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    CurrentFileName.clear();
    application.CreateForm(Form1);
  }
  void TearDown() override {
    EXPECT_EQ(headless::PendingAnswers(), 0u) << "answers scripted but never asked for";
    Form1 = nullptr;
  }

  std::string Text() const { return Form1->Memo1->GetPeer().editor.Text().Text(); }
  void SetText(std::string text) {
    ASSERT_TRUE(Form1->Memo1->GetPeer().editor.SetText(std::move(text)));
  }
  void New() { Form1->Button1->Click(); }
  void Open() { Form1->Button2->Click(); }
  void Save() { Form1->Button3->Click(); }
  void SaveAs() { Form1->Button4->Click(); }
  void PressCtrlP() {
    std::uint16_t key = 'P';
    Form1->Memo1->KeyDown(key, {ssCtrl});
  }

  // The notices shown so far, in order.
  std::vector<std::string> Notices() const {
    std::vector<std::string> texts;
    for (const headless::ShownBox& box : headless::Boxes())
      if (box.kind == headless::BoxKind::Notice)
        texts.push_back(box.text);
    return texts;
  }

  support::TempFolder folder;
  TApplication application;
};

// ---- New ---------------------------------------------------------------------------------------

struct NewCase {
  int answer;
  bool cleared;
};

class NewDocumentTest : public DocumentCommandsTest, public testing::WithParamInterface<NewCase> {};

TEST_P(NewDocumentTest, AsksAndClearsOnlyOnYes) {
  SetText("unsaved");
  CurrentFileName = folder / "doc.txt";
  headless::AnswerMessageBox(GetParam().answer);
  New();

  ASSERT_EQ(headless::Boxes().size(), 1u);
  const headless::ShownBox& question = headless::Boxes()[0];
  EXPECT_EQ(question.text, "Create new file?");
  EXPECT_EQ(question.caption, "New file");
  EXPECT_EQ(question.flags, MsgBox::IconQuestion | MsgBox::YesNo);
  EXPECT_EQ(Text(), GetParam().cleared ? "" : "unsaved");
  EXPECT_EQ(CurrentFileName, GetParam().cleared ? "" : folder / "doc.txt");
}

INSTANTIATE_TEST_SUITE_P(Answers, NewDocumentTest,
                         testing::Values(NewCase{MsgBox::IdYes, true},
                                         NewCase{MsgBox::IdNo, false}),
                         [](const auto& test) {
                           return std::string(test.param.answer == MsgBox::IdYes ? "Yes" : "No");
                         });

TEST_F(DocumentCommandsTest, NewOnAnEmptyUnnamedDocumentStillAsks) {
  headless::AnswerMessageBox(MsgBox::IdYes);
  New();
  EXPECT_EQ(headless::Boxes().size(), 1u);
  EXPECT_EQ(Text(), "");
  EXPECT_TRUE(CurrentFileName.empty());
}

// ---- Open --------------------------------------------------------------------------------------

TEST_F(DocumentCommandsTest, OpenLoadsTheFileAndNamesTheDocument) {
  SetText("unsaved");
  support::WriteBytes(folder / "in.txt", "a\nb");
  headless::TypeFileName(folder / "in.txt");
  Open();
  EXPECT_EQ(Text(), "a\r\nb");
  EXPECT_EQ(CurrentFileName, folder / "in.txt");
  EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(DocumentCommandsTest, OpenCancelledChangesNothing) {
  SetText("kept");
  CurrentFileName = folder / "kept.txt";
  headless::CancelFileDialog();
  Open();
  EXPECT_EQ(Text(), "kept");
  EXPECT_EQ(CurrentFileName, folder / "kept.txt");
}

TEST_F(DocumentCommandsTest, FailedOpenShowsItsNoticeAndKeepsTextAndName) {
  SetText("kept");
  CurrentFileName = folder / "kept.txt";
  headless::TypeFileName(folder / "missing.txt");
  Open();
  EXPECT_EQ(Notices(), std::vector<std::string>{kOpenFailed});
  EXPECT_EQ(headless::Boxes()[0].caption, application.Title());
  EXPECT_EQ(Text(), "kept");
  EXPECT_EQ(CurrentFileName, folder / "kept.txt");
}

// ---- Save and Save As --------------------------------------------------------------------------

TEST_F(DocumentCommandsTest, SaveOfAnUnnamedDocumentRunsSaveAs) {
  SetText("text");
  headless::CancelFileDialog();
  Save();
  EXPECT_EQ(headless::FileDialogs().size(), 1u);
  EXPECT_TRUE(headless::FileDialogs()[0].save);
  EXPECT_TRUE(CurrentFileName.empty());
  EXPECT_TRUE(folder.Entries().empty());

  headless::TypeFileName(folder / "doc.txt");
  Save();
  EXPECT_EQ(support::ReadBytes(folder / "doc.txt"), "text");
  EXPECT_EQ(CurrentFileName, folder / "doc.txt");
}

TEST_F(DocumentCommandsTest, SaveOfANamedDocumentWritesWithoutAsking) {
  support::WriteBytes(folder / "doc.txt", "old");
  headless::TypeFileName(folder / "doc.txt");
  Open();
  SetText("new");
  Save();
  EXPECT_EQ(support::ReadBytes(folder / "doc.txt"), "new");

  // A file deleted meanwhile is created again under the same name.
  std::filesystem::remove(folder / "doc.txt");
  Save();
  EXPECT_EQ(support::ReadBytes(folder / "doc.txt"), "new");
  EXPECT_EQ(headless::FileDialogs().size(), 1u);
  EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(DocumentCommandsTest, SaveAsGivesANameWithoutExtensionTheTextExtension) {
  SetText("text");
  headless::TypeFileName(folder / "letter");
  SaveAs();
  EXPECT_EQ(headless::FileDialogs()[0].defaultExt, "txt");
  EXPECT_EQ(CurrentFileName, folder / "letter.txt");
  EXPECT_EQ(support::ReadBytes(folder / "letter.txt"), "text");
}

TEST_F(DocumentCommandsTest, SaveAsOntoAnExistingFileIsConfirmedByTheDialogAlone) {
  support::WriteBytes(folder / "doc.txt", "old");
  SetText("new");
  headless::TypeFileName(folder / "doc.txt");
  headless::AnswerMessageBox(MsgBox::IdYes);  // the dialog's own "replace?" question
  SaveAs();
  EXPECT_EQ(headless::Boxes().size(), 1u);
  EXPECT_EQ(support::ReadBytes(folder / "doc.txt"), "new");
}

TEST_F(DocumentCommandsTest, FailedSaveAsShowsItsNoticeAndStillNamesTheDocument) {
  SetText("text");
  const std::filesystem::path unwritable = folder / "missing" / "doc.txt";
  headless::TypeFileName(unwritable);
  SaveAs();
  EXPECT_EQ(Notices(), std::vector<std::string>{kSaveFailed});
  EXPECT_EQ(CurrentFileName, unwritable);

  // Save goes on writing to that name, without a dialog, and fails the same way.
  Save();
  EXPECT_EQ(Notices(), (std::vector<std::string>{kSaveFailed, kSaveFailed}));
  EXPECT_EQ(headless::FileDialogs().size(), 1u);
  EXPECT_EQ(Text(), "text");
  EXPECT_EQ(CurrentFileName, unwritable);
}

TEST_F(DocumentCommandsTest, SaveAfterNewRunsSaveAs) {
  support::WriteBytes(folder / "doc.txt", "old");
  headless::TypeFileName(folder / "doc.txt");
  Open();
  headless::AnswerMessageBox(MsgBox::IdYes);
  New();
  headless::CancelFileDialog();
  Save();
  EXPECT_EQ(headless::FileDialogs().size(), 2u);
  EXPECT_EQ(support::ReadBytes(folder / "doc.txt"), "old");
}

// ---- What the file dialogs remember ------------------------------------------------------------

TEST_F(DocumentCommandsTest, EachDialogStartsWithWhatWasLastConfirmedInIt) {
  support::WriteBytes(folder / "in.txt", "text");
  headless::TypeFileName(folder / "in.txt", 2);
  Open();
  headless::TypeFileName(folder / "first.txt", 2);
  SaveAs();
  headless::CancelFileDialog();
  SaveAs();
  headless::TypeFileName(folder / "second.txt");
  SaveAs();
  headless::CancelFileDialog();
  Open();

  const auto& shown = headless::FileDialogs();
  ASSERT_EQ(shown.size(), 5u);
  struct Start {
    bool save;
    std::filesystem::path fileName;
    int filterIndex;
  };
  const Start expected[] = {
      {false, "", 1},                   // the first Open
      {true, "", 1},                    // the first Save As: nothing from the open dialog
      {true, folder / "first.txt", 2},  // what the first Save As confirmed
      {true, folder / "first.txt", 2},  // unchanged by the cancelled one
      {false, folder / "in.txt", 2},    // the open dialog's own
  };
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i].save, expected[i].save);
    EXPECT_EQ(shown[i].fileName, expected[i].fileName);
    EXPECT_EQ(shown[i].filterIndex, expected[i].filterIndex);
  }
}

// The platform's dialogs are given the window definition's filter, default extension and options:
// the open dialog lets any typed name through, the save dialog asks before it replaces a file.
TEST_F(DocumentCommandsTest, FileDialogsAreGivenTheTextFilterAndTheirOwnOptions) {
  headless::CancelFileDialog();
  Open();
  headless::CancelFileDialog();
  SaveAs();

  const std::vector<TFilterEntry> textFilter{{"Text Files (*.txt)", "*.txt"},
                                             {"All Files (*.*)", "*.*"}};
  const struct {
    bool save;
    std::string defaultExt;
    TOpenOptions options;
  } expected[] = {
      {false, "", {ofEnableSizing}},
      {true, "txt", {ofOverwritePrompt, ofHideReadOnly, ofEnableSizing}},
  };
  const auto& shown = headless::FileDialogs();
  ASSERT_EQ(shown.size(), std::size(expected));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(shown[i].save ? "save dialog" : "open dialog");
    EXPECT_EQ(shown[i].save, expected[i].save);
    EXPECT_EQ(shown[i].filter, textFilter);
    EXPECT_EQ(shown[i].filterIndex, 1);
    EXPECT_EQ(shown[i].defaultExt, expected[i].defaultExt);
    EXPECT_TRUE(shown[i].options == expected[i].options);
    EXPECT_EQ(shown[i].title, "");
    EXPECT_EQ(shown[i].initialDir, "");
  }
}

// ---- Print -------------------------------------------------------------------------------------

TEST_F(DocumentCommandsTest, PrintCancelledPrintsNothing) {
  SetText("text");
  headless::AnswerPrintDialog(false);
  PressCtrlP();

  EXPECT_EQ(headless::PrintDialogsShown(), 1);
  EXPECT_TRUE(headless::PrintJobs().empty());
  EXPECT_TRUE(Notices().empty());
}

TEST_F(DocumentCommandsTest, PrintPrintsEveryPageInTheEditAreasFont) {
  std::string text;
  for (int line = 1; line <= 2 * headless::kPrinterLinesPerPage + 1; ++line)
    text += "line " + std::to_string(line) + "\r\n";
  SetText(text);
  headless::AnswerPrintDialog(true);
  PressCtrlP();

  ASSERT_EQ(headless::PrintJobs().size(), 1u);
  const headless::PrintedJob& job = headless::PrintJobs()[0];
  EXPECT_TRUE(job.finished);
  EXPECT_EQ(job.fontName, "MS Sans Serif");
  EXPECT_EQ(job.fontCharset, TFontCharset::EastEurope);
  EXPECT_EQ(job.fontPoints, 14);
  ASSERT_EQ(job.pages.size(), 3u);
  EXPECT_EQ(job.pages[0].front(), "line 1");
  EXPECT_EQ(job.pages[1].front(), "line " + std::to_string(headless::kPrinterLinesPerPage + 1));
  EXPECT_EQ(job.pages[2],
            PrintedPage{"line " + std::to_string(2 * headless::kPrinterLinesPerPage + 1)});
  EXPECT_TRUE(Notices().empty());
}

// The printout's font has the edit area's size in points, rounded: at 96 dpi, 13 pixels are 9.75
// points and print at 10.
TEST_F(DocumentCommandsTest, PrintGivesTheFontItsSizeInRoundedPoints) {
  struct Case {
    int height, points;
  };
  for (const Case c : {Case{-19, 14}, Case{-13, 10}, Case{-21, 16}, Case{-2, 2}, Case{-11, 8}}) {
    SCOPED_TRACE(c.height);
    Form1->Memo1->Font().SetHeight(c.height);
    headless::AnswerPrintDialog(true);
    PressCtrlP();
    ASSERT_FALSE(headless::PrintJobs().empty());
    EXPECT_EQ(headless::PrintJobs().back().fontPoints, c.points);
  }
}

struct JobNameCase {
  std::string fileName;  // in the test's folder; empty: unnamed
  std::string jobName;
};

class PrintJobNameTest : public DocumentCommandsTest,
                         public testing::WithParamInterface<JobNameCase> {};

TEST_P(PrintJobNameTest, IsTheDocumentsFileNameOrUntitled) {
  if (!GetParam().fileName.empty())
    CurrentFileName =
        folder.Path() / std::u8string(GetParam().fileName.begin(), GetParam().fileName.end());
  headless::AnswerPrintDialog(true);
  PressCtrlP();

  ASSERT_EQ(headless::PrintJobs().size(), 1u);
  EXPECT_EQ(headless::PrintJobs()[0].title, GetParam().jobName);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PrintJobNameTest,
    testing::Values(JobNameCase{"", "Untitled"}, JobNameCase{"notes.txt", "notes.txt"},
                    JobNameCase{"\xC5\xBC\xC3\xB3\xC5\x82w", "\xC5\xBC\xC3\xB3\xC5\x82w"}),
    [](const auto& test) {
      return std::string(test.index == 0   ? "Unnamed"
                         : test.index == 1 ? "AsciiName"
                                           : "PolishName");
    });

class PrinterFailureTest : public DocumentCommandsTest,
                           public testing::WithParamInterface<headless::PrinterStep> {};

TEST_P(PrinterFailureTest, AbortsTheJobShowsTheNoticeAndChangesNothing) {
  const std::string text(3 * headless::kPrinterLinesPerPage * headless::kPrinterWidth, 'x');
  SetText(text);
  CurrentFileName = folder / "doc.txt";
  headless::FailPrinting(GetParam(), GetParam() == headless::PrinterStep::EndPage ? 2 : 1);
  headless::AnswerPrintDialog(true);
  PressCtrlP();

  for (const headless::PrintedJob& job : headless::PrintJobs())
    EXPECT_FALSE(job.finished);
  EXPECT_EQ(Notices(), std::vector<std::string>{kPrintFailed});
  EXPECT_EQ(Text(), text);
  EXPECT_EQ(CurrentFileName, folder / "doc.txt");
}

INSTANTIATE_TEST_SUITE_P(Steps, PrinterFailureTest,
                         testing::Values(headless::PrinterStep::StartJob,
                                         headless::PrinterStep::StartPage,
                                         headless::PrinterStep::EndPage,
                                         headless::PrinterStep::EndJob),
                         [](const auto& test) {
                           switch (test.param) {
                             case headless::PrinterStep::StartJob:
                               return std::string("StartJob");
                             case headless::PrinterStep::StartPage:
                               return std::string("StartPage");
                             case headless::PrinterStep::EndPage:
                               return std::string("EndPage");
                             case headless::PrinterStep::EndJob:
                               break;
                           }
                           return std::string("EndJob");
                         });

}  // namespace
