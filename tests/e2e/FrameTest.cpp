// Closing: the question "Exit?", with No keeping everything and Yes ending with exit code 0; and
// the end of the session, which asks nothing.
#include <gtest/gtest.h>

#include "Driver.h"
#include "Fixture.h"

using FrameTest = LumtexTest;

TEST_F(FrameTest, CloseAsksAndEndsWithExitCodeZeroOnlyOnYes) {
  app.User().Type(L"never saved");
  auto ask_to_close = [&] {
    PostMessageW(app.MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    const auto question = app.WaitForBox();
    EXPECT_EQ(question.caption, L"Notepad");
    EXPECT_EQ(question.text, L"Exit?");
    return question.window;
  };

  e2e::PressDialogButton(ask_to_close(), IDNO);
  app.WaitUntilIdle();
  EXPECT_TRUE(IsWindowVisible(app.MainWindow()));
  EXPECT_EQ(app.MemoText(), L"never saved");

  e2e::PressDialogButton(ask_to_close(), IDYES);
  ASSERT_TRUE(app.WaitForExit());
  EXPECT_EQ(app.ExitCode(), 0u);
}

TEST_F(FrameTest, LogOffEndsTheProgramWithoutAsking) {
  app.User().Type(L"never saved");
  EXPECT_TRUE(app.EndSession());
  EXPECT_TRUE(app.WaitForExit());
  EXPECT_EQ(app.ExitCode(), 0u);
}
