// The document commands through the real buttons, dialogs and boxes: the bytes that reach the
// disk and the questions asked.
#include <gtest/gtest.h>

#include "Story.h"
#include "support/Files.h"

using stories::Answer;

namespace {

const std::string kPolish = "zażółć\ngęślą jaźń";
const std::string kPolishBytes = "za\xBF\xF3\xB3\xE6\r\ng\xEA\x9Cl\xB9 ja\x9F\xF1";

}  // namespace

using DocumentTest = LumtexTest;

STORY(DocumentTest, SavesTypedPolishLettersAsWindows1250FirstThroughTheDialogThenDirectly) {
  user.Type(kPolish);
  ASSERT_EQ(user.EditAreaText(), kPolish);
  const auto file = folder / "polish.txt";

  user.ChooseFile("Save", file);  // unnamed: Save asks for the name
  user.WaitUntilIdle();
  EXPECT_EQ(support::ReadBytes(file), kPolishBytes);

  user.TypeIntoEditArea(" Żółw");
  user.Click("Save");  // named now: no dialog
  EXPECT_EQ(support::ReadBytes(file), kPolishBytes + " \xAF\xF3\xB3w");
  EXPECT_TRUE(user.NoDialogIsOpen());
  EXPECT_EQ(user.Title(), "Lumtex v0.1");
}

STORY(DocumentTest, OpenNormalisesLineBreaksAndTiesTheDocumentToTheFile) {
  const auto file = folder / "opened.txt";
  support::WriteBytes(file, "Ala\r\nma\nkota\r\xbf\xf3\xb3\xe6");
  user.Type("never saved");

  user.ChooseFile("Open", file);
  user.WaitUntilIdle();
  EXPECT_EQ(user.EditAreaText(), "Ala\nma\nkota\nżółć");

  user.TypeIntoEditArea("!");
  user.Click("Save");  // tied to the opened file: no dialog
  EXPECT_EQ(support::ReadBytes(file), "Ala\r\nma\r\nkota\r\n\xbf\xf3\xb3\xe6!");
  EXPECT_TRUE(user.NoDialogIsOpen());
}

// Opening the file that holds just what the edit area shows starts afresh all the same, as every
// Open does: the caret at the start, and nothing to undo that the file holds.
STORY(DocumentTest, OpeningTheFileThatHoldsTheTextStartsAfresh) {
  const auto file = folder / "same.txt";
  user.Type("typed");
  user.ChooseFile("Save", file);
  user.WaitUntilIdle();
  user.ChooseFile("Open", file);
  user.WaitUntilIdle();

  // Back from the Open button to the edit area, by keys: a click would move the caret.
  user.Press(stories::Key::Tab, stories::kShift);
  user.Press(stories::Key::Tab, stories::kShift);
  ASSERT_TRUE(user.WaitForFocus(stories::kEditArea));
  user.Press(stories::Key::Z, stories::kCtrl);
  user.Type("X");
  EXPECT_EQ(user.EditAreaText(), "Xtyped");
}

STORY(DocumentTest, NewAsksAndClearsOnlyOnYes) {
  struct Case {
    Answer answer;
    const char* textAfter;
  };
  for (const Case& c : {Case{Answer::No, "kept"}, Case{Answer::Yes, ""}}) {
    SCOPED_TRACE(c.answer == Answer::Yes ? "Yes" : "No");
    user.TypeIntoEditArea("kept");
    user.Click("New");
    const stories::Box question = user.WaitForBox();
    EXPECT_EQ(question.caption, "New file");
    EXPECT_EQ(question.text, "Create new file?");
    user.Press(question.window, c.answer);
    user.WaitUntilIdle();
    EXPECT_EQ(user.EditAreaText(), c.textAfter);
  }
}

STORY(DocumentTest, SaveAsOntoAnExistingFileReplacesItOnlyWhenConfirmed) {
  const auto file = folder / "existing.txt";
  struct Case {
    Answer answer;
    const char* bytesAfter;
  };
  user.Type("new");
  for (const Case& c : {Case{Answer::No, "old"}, Case{Answer::Yes, "new"}}) {
    SCOPED_TRACE(c.answer == Answer::Yes ? "Yes" : "No");
    support::WriteBytes(file, "old");

    user.Click("Save As...");
    const stories::Window dialog = user.WaitForFileDialog();
    user.EnterFileName(dialog, file);
    // The file dialog asks whether to replace the file, in the system's words and language.
    const stories::Box prompt = user.WaitForBox();
    user.Press(prompt.window, c.answer);
    if (c.answer == Answer::No) {  // the dialog stays for another name
      EXPECT_EQ(user.WaitForFileDialog(), dialog);
      user.Press(dialog, Answer::Cancel);
    }
    user.WaitUntilIdle();
    EXPECT_EQ(support::ReadBytes(file), c.bytesAfter);
  }
}
