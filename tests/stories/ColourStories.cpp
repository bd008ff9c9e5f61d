// The colour commands through the real colour dialogs: each dialog starts on its own last choice,
// and the edit area shows the colours chosen.
#include <gtest/gtest.h>

#include "Story.h"

using stories::Answer;
using stories::Colour;

namespace {

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kRed{200, 30, 40};
constexpr Colour kGreen{0, 150, 0};
constexpr Colour kBlue{20, 40, 230};

// Clicks `button`, checks the colour its dialog starts on, selects `colour` there and answers.
void Choose(stories::User& user, const std::string& button, Colour startsOn, Colour colour,
            Answer answer) {
  SCOPED_TRACE(button);
  user.Click(button);
  const stories::Window dialog = user.WaitForColourDialog();
  EXPECT_EQ(user.SelectedColour(dialog), startsOn);
  user.SelectColour(dialog, colour);
  user.Press(dialog, answer);
  user.WaitUntilIdle();
}

}  // namespace

using ColourTest = LumtexTest;

// Black at first for both; OK colours the edit area at once and leaves the focus on the button;
// Cancel changes nothing, and the dialog starts on the last colour confirmed in it again.
STORY(ColourTest, EachDialogStartsOnItsOwnLastChoiceAndColoursTheEditArea) {
  user.Type("MMMM WWWW");
  EXPECT_TRUE(user.WaitForEditAreaColours(kWhite, kBlack));

  Choose(user, "BG Color", kBlack, kRed, Answer::OK);
  EXPECT_TRUE(user.WaitForEditAreaColours(kRed, kBlack));
  EXPECT_EQ(user.Focus(), "BG Color");

  Choose(user, "Font Color", kBlack, kBlue, Answer::OK);
  EXPECT_TRUE(user.WaitForEditAreaColours(kRed, kBlue));
  EXPECT_FALSE(user.FirstLineShows(kBlack));
  EXPECT_EQ(user.Focus(), "Font Color");

  Choose(user, "BG Color", kRed, kGreen, Answer::Cancel);
  Choose(user, "Font Color", kBlue, kGreen, Answer::Cancel);
  EXPECT_TRUE(user.WaitForEditAreaColours(kRed, kBlue));
  EXPECT_FALSE(user.FirstLineShows(kGreen));

  Choose(user, "BG Color", kRed, kRed, Answer::Cancel);
  Choose(user, "Font Color", kBlue, kBlue, Answer::Cancel);
}
