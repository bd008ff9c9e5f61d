// The colour dialogs' custom colours: each dialog's own, kept on OK and dropped on Cancel. (The
// colour each starts on and the colours on screen: ColourTest in tests/stories.)
#include <gtest/gtest.h>

#include <QColorDialog>

#include "Driver.h"
#include "Fixture.h"

namespace {

const QColor kRed(200, 30, 40);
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

}  // namespace

using ColourTest = LumtexTest;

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
