// The window as it starts, its tab order, and its layout when it is resized.
#include <gtest/gtest.h>

#include <iterator>

#include "Layout.h"
#include "Story.h"

using stories::kDesignedLayout;
using stories::Key;

using WindowTest = LumtexTest;

STORY(WindowTest, ShowsTheDesignedWindowWithTheFocusInTheEditArea) {
  EXPECT_EQ(user.Title(), "Lumtex v0.1");
  for (const stories::Placed& placed : kDesignedLayout) {
    SCOPED_TRACE(placed.control);
    EXPECT_EQ(user.RectOf(placed.control), placed.rect);
  }
  EXPECT_EQ(user.EditAreaText(), "");
  EXPECT_TRUE(user.WaitForFocus(stories::kEditArea));
  EXPECT_EQ(user.WindowRect(), (stories::Rect{190, 142, 1088, 563}));
}

STORY(WindowTest, TabAndShiftTabCycleThroughTheEditAreaAndTheButtons) {
  ASSERT_TRUE(user.WaitForFocus(stories::kEditArea));
  for (std::size_t step = 1; step <= std::size(kDesignedLayout); ++step) {
    user.Press(Key::Tab);
    EXPECT_EQ(user.Focus(), kDesignedLayout[step % std::size(kDesignedLayout)].control)
        << "after Tab number " << step;
  }
  EXPECT_EQ(user.EditAreaText(), "") << "Tab was typed into the text";
  user.Press(Key::Tab, stories::kShift);
  EXPECT_EQ(user.Focus(), "Font Color");
}

STORY(WindowTest, ResizingMovesNothingAndScrollsOnlyOverTheButtons) {
  struct Case {
    int clientWidth, clientHeight;
    bool horizontalScrollBar;
  };
  for (const Case& c : {Case{1300, 800, false}, Case{600, 300, false}, Case{500, 300, true}}) {
    SCOPED_TRACE(testing::Message() << "client " << c.clientWidth << " x " << c.clientHeight);
    user.ResizeClientArea(c.clientWidth, c.clientHeight);
    for (const stories::Placed& placed : kDesignedLayout)
      EXPECT_EQ(user.RectOf(placed.control), placed.rect) << placed.control;
    EXPECT_TRUE(user.WaitForScrollBars(c.horizontalScrollBar, false));
  }
}
