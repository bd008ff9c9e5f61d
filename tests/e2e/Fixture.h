// The fixture of most tests: a fresh Lumtex.exe in a fresh empty folder, with the steps that many
// tests share.
#pragma once

#include <gtest/gtest.h>

#include "Driver.h"
#include "stories/User.h"
#include "support/Files.h"

class LumtexTest : public testing::Test {
 protected:
  // Types `text` at the end of the edit area, whichever control has the focus.
  void TypeIntoMemo(const std::wstring& text) {
    app.User().Click(app.Memo());
    app.User().Press(VK_END, {VK_CONTROL});
    app.User().Type(text);
  }

  // The notice box that is up now: its text, after checking its caption and dismissing it.
  std::wstring DismissNotice() {
    const auto notice = app.WaitForBox();
    EXPECT_EQ(notice.caption, L"Lumtex");
    e2e::PressDialogButton(notice.window, IDOK);
    app.WaitUntilIdle();
    return notice.text;
  }

  bool NoDialogIsOpen() const { return app.NoDialogIsOpen(); }

  // Tells a story of tests/stories to this program, from the test's thread (StoryUser.cpp).
  void TellStory(stories::Story story);

  support::TempFolder folder;
  e2e::Lumtex app{folder.Path()};
};
