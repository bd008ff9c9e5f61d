// What the user types reaches the file as the bytes the edit area shows.
#include <gtest/gtest.h>

#include <string>

#include "Story.h"
#include "support/Files.h"

using BytesTest = LumtexTest;

// Text entering the edit area keeps to what the file can hold: a character that Windows-1250 has
// no byte for, a surrogate pair among them, shows as one "?" at once, and Save writes it so.
STORY(BytesTest, ACharacterTheFileCannotHoldShowsAndSavesAsAQuestionMark) {
  const auto file = folder / "typed.txt";
  user.Type("a中Ωb😀ł");
  EXPECT_EQ(user.EditAreaText(), "a??b?ł");
  user.ChooseFile("Save", file);
  user.WaitUntilIdle();
  EXPECT_EQ(support::ReadBytes(file), "a??b?\xB3");
}

struct PasteKeys {
  const char* name;
  stories::Key key;
  stories::Modifiers modifiers;
};

class PasteTest : public LumtexTest, public testing::WithParamInterface<PasteKeys> {};

// A paste goes through the table as typing does: Polish letters are kept, every character outside
// the table, a surrogate pair included, is one "?", and the line break is CR LF. Undo takes the
// whole paste back in one step, never bringing back a character that was replaced.
STORY_P(PasteTest, KeepsPolishLettersAndShowsEachCharacterOutsideTheTableAsOneQuestionMark) {
  const std::string kept = "zażółć ? gęślą ?? jaźń ?\nŻÓŁW ?!";
  user.PutOnClipboard("zażółć 中 gęślą Ωæ jaźń 😀\nŻÓŁW \uFFFD!");
  user.Click(stories::kEditArea);
  user.Press(PasteTest::GetParam().key, PasteTest::GetParam().modifiers);
  ASSERT_EQ(user.EditAreaText(), kept);

  const auto file = folder / "pasted.txt";
  user.ChooseFile("Save", file);
  user.WaitUntilIdle();
  EXPECT_EQ(support::ReadBytes(file),
            "za\xBF\xF3\xB3\xE6 ? g\xEA\x9Cl\xB9 ?? ja\x9F\xF1 ?\r\n\xAF\xD3\xA3W ?!");

  user.Click(stories::kEditArea);
  user.Press(stories::Key::Z, stories::kCtrl);
  EXPECT_EQ(user.EditAreaText(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, PasteTest,
                         testing::Values(PasteKeys{"CtrlV", stories::Key::V, stories::kCtrl},
                                         PasteKeys{"ShiftInsert", stories::Key::Insert,
                                                   stories::kShift}),
                         [](const auto& test) { return std::string(test.param.name); });
