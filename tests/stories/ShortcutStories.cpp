// The Ctrl shortcuts, typed as real keystrokes: they run their command wherever the focus is in
// the edit area, never while a button has it, and letters without Ctrl are text.
#include <gtest/gtest.h>

#include "Story.h"
#include "support/Files.h"

using stories::Answer;
using stories::Key;

namespace {

// Ties the document to `file`, holding "old", and types " new" at its end.
void EditANamedDocument(stories::User& user, const std::filesystem::path& file) {
  support::WriteBytes(file, "old");
  user.ChooseFile("Open", file);
  user.WaitUntilIdle();
  user.TypeIntoEditArea(" new");
}

struct Modifiers {
  const char* name;
  stories::Modifiers keys;
};

}  // namespace

class CtrlSTest : public LumtexTest, public testing::WithParamInterface<Modifiers> {};

STORY_P(CtrlSTest, SavesANamedDocumentWithoutADialog) {
  const auto file = folder / "named.txt";
  EditANamedDocument(user, file);
  user.Press(Key::S, CtrlSTest::GetParam().keys);
  EXPECT_EQ(support::ReadBytes(file), "old new");
  EXPECT_TRUE(user.NoDialogIsOpen());
}

INSTANTIATE_TEST_SUITE_P(Keys, CtrlSTest,
                         testing::Values(Modifiers{"Ctrl", stories::kCtrl},
                                         Modifiers{"CtrlShift", stories::kCtrl | stories::kShift},
                                         Modifiers{"CtrlAlt", stories::kCtrl | stories::kAlt}),
                         [](const auto& test) { return std::string(test.param.name); });

using ShortcutTest = LumtexTest;

STORY(ShortcutTest, CtrlOOpensTheOpenDialogAndCtrlNAsksForANewDocument) {
  user.Type("kept");
  user.Press(Key::O, stories::kCtrl);
  user.Press(user.WaitForFileDialog(), Answer::Cancel);
  user.WaitUntilIdle();

  user.Press(Key::N, stories::kCtrl);
  const stories::Box question = user.WaitForBox();
  EXPECT_EQ(question.caption, "New file");
  EXPECT_EQ(question.text, "Create new file?");
  user.Press(question.window, Answer::No);
  user.WaitUntilIdle();
  EXPECT_EQ(user.EditAreaText(), "kept");
}

STORY(ShortcutTest, LettersWithoutCtrlGoIntoTheText) {
  for (Key key : {Key::S, Key::O, Key::N, Key::P}) {
    user.Press(key);
    user.Press(key, stories::kShift);
  }
  EXPECT_EQ(user.EditAreaText(), "sSoOnNpP");
  EXPECT_TRUE(user.NoDialogIsOpen());
}

STORY(ShortcutTest, CtrlSDoesNothingWhileAButtonHasTheFocus) {
  const auto file = folder / "named.txt";
  EditANamedDocument(user, file);
  user.Click("BG Color");
  user.Press(user.WaitForColourDialog(), Answer::Cancel);
  user.WaitUntilIdle();
  ASSERT_TRUE(user.WaitForFocus("BG Color"));

  user.Press(Key::S, stories::kCtrl);
  EXPECT_TRUE(user.NoDialogIsOpen());
  EXPECT_EQ(support::ReadBytes(file), "old");
  EXPECT_EQ(user.EditAreaText(), "old new");

  user.Click(stories::kEditArea);
  user.Press(Key::S, stories::kCtrl);
  EXPECT_EQ(support::ReadBytes(file), "old new");
}
