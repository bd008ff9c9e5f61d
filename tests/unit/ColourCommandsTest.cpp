// The colour commands on the real main window, with the colour dialogs' answers scripted: what each
// dialog starts on, which custom colours it keeps, and what the edit area repaints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessScript.h"
#include "Unit1.h"

namespace {

constexpr TColor kRed = ColorFromRGB(200, 30, 40);
constexpr TColor kGreen = ColorFromRGB(0, 150, 0);
constexpr TColor kBlue = ColorFromRGB(20, 40, 230);

// Sixteen custom colour slots, the given colours first and the rest empty.
TColorDialog::CustomColorSlots Slots(std::initializer_list<TColor> colours = {}) {
  TColorDialog::CustomColorSlots slots;
  slots.fill(TColorDialog::kNoCustomColor);
  std::copy(colours.begin(), colours.end(), slots.begin());
  return slots;
}

class ColourCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    application.CreateForm(Form1);
  }
  void TearDown() override {
    EXPECT_EQ(headless::PendingAnswers(), 0u) << "answers scripted but never asked for";
    Form1 = nullptr;
  }

  TApplication application;
};

// One opening of a colour dialog: its button, what the dialog offers, and what the user does.
struct Opening {
  const char* button;  // "BG Color" or "Font Color"
  TColor offeredColour;
  TColorDialog::CustomColorSlots offeredSlots;
  bool confirmed;
  TColor picked;  // when confirmed
  TColorDialog::CustomColorSlots slotsAtClose;
};

// Custom colours are kept on OK, dropped on Cancel, and never shared between the two dialogs.
TEST_F(ColourCommandsTest, EachDialogKeepsItsOwnConfirmedColourAndCustomColours) {
  const Opening openings[] = {
      {"BG Color", clBlack, Slots(), true, kRed, Slots({kRed, kGreen})},
      {"Font Color", clBlack, Slots(), false, 0, Slots({kBlue})},
      {"Font Color", clBlack, Slots(), true, kBlue, Slots({kGreen})},
      {"BG Color", kRed, Slots({kRed, kGreen}), false, 0, Slots({kBlue, kBlue, kBlue})},
      {"BG Color", kRed, Slots({kRed, kGreen}), true, kGreen, Slots({kRed, kGreen, kBlue})},
      {"Font Color", kBlue, Slots({kGreen}), true, kRed, Slots({kGreen})},
      {"BG Color", kGreen, Slots({kRed, kGreen, kBlue}), false, 0, Slots()},
  };
  TColor background = clWindow;
  TColor text = clBlack;
  for (const Opening& opening : openings) {
    if (opening.confirmed)
      headless::PickColor(opening.picked, opening.slotsAtClose);
    else
      headless::CancelColorDialog(opening.slotsAtClose);
    const bool forBackground = std::string(opening.button) == "BG Color";
    (forBackground ? Form1->Button5 : Form1->Button6)->Click();
    if (opening.confirmed)
      (forBackground ? background : text) = opening.picked;
  }

  const std::vector<headless::ShownColorDialog>& shown = headless::ColorDialogs();
  ASSERT_EQ(shown.size(), std::size(openings));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "opening " << i + 1 << ", " << openings[i].button);
    EXPECT_EQ(shown[i].color, openings[i].offeredColour);
    EXPECT_EQ(shown[i].customColors, openings[i].offeredSlots);
  }
  EXPECT_EQ(Form1->Memo1->Color(), background);
  EXPECT_EQ(Form1->Memo1->Font().Color(), text);
}

// Setting a colour that the edit area already shows does nothing; another colour repaints it once.
TEST_F(ColourCommandsTest, TheEditAreaRepaintsOnlyForAColourItDoesNotShowYet) {
  struct Case {
    const char* name;
    bool background;
    TColor colour;
    int repaints;
  };
  const Case cases[] = {
      {"background as at start", true, clWindow, 0},
      {"text as at start", false, clBlack, 0},
      {"new background", true, kRed, 1},
      {"the same background again", true, kRed, 0},
      {"new text colour", false, kBlue, 1},
      {"the same text colour again", false, kBlue, 0},
      {"text colour equal to the background", false, kRed, 1},
  };
  TMemo& memo = *Form1->Memo1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = memo.GetPeer().repaints;
    if (c.background)
      memo.SetColor(c.colour);
    else
      memo.Font().SetColor(c.colour);
    EXPECT_EQ(memo.GetPeer().repaints - before, c.repaints);
    EXPECT_EQ(c.background ? memo.Color() : memo.Font().Color(), c.colour);
  }
}

}  // namespace
