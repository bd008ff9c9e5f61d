// What assistive tools and keyboard users are shown: the boxes as alerts that hold their texts
// once, and the focus mark of a button focused by a click.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QColorDialog>
#include <QImage>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "Driver.h"
#include "Fixture.h"

namespace {

// A box the user meets, with what opens it.
struct BoxCase {
  const char* name;
  std::function<void(const support::TempFolder&)> open;
  const char* caption;
  const char* text;
};

const BoxCase kBoxes[] = {
    {"QuestionOfNew",
     [](const support::TempFolder&) { drive::Click(drive::Button(QStringLiteral("New"))); },
     "New file", "Create new file?"},
    {"NoticeOfAFailedOpen",
     [](const support::TempFolder& folder) {
       drive::ChooseFile(QStringLiteral("Open"), folder / "missing.txt");
     },
     "Lumtex", "Plik nie istnije lub jest uszkodzony!"},
};

}  // namespace

class BoxAccessibilityTest : public LumtexTest, public testing::WithParamInterface<BoxCase> {};

// A screen reader reads an alert's name, then the labels inside it, and its description too
// unless the labels told it: the text is in one of them only.
TEST_P(BoxAccessibilityTest, IsAnAlertNamedByItsCaptionThatHoldsItsTextOnce) {
  Run([&] {
    GetParam().open(folder);
    const drive::Box box = drive::WaitForBox();
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(drive::OnGui([&box] {
                QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(box.window);
                std::vector<std::string> labels;
                for (int index = 0; index < shown->childCount(); ++index) {
                  const QAccessibleInterface* child = shown->child(index);
                  if (child->role() == QAccessible::StaticText &&
                      !child->text(QAccessible::Name).isEmpty())
                    labels.push_back(child->text(QAccessible::Name).toStdString());
                }
                return std::tuple(shown->role(), shown->text(QAccessible::Name).toStdString(),
                                  shown->text(QAccessible::Description).toStdString(), labels);
              }),
              std::tuple(QAccessible::AlertMessage, std::string(GetParam().caption), std::string(),
                         std::vector<std::string>{GetParam().text}));
    drive::Press(Qt::Key_Escape);
    drive::WaitUntilIdle();
  });
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxAccessibilityTest, testing::ValuesIn(kBoxes),
                         [](const auto& test) { return std::string(test.param.name); });

using FocusMarkTest = LumtexTest;

// A button focused by a click looks as one focused by Tab does, and unlike one without the focus.
TEST_F(FocusMarkTest, AButtonFocusedByAClickShowsTheMarkThatTabGivesIt) {
  Run([] {
    QWidget* button = drive::Button(QStringLiteral("Font Color"));
    const auto look = [button] {
      return drive::OnGui([button] { return button->grab().toImage(); }).value_or(QImage());
    };
    drive::Click(button);
    drive::PressButton(drive::WaitForModal<QColorDialog>(), QStringLiteral("Cancel"));
    drive::WaitUntilIdle();
    ASSERT_TRUE(drive::WaitForFocus(button));
    const QImage afterClick = look();

    drive::Press(Qt::Key_Tab);  // to the edit area
    ASSERT_TRUE(drive::WaitForFocus(drive::Memo()));
    const QImage withoutFocus = look();
    drive::Press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(drive::WaitForFocus(button));
    const QImage afterTab = look();

    EXPECT_NE(afterTab, withoutFocus) << "Tab shows no focus mark on this style";
    EXPECT_EQ(afterClick, afterTab);
  });
}
