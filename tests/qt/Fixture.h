// The fixture of most Qt tests: a fresh empty folder, and Lumtex run with the test's steps as the
// user's actions.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include "Driver.h"
#include "stories/User.h"
#include "support/Files.h"

class LumtexTest : public testing::Test {
 protected:
  // Runs Lumtex while `steps` act on it; it must end with exit code 0.
  static void Run(const std::function<void()>& steps) { EXPECT_EQ(drive::RunWithUser(steps), 0); }

  // Types `text` at the end of the edit area, whichever control has the focus.
  static void TypeIntoMemo(const QString& text) {
    drive::Click(drive::Memo());
    drive::Press(Qt::Key_End, Qt::ControlModifier);
    drive::Type(text);
  }

  // The notice box that is up now: its text, after checking its caption and dismissing it.
  static QString DismissNotice() {
    const drive::Box notice = drive::WaitForBox();
    EXPECT_EQ(notice.caption, QStringLiteral("Lumtex"));
    drive::PressButton(notice.window, QStringLiteral("OK"));
    drive::WaitUntilIdle();
    return notice.text;
  }

  // Tells a story of tests/stories to Lumtex run as in Run (StoryUser.cpp).
  void TellStory(stories::Story story);

  support::TempFolder folder;
};
