// Closing the window: the question "Exit?", which any answer but Yes leaves with everything as it
// was, and Yes, which ends the program at once with exit code 0, the text never saved.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Story.h"

using stories::Answer;

namespace {

// An answer to "Exit?" that is not Yes.
struct NotYes {
  const char* name;
  void (*answer)(stories::User& user, stories::Window question);
  friend void PrintTo(const NotYes& notYes, std::ostream* out) { *out << notYes.name; }
};

const NotYes kNotYes[] = {
    {"No", [](stories::User& user, stories::Window question) { user.Press(question, Answer::No); }},
    {"Esc", [](stories::User& user, stories::Window) { user.Press(stories::Key::Escape); }},
    {"CloseButton", [](stories::User& user, stories::Window question) { user.CloseBox(question); }},
};

// Clicks the window's close button and gives the question it asks.
stories::Window AskToClose(stories::User& user) {
  user.CloseWindow();
  const stories::Box question = user.WaitForBox();
  EXPECT_EQ(question.caption, "Notepad");
  EXPECT_EQ(question.text, "Exit?");
  return question.window;
}

}  // namespace

class ExitTest : public LumtexTest, public testing::WithParamInterface<NotYes> {};

STORY_P(ExitTest, OnlyYesEndsTheProgramWithExitCode0) {
  user.Type("never saved");
  ExitTest::GetParam().answer(user, AskToClose(user));
  user.WaitUntilIdle();
  EXPECT_TRUE(user.NoDialogIsOpen());
  EXPECT_TRUE(user.WindowIsShown());
  EXPECT_EQ(user.EditAreaText(), "never saved");

  user.Press(AskToClose(user), Answer::Yes);
  EXPECT_EQ(user.WaitForExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitTest, testing::ValuesIn(kNotYes),
                         [](const auto& test) { return std::string(test.param.name); });
