// The window as it starts: caption, layout, focus and tab order, typing, and the layout when the
// window is resized.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <cstdlib>
#include <iterator>

#include "Driver.h"
#include "Fixture.h"
#include "Unit1.h"

namespace {

struct Control {
  const char* caption;  // nullptr: the edit area
  QRect rect;
};

// The designed layout, inside the window's client area.
const Control kLayout[] = {
    {nullptr, {0, 32, 1072, 500}},    {"New", {0, 0, 75, 25}},
    {"Open", {80, 0, 75, 25}},        {"Save", {160, 0, 75, 25}},
    {"Save As...", {240, 0, 75, 25}}, {"BG Color", {368, 0, 75, 25}},
    {"Font Color", {440, 0, 75, 25}},
};

QWidget* ControlOf(const Control& control) {
  return control.caption ? drive::Button(QString::fromUtf8(control.caption)) : drive::Memo();
}

}  // namespace

using WindowTest = LumtexTest;

TEST_F(WindowTest, ShowsTheDesignedWindowWithTheFocusInTheEditArea) {
  Run([] {
    QWidget* main = drive::MainWindow();
    EXPECT_EQ(drive::OnGui([main] { return main->windowTitle(); }), QStringLiteral("Lumtex v0.1"));
    for (const Control& control : kLayout) {
      SCOPED_TRACE(control.caption ? control.caption : "edit area");
      EXPECT_EQ(drive::RectInForm(ControlOf(control)), control.rect);
    }
    EXPECT_TRUE(drive::WaitForFocus(drive::Memo()));
    EXPECT_EQ(drive::OnGui([main] { return main->frameGeometry().topLeft(); }), QPoint(190, 142));
  });
}

TEST_F(WindowTest, TabAndShiftTabCycleThroughTheEditAreaAndTheButtons) {
  Run([] {
    for (std::size_t step = 1; step <= std::size(kLayout); ++step) {
      drive::Press(Qt::Key_Tab);
      EXPECT_EQ(drive::Focus(), ControlOf(kLayout[step % std::size(kLayout)]))
          << "after Tab number " << step;
    }
    EXPECT_EQ(drive::MemoShows(), QString()) << "Tab was typed into the text";
    drive::Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(drive::Focus(), drive::Button(QStringLiteral("Font Color")));
  });
}

TEST_F(WindowTest, TypingGoesIntoTheEditAreaAndEnterBreaksTheLine) {
  Run([] {
    drive::Type(QStringLiteral("Ala ma\nkota"));
    EXPECT_EQ(drive::MemoShows(), QStringLiteral("Ala ma\nkota"));
    EXPECT_EQ(drive::OnGui([] { return Form1->Memo1->Lines().Text(); }), "Ala ma\r\nkota");
  });
}

TEST_F(WindowTest, ResizingMovesNothingAndScrollsOnlyOverTheButtons) {
  Run([] {
    QWidget* main = drive::MainWindow();
    struct Case {
      int width, height;
      bool horizontalScrollBar;
    };
    for (const Case& c : {Case{1300, 800, false}, Case{600, 300, false}, Case{500, 300, true}}) {
      SCOPED_TRACE(testing::Message() << "window " << c.width << " x " << c.height);
      ASSERT_TRUE(drive::RunOnGui([main, c] { main->resize(c.width, c.height); }));
      for (const Control& control : kLayout)
        EXPECT_EQ(drive::RectInForm(ControlOf(control)), control.rect);
      EXPECT_TRUE(drive::WaitUntil([main, c] {
        const auto* scroller =
            main->findChild<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        return main->width() == c.width &&
               scroller->horizontalScrollBar()->isVisible() == c.horizontalScrollBar &&
               !scroller->verticalScrollBar()->isVisible();
      }));
    }
  });
}

// A screen of 120 dpi scales the whole window, fonts included, by 120 / 96 in its pixels (Qt's
// device pixel ratio); the layout in the window's own units stays as designed, since the height of
// "0" in the window's font stays 13 of them. Qt reads the resolution once a process, so this test
// needs a process of its own, as CTest gives every test.
TEST_F(WindowTest, ScalesAsAWholeOnA120DpiScreen) {
  ::setenv("QT_FONT_DPI", "120", 1);
  Run([] {
    QWidget* main = drive::MainWindow();
    EXPECT_EQ(drive::OnGui([main] { return main->devicePixelRatioF(); }), 1.25);
    for (const Control& control : kLayout) {
      SCOPED_TRACE(control.caption ? control.caption : "edit area");
      EXPECT_EQ(drive::RectInForm(ControlOf(control)), control.rect);
    }
  });
  ::unsetenv("QT_FONT_DPI");
}
