// The document commands on the real main window, run from its buttons, with the user's answers
// scripted. Sections: New; Open; Save and Save As; what the file dialogs remember.
#include <gtest/gtest.h>

#include <string>

#include "DocumentCommands.h"
#include "HeadlessScript.h"
#include "TestFiles.h"
#include "Unit1.h"

namespace {

const std::string kOpenFailed = "Plik nie istnije lub jest uszkodzony!";
const std::string kSaveFailed =
    "B\xC5\x82\xC4\x85"
    "d zapisu!";  // "Błąd zapisu!" in UTF-8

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

  std::string& Text() { return Form1->Memo1->GetPeer().text; }
  void New() { Form1->Button1->Click(); }
  void Open() { Form1->Button2->Click(); }
  void Save() { Form1->Button3->Click(); }
  void SaveAs() { Form1->Button4->Click(); }

  // The notices shown so far, in order.
  std::vector<std::string> Notices() const {
    std::vector<std::string> texts;
    for (const headless::ShownBox& box : headless::Boxes())
      if (box.kind == headless::BoxKind::Notice)
        texts.push_back(box.text);
    return texts;
  }

  TestFolder folder;
  TApplication application;
};

// ---- New ---------------------------------------------------------------------------------------

struct NewCase {
  int answer;
  bool cleared;
};

class NewDocumentTest : public DocumentCommandsTest, public testing::WithParamInterface<NewCase> {};

TEST_P(NewDocumentTest, AsksAndClearsOnlyOnYes) {
  Text() = "unsaved";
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
                                         NewCase{MsgBox::IdNo, false}));

TEST_F(DocumentCommandsTest, NewOnAnEmptyUnnamedDocumentStillAsks) {
  headless::AnswerMessageBox(MsgBox::IdYes);
  New();
  EXPECT_EQ(headless::Boxes().size(), 1u);
  EXPECT_EQ(Text(), "");
  EXPECT_TRUE(CurrentFileName.empty());
}

// ---- Open --------------------------------------------------------------------------------------

TEST_F(DocumentCommandsTest, OpenLoadsTheFileAndNamesTheDocument) {
  Text() = "unsaved";
  WriteFileBytes(folder / "in.txt", "a\nb");
  headless::TypeFileName(folder / "in.txt");
  Open();
  EXPECT_EQ(Text(), "a\r\nb");
  EXPECT_EQ(CurrentFileName, folder / "in.txt");
  EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(DocumentCommandsTest, OpenCancelledChangesNothing) {
  Text() = "kept";
  CurrentFileName = folder / "kept.txt";
  headless::CancelFileDialog();
  Open();
  EXPECT_EQ(Text(), "kept");
  EXPECT_EQ(CurrentFileName, folder / "kept.txt");
}

TEST_F(DocumentCommandsTest, FailedOpenShowsItsNoticeAndKeepsTextAndName) {
  Text() = "kept";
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
  Text() = "text";
  headless::CancelFileDialog();
  Save();
  EXPECT_EQ(headless::FileDialogs().size(), 1u);
  EXPECT_TRUE(headless::FileDialogs()[0].save);
  EXPECT_TRUE(CurrentFileName.empty());
  EXPECT_TRUE(folder.Entries().empty());

  headless::TypeFileName(folder / "doc.txt");
  Save();
  EXPECT_EQ(ReadFileBytes(folder / "doc.txt"), "text");
  EXPECT_EQ(CurrentFileName, folder / "doc.txt");
}

TEST_F(DocumentCommandsTest, SaveOfANamedDocumentWritesWithoutAsking) {
  WriteFileBytes(folder / "doc.txt", "old");
  headless::TypeFileName(folder / "doc.txt");
  Open();
  Text() = "new";
  Save();
  EXPECT_EQ(ReadFileBytes(folder / "doc.txt"), "new");

  // A file deleted meanwhile is created again under the same name.
  std::filesystem::remove(folder / "doc.txt");
  Save();
  EXPECT_EQ(ReadFileBytes(folder / "doc.txt"), "new");
  EXPECT_EQ(headless::FileDialogs().size(), 1u);
  EXPECT_TRUE(headless::Boxes().empty());
}

TEST_F(DocumentCommandsTest, SaveAsGivesANameWithoutExtensionTheTextExtension) {
  Text() = "text";
  headless::TypeFileName(folder / "letter");
  SaveAs();
  EXPECT_EQ(headless::FileDialogs()[0].defaultExt, "txt");
  EXPECT_EQ(CurrentFileName, folder / "letter.txt");
  EXPECT_EQ(ReadFileBytes(folder / "letter.txt"), "text");
}

TEST_F(DocumentCommandsTest, SaveAsOntoAnExistingFileIsConfirmedByTheDialogAlone) {
  WriteFileBytes(folder / "doc.txt", "old");
  Text() = "new";
  headless::TypeFileName(folder / "doc.txt");
  headless::AnswerMessageBox(MsgBox::IdYes);  // the dialog's own "replace?" question
  SaveAs();
  EXPECT_EQ(headless::Boxes().size(), 1u);
  EXPECT_EQ(ReadFileBytes(folder / "doc.txt"), "new");
}

TEST_F(DocumentCommandsTest, FailedSaveAsShowsItsNoticeAndStillNamesTheDocument) {
  Text() = "text";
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
  WriteFileBytes(folder / "doc.txt", "old");
  headless::TypeFileName(folder / "doc.txt");
  Open();
  headless::AnswerMessageBox(MsgBox::IdYes);
  New();
  headless::CancelFileDialog();
  Save();
  EXPECT_EQ(headless::FileDialogs().size(), 2u);
  EXPECT_EQ(ReadFileBytes(folder / "doc.txt"), "old");
}

// ---- What the file dialogs remember ------------------------------------------------------------

TEST_F(DocumentCommandsTest, EachDialogStartsWithWhatWasLastConfirmedInIt) {
  WriteFileBytes(folder / "in.txt", "text");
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

}  // namespace
