// The document commands through the real buttons, dialogs and boxes: the bytes that reach the
// disk and the questions asked. Files that cannot be read or written: FaultTest.cpp.
#include <gtest/gtest.h>

#include "Driver.h"
#include "Fixture.h"

namespace {

const std::wstring kPolish = L"zażółć\ngęślą jaźń";
const std::wstring kPolishInMemo = L"zażółć\r\ngęślą jaźń";

}  // namespace

using DocumentTest = LumtexTest;

TEST_F(DocumentTest, SavesTypedPolishLettersAsWindows1250FirstThroughTheDialogThenDirectly) {
  app.User().Type(kPolish);
  ASSERT_EQ(app.MemoText(), kPolishInMemo);
  const auto file = folder / L"polish.txt";

  app.ChooseFile(L"Save", file);  // unnamed: Save asks for the name
  app.WaitUntilIdle();
  EXPECT_EQ(support::ReadBytes(file), e2e::Windows1250(kPolishInMemo));

  TypeIntoMemo(L" Żółw");
  app.User().Click(app.Button(L"Save"));  // named now: no dialog
  EXPECT_EQ(support::ReadBytes(file), e2e::Windows1250(kPolishInMemo + L" Żółw"));
  EXPECT_TRUE(NoDialogIsOpen());
  EXPECT_EQ(e2e::Text(app.MainWindow()), L"Lumtex v0.1");
}

TEST_F(DocumentTest, OpenNormalisesLineBreaksAndTiesTheDocumentToTheFile) {
  const auto file = folder / L"opened.txt";
  support::WriteBytes(file, "Ala\r\nma\nkota\r\xbf\xf3\xb3\xe6");
  app.User().Type(L"never saved");

  app.ChooseFile(L"Open", file);
  app.WaitUntilIdle();
  EXPECT_EQ(app.MemoText(), L"Ala\r\nma\r\nkota\r\nżółć");

  TypeIntoMemo(L"!");
  app.User().Click(app.Button(L"Save"));  // tied to the opened file: no dialog
  EXPECT_EQ(support::ReadBytes(file), "Ala\r\nma\r\nkota\r\n\xbf\xf3\xb3\xe6!");
  EXPECT_TRUE(NoDialogIsOpen());
}

TEST_F(DocumentTest, NewAsksAndClearsOnlyOnYes) {
  struct Case {
    int answer;
    std::wstring text_after;
  };
  for (const Case& c : {Case{IDNO, L"kept"}, Case{IDYES, L""}}) {
    SCOPED_TRACE(c.answer == IDYES ? "Yes" : "No");
    TypeIntoMemo(L"kept");
    app.User().Click(app.Button(L"New"));
    const auto question = app.WaitForBox();
    EXPECT_EQ(question.caption, L"New file");
    EXPECT_EQ(question.text, L"Create new file?");
    e2e::PressDialogButton(question.window, c.answer);
    app.WaitUntilIdle();
    EXPECT_EQ(app.MemoText(), c.text_after);
  }
}

TEST_F(DocumentTest, SaveAsOntoAnExistingFileReplacesItOnlyWhenConfirmed) {
  const auto file = folder / L"existing.txt";
  struct Case {
    int answer;
    std::string bytes_after;
  };
  app.User().Type(L"new");
  for (const Case& c : {Case{IDNO, "old"}, Case{IDYES, "new"}}) {
    SCOPED_TRACE(c.answer == IDYES ? "Yes" : "No");
    support::WriteBytes(file, "old");

    app.User().Click(app.Button(L"Save As..."));
    const HWND dialog = app.WaitForFileDialog();
    e2e::EnterFileName(dialog, file);
    const auto prompt = app.WaitForBox();  // replace the file?
    e2e::PressDialogButton(prompt.window, c.answer);
    if (c.answer == IDNO) {  // the dialog stays for another name
      ASSERT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(prompt.window); }));
      e2e::PressDialogButton(dialog, IDCANCEL);
    }
    app.WaitUntilIdle();
    EXPECT_EQ(support::ReadBytes(file), c.bytes_after);
  }
}

// A file with a second name (a hard link) keeps it: both names show the saved text.
TEST_F(DocumentTest, SaveOfAFileWithTwoNamesWritesBoth) {
  const auto file = folder / L"doc.txt", other = folder / L"other name.txt";
  support::WriteBytes(file, "old");
  ASSERT_TRUE(CreateHardLinkW(other.c_str(), file.c_str(), nullptr));
  app.ChooseFile(L"Open", file);
  app.WaitUntilIdle();
  TypeIntoMemo(L" new");
  app.User().Click(app.Button(L"Save"));
  EXPECT_TRUE(NoDialogIsOpen());
  EXPECT_EQ(support::FolderContents(folder.Path()),
            (support::Contents{{L"doc.txt", "old new"}, {L"other name.txt", "old new"}}));
}
