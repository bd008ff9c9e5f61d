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

struct StartFailure {
  const char* name;
  int window;  // the window that cannot be made, in the order a start makes them
};

class StartFailureTest : public FrameTest, public testing::WithParamInterface<StartFailure> {};

// Whichever window cannot be made, the application's own included: one error box captioned with
// the program's title, no window left, and exit code 0.
TEST_P(StartFailureTest, GivesOneErrorBoxAndExitCodeZero) {
  headless::FailWindowCreation(GetParam().window);
  bool ran = false;
  headless::PostEvent([&] { ran = true; });
  EXPECT_EQ(RunLumtex(), 0);
  ASSERT_EQ(headless::Boxes().size(), 1u);
  const headless::ShownBox& box = headless::Boxes()[0];
  EXPECT_EQ(box.kind, headless::BoxKind::MessageBox);
  EXPECT_EQ(box.text, "Error creating window.");
  EXPECT_EQ(box.caption, ApplicationTitleFromExeName(testing::internal::GetArgvs()[0]));
  EXPECT_EQ(box.flags, MsgBox::IconError | MsgBox::Ok);
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(Application, nullptr);
  EXPECT_FALSE(ran) << "the run loop was entered";
}

INSTANTIATE_TEST_SUITE_P(Windows, StartFailureTest,
                         testing::Values(StartFailure{"Application", 1},
                                         StartFailure{"MainForm", 2}, StartFailure{"EditArea", 3}),
                         [](const auto& test) { return std::string(test.param.name); });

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

// Every answer but Yes keeps the program: No, and a box dismissed without a button (Esc or its
// close button give the system's IDCANCEL, 2; a box that could not show gives 0).
TEST_F(FrameTest, CloseAnsweredAnythingButYesKeepsRunningAndYesEndsTheLoop) {
  const int notYes[] = {MsgBox::IdNo, 2, 0};
  bool ranAfterYes = false;
  for (const int answer : notYes) {
    headless::PostEvent([] { Form1->Close(); });
    headless::AnswerMessageBox(answer);
  }
  headless::PostEvent([] { Form1->Close(); });
  headless::PostEvent([&] { ranAfterYes = true; });
  headless::AnswerMessageBox(MsgBox::IdYes);
  EXPECT_EQ(RunLumtex(), 0);

  ASSERT_EQ(headless::Boxes().size(), std::size(notYes) + 1);
  for (const headless::ShownBox& box : headless::Boxes()) {
    EXPECT_EQ(box.kind, headless::BoxKind::MessageBox);
    EXPECT_EQ(box.text, "Exit?");
    EXPECT_EQ(box.caption, "Notepad");
    EXPECT_EQ(box.flags, MsgBox::IconQuestion | MsgBox::YesNo);
  }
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

TEST(ApplicationTitleFromExeName, CutsAtTheFirstPeriodAndLowersEveryLetterAfterTheFirst) {
  const struct {
    std::filesystem::path exe;
    std::u8string title;
  } cases[] = {
      {"WRITER.V2.EXE", u8"Writer"},
      {"Lumtex.exe", u8"Lumtex"},
      {std::filesystem::path("dir.d") / "LUMTEX", u8"Lumtex"},
      {u8"ŁÓDŹ.EXE", u8"Łódź"},
      {u8"ZAŻÓŁĆ GĘŚLĄ JAŹŃ.exe", u8"Zażółć gęślą jaźń"},
      {u8"ŚCIEŻKA", u8"Ścieżka"},  // the first letter stays a capital, even outside ASCII
      {u8"ŠŤŽĽĹŔĂĎĐŇŘŮŰŐŢŞ.exe", u8"Šťžľĺŕăďđňřůűőţş"},  // the other Windows-1250 capitals
      {u8"ÀÉÎÕÜÝÞŒŸ.exe", u8"Àéîõüýþœÿ"},                // Latin-1 and Windows-1252
      {u8"AĲĶĸİ.exe", u8"Aĳķĸi"},                        // pairs at the edges of the runs
      {u8"A×÷ß1_-Ж.exe", u8"A×÷ß1_-Ж"},                  // no Latin capitals: kept
      {"", u8""},
  };
  // Compared as plain bytes: the test library prints no UTF-8 strings of their own type.
  const auto bytes = [](const std::u8string& text) {
    return std::string(text.begin(), text.end());
  };
  for (const auto& c : cases)
    EXPECT_EQ(ApplicationTitleFromExeName(c.exe), bytes(c.title)) << bytes(c.exe.u8string());
}

}  // namespace
