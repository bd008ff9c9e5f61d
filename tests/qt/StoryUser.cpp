// The user of the stories (tests/stories) at the Qt program: each step maps onto the driver's,
// run from the story's thread while the program runs in its own.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QScrollBar>

#include "Driver.h"
#include "Fixture.h"

namespace {

using stories::Answer;
using stories::Key;

class QtUser : public stories::User {
 public:
  void Click(const std::string& control) override { drive::Click(Widget(control)); }

  void Press(Key key, stories::Modifiers modifiers) override {
    Qt::KeyboardModifiers held;
    held.setFlag(Qt::ControlModifier, modifiers & stories::kCtrl);
    held.setFlag(Qt::ShiftModifier, modifiers & stories::kShift);
    held.setFlag(Qt::AltModifier, modifiers & stories::kAlt);
    const bool shift = modifiers & stories::kShift;
    switch (key) {
      case Key::Tab:  // X gives Shift+Tab as Backtab
        return drive::Press(shift ? Qt::Key_Backtab : Qt::Key_Tab, held);
      case Key::End:
        return drive::Press(Qt::Key_End, held);
      case Key::Escape:
        return drive::Press(Qt::Key_Escape, held);
      case Key::N:
        return drive::PressLetter(shift ? 'N' : 'n', held);
      case Key::O:
        return drive::PressLetter(shift ? 'O' : 'o', held);
      case Key::P:
        return drive::PressLetter(shift ? 'P' : 'p', held);
      case Key::S:
        return drive::PressLetter(shift ? 'S' : 's', held);
      case Key::Z:
        return drive::PressLetter(shift ? 'Z' : 'z', held);
    }
  }

  void Type(const std::string& text) override { drive::Type(QString::fromStdString(text)); }

  void CloseWindow() override {
    QWidget* main = drive::MainWindow();
    drive::RunOnGui(
        [main] { QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection); });
  }

  stories::Box WaitForBox() override {
    const drive::Box box = drive::WaitForBox();
    return {box.window, box.caption.toStdString(), box.text.toStdString()};
  }

  stories::Window WaitForFileDialog() override { return drive::WaitForModal<QFileDialog>(); }

  void EnterFileName(stories::Window file_dialog, const std::filesystem::path& file) override {
    drive::EnterFileName(static_cast<QWidget*>(file_dialog), file);
  }

  // The click is taken once the button has closed its box.
  void Press(stories::Window dialog, Answer answer) override {
    drive::PressButton(static_cast<QWidget*>(dialog), ButtonText(answer));
  }

  void WaitUntilIdle() override { EXPECT_TRUE(drive::WaitUntilIdle()) << "a dialog stays open"; }

  bool NoDialogIsOpen() override {
    return drive::OnGui([] {
             for (const QWidget* window : QApplication::topLevelWidgets()) {
               if (window->isVisible() && qobject_cast<const QDialog*>(window))
                 return false;
             }
             return true;
           })
        .value_or(false);
  }

  std::string Title() override {
    QWidget* main = drive::MainWindow();
    return drive::OnGui([main] { return main->windowTitle(); }).value_or(QString()).toStdString();
  }

  std::string EditAreaText() override { return drive::MemoShows().toStdString(); }

  std::string Focus() override {
    QWidget* focus = drive::Focus();
    if (focus == drive::Memo())
      return stories::kEditArea;
    return drive::OnGui([focus] {
             if (const auto* button = qobject_cast<const QAbstractButton*>(focus))
               return button->text().remove(QLatin1Char('&'));
             return QStringLiteral("[%1]").arg(focus ? focus->metaObject()->className() : "none");
           })
        .value_or(QString())
        .toStdString();
  }

  bool WaitForFocus(const std::string& control) override {
    return drive::WaitForFocus(Widget(control));
  }

  stories::Rect RectOf(const std::string& control) override {
    const QRect rect = drive::RectInForm(Widget(control));
    return {rect.x(), rect.y(), rect.width(), rect.height()};
  }

  stories::Rect WindowRect() override {
    QWidget* main = drive::MainWindow();
    const QRect frame = drive::OnGui([main] { return main->frameGeometry(); }).value_or(QRect());
    return {frame.x(), frame.y(), frame.width(), frame.height()};
  }

  void ResizeClientArea(int width, int height) override {
    QWidget* main = drive::MainWindow();
    ASSERT_TRUE(drive::RunOnGui([main, width, height] { main->resize(width, height); }));
    EXPECT_TRUE(drive::WaitUntil([main, width] { return main->width() == width; }))
        << "the window does not take its new size";
  }

  bool WaitForScrollBars(bool horizontal, bool vertical) override {
    QWidget* main = drive::MainWindow();
    return drive::WaitUntil([main, horizontal, vertical] {
      const auto* scroller =
          main->findChild<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
      return scroller->horizontalScrollBar()->isVisible() == horizontal &&
             scroller->verticalScrollBar()->isVisible() == vertical;
    });
  }

 private:
  static QWidget* Widget(const std::string& control) {
    return control == stories::kEditArea ? drive::Memo()
                                         : drive::Button(QString::fromStdString(control));
  }

  static QString ButtonText(Answer answer) {
    switch (answer) {
      case Answer::Yes:
        return QStringLiteral("Yes");
      case Answer::No:
        return QStringLiteral("No");
      case Answer::OK:
        return QStringLiteral("OK");
      case Answer::Cancel:
        return QStringLiteral("Cancel");
    }
    return {};
  }
};

}  // namespace

void LumtexTest::TellStory(stories::Story story) {
  Run([&] {
    QtUser user;
    story(user, folder.Path());
  });
}
