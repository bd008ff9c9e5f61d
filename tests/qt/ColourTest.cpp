// The colour commands: the colours on screen, each dialog starting on its own last choice, and
// each dialog's custom colours, kept on OK and dropped on Cancel.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include "Driver.h"
#include "Fixture.h"

namespace {

const QColor kRed(200, 30, 40);
const QColor kGreen(20, 160, 60);
const QColor kBlue(30, 60, 220);

// Opens the colour dialog of `button` and gives it, after checking the colour it starts on.
QColorDialog* OpenColourDialog(const char* button, const QColor& startsOn) {
  drive::Click(drive::Button(QString::fromLatin1(button)));
  auto* dialog = drive::WaitForModal<QColorDialog>();
  if (dialog) {
    EXPECT_EQ(drive::OnGui([dialog] { return dialog->currentColor(); }), startsOn) << button;
  }
  return dialog;
}

// The user picks `color` in the open dialog and presses `buttonText`.
void Pick(QColorDialog* dialog, const QColor& color, const char* buttonText) {
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(drive::RunOnGui([dialog, color] { dialog->setCurrentColor(color); }));
  drive::PressButton(dialog, QString::fromLatin1(buttonText));
}

// Waits until the screen shows `color` somewhere in the top left of the edit area, where its
// first line is.
bool WaitForColourInMemo(const QColor& color) {
  QWidget* memo = drive::Memo();
  return drive::WaitUntil([memo, color] {
    const QPoint at = memo->mapToGlobal(QPoint(0, 0));
    const QImage shown =
        QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 200, 40).toImage();
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixelColor(x, y) == color)
          return true;
    return false;
  });
}

}  // namespace

using ColourTest = LumtexTest;

TEST_F(ColourTest, EachDialogStartsOnItsOwnLastChoiceAndColoursTheEditArea) {
  Run([] {
    drive::Type(QStringLiteral("MMMM WWWW"));
    Pick(OpenColourDialog("BG Color", Qt::black), kRed, "OK");
    drive::WaitUntilIdle();
    EXPECT_TRUE(drive::WaitForFocus(drive::Button(QStringLiteral("BG Color"))));
    QWidget* memo = drive::Memo();
    const QPoint belowTheText(500, 400);
    EXPECT_EQ(drive::ScreenPixel(memo, belowTheText), kRed);

    Pick(OpenColourDialog("Font Color", Qt::black), kGreen, "OK");
    drive::WaitUntilIdle();
    EXPECT_TRUE(WaitForColourInMemo(kGreen));

    Pick(OpenColourDialog("BG Color", kRed), kBlue, "Cancel");
    drive::WaitUntilIdle();
    EXPECT_EQ(drive::ScreenPixel(memo, belowTheText), kRed);
    Pick(OpenColourDialog("Font Color", kGreen), kGreen, "Cancel");
    drive::WaitUntilIdle();
  });
}

TEST_F(ColourTest, CustomColoursAreEachDialogsOwnAndKeptOnlyOnOk) {
  const auto addCustom = [](QColorDialog* dialog, const QColor& color) {
    ASSERT_TRUE(drive::RunOnGui([dialog, color] { dialog->setCurrentColor(color); }));
    drive::PressButton(dialog, QStringLiteral("Add to Custom Colors"));
  };
  const auto firstCustom = [] { return drive::OnGui([] { return QColorDialog::customColor(0); }); };
  Run([&] {
    SCOPED_TRACE("background");
    QColorDialog* background = OpenColourDialog("BG Color", Qt::black);
    addCustom(background, kRed);
    drive::PressButton(background, QStringLiteral("OK"));
    drive::WaitUntilIdle();

    SCOPED_TRACE("text");
    QColorDialog* text = OpenColourDialog("Font Color", Qt::black);
    EXPECT_EQ(firstCustom(), QColor(Qt::white)) << "the background's custom colour was offered";
    addCustom(text, kBlue);
    drive::PressButton(text, QStringLiteral("Cancel"));
    drive::WaitUntilIdle();

    OpenColourDialog("Font Color", Qt::black);
    EXPECT_EQ(firstCustom(), QColor(Qt::white)) << "a custom colour of a cancelled use was kept";
    drive::PressButton(drive::WaitForModal<QColorDialog>(), QStringLiteral("Cancel"));
    drive::WaitUntilIdle();

    OpenColourDialog("BG Color", kRed);
    EXPECT_EQ(firstCustom(), kRed);
    drive::PressButton(drive::WaitForModal<QColorDialog>(), QStringLiteral("Cancel"));
    drive::WaitUntilIdle();
  });
}
