// The application frame on the headless backend: start-up, the run loop's handling of failures
// that escape a handler, the error box's text, and the application title.
#include <gtest/gtest.h>

#include <string>

#include "App.h"
#include "HeadlessScript.h"
#include "Unit1.h"

namespace {

class FrameTest : public testing::Test {
 protected:
  void SetUp() override { headless::Reset(); }
};

TEST_F(FrameTest, FailureWhileCreatingTheMainWindowGivesOneErrorBoxAndExitCodeZero) {
  headless::FailNextWindowCreation();
  EXPECT_EQ(RunLumtex(), 0);
  ASSERT_EQ(headless::Boxes().size(), 1u);
  const headless::ShownBox& box = headless::Boxes()[0];
  EXPECT_EQ(box.text, "Error creating window.");
  EXPECT_EQ(box.caption, ApplicationTitleFromExeName(testing::internal::GetArgvs()[0]));
  EXPECT_EQ(box.flags, MsgBox::IconError | MsgBox::Ok);
  EXPECT_EQ(Form1, nullptr);
}

TEST_F(FrameTest, RunLoopShowsAFailureOfAHandlerAndGoesOn) {
  bool ranAfterwards = false;
  headless::PostEvent([] { throw EAbort("silent"); });
  headless::PostEvent([] { throw Exception("Disk not ready"); });
  headless::PostEvent([&] { ranAfterwards = Form1 != nullptr; });
  EXPECT_EQ(RunLumtex(), 0);

  ASSERT_EQ(headless::Boxes().size(), 1u);
  EXPECT_EQ(headless::Boxes()[0].text, "Disk not ready.");
  EXPECT_EQ(headless::Boxes()[0].flags, MsgBox::IconError | MsgBox::Ok);
  EXPECT_TRUE(ranAfterwards);
}

TEST_F(FrameTest, CloseAnsweredNoKeepsRunningAndYesEndsTheLoop) {
  bool ranAfterYes = false;
  headless::PostEvent([] { Form1->Close(); });
  headless::PostEvent([] { Form1->Close(); });
  headless::PostEvent([&] { ranAfterYes = true; });
  headless::AnswerMessageBox(MsgBox::IdNo);
  headless::AnswerMessageBox(MsgBox::IdYes);
  EXPECT_EQ(RunLumtex(), 0);

  ASSERT_EQ(headless::Boxes().size(), 2u);
  EXPECT_EQ(headless::Boxes()[1].text, "Exit?");
  EXPECT_EQ(headless::Boxes()[1].caption, "Notepad");
  EXPECT_FALSE(ranAfterYes);
}

TEST(ExceptionDisplayText, AppendsAPeriodAfterACharacterAboveIt) {
  const struct {
    std::string message;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"Failed", "Failed."},
      {"Failed.", "Failed."},
      {"Failed!", "Failed!"},
      {"(x)", "(x)"},
      {"trailing ", "trailing "},
      {"a/b", "a/b."},
      {"code 7", "code 7."},
      {"B\xC5\x82\xC4\x85"
       "d",
       "B\xC5\x82\xC4\x85"
       "d."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExceptionDisplayText(c.message), c.shown) << c.message;
}

TEST(ApplicationTitleFromExeName, CutsAtTheFirstPeriodAndLowersTheRest) {
  EXPECT_EQ(ApplicationTitleFromExeName("WRITER.V2.EXE"), "Writer");
  EXPECT_EQ(ApplicationTitleFromExeName("Lumtex.exe"), "Lumtex");
  EXPECT_EQ(ApplicationTitleFromExeName(std::filesystem::path("dir.d") / "LUMTEX"), "Lumtex");
}

}  // namespace
