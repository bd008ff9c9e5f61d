// The title bars that Qt draws itself on native Wayland: every box shows its whole title. Qt 6.4's
// title bar centres the title, in the application's face at 14 pixels, across the window's frame,
// and shows it only between the window's icon and its three buttons, 77 pixels from either edge.
// Elsewhere the window manager draws the title bars; WaylandStories runs these tests natively.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>

#include "Driver.h"
#include "Fixture.h"

namespace {

bool OnNativeWaylandHere() {
  return qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Whether the frame of the box that is up now shows its whole title.
void ExpectWholeTitle(QWidget* box) {
  ASSERT_NE(box, nullptr);
  const auto [title, frameWidth] =
      *drive::OnGui([box] { return std::pair(box->windowTitle(), box->frameGeometry().width()); });
  QFont font = QGuiApplication::font();
  font.setPixelSize(14);
  EXPECT_GE(frameWidth, QFontMetrics(font).horizontalAdvance(title) + 2 * 77)
      << title.toStdString();
}

using TitleBarTest = LumtexTest;

TEST_F(TitleBarTest, TheQuestionAndTheNoticeAreWideEnoughForTheirWholeTitles) {
  if (!OnNativeWaylandHere())
    GTEST_SKIP() << "the window manager draws the title bars here; WaylandStories runs this test";
  Run([&] {
    QWidget* main = drive::MainWindow();
    drive::RunOnGui(
        [main] { QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection); });
    QWidget* question = drive::WaitForModal<QMessageBox>();  // "Exit?", titled "Notepad"
    ExpectWholeTitle(question);
    drive::PressButton(question, QStringLiteral("No"));
    drive::WaitUntilIdle();

    drive::ChooseFile(QStringLiteral("Open"), folder / "missing.txt");
    const drive::Box notice = drive::WaitForBox();  // titled "Lumtex"
    ExpectWholeTitle(notice.window);
    drive::PressButton(notice.window, QStringLiteral("OK"));
    drive::WaitUntilIdle();
  });
}

}  // namespace
