// The user of the stories (tests/stories) at the Qt program: each step maps onto the driver's,
// run from the story's thread while the program runs in its own.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>

#include "Driver.h"
#include "Fixture.h"

namespace {

using stories::Answer;
using stories::Colour;
using stories::Key;
using stories::Require;

QColor ToQColor(Colour colour) {
  return QColor(colour.red, colour.green, colour.blue);
}

// A point of the edit area below its first lines, where no text is.
constexpr QPoint kBelowTheText(500, 400);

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
      case Key::Insert:
        return drive::Press(Qt::Key_Insert, held);
      case Key::N:
        return drive::PressLetter(shift ? 'N' : 'n', held);
      case Key::O:
        return drive::PressLetter(shift ? 'O' : 'o', held);
      case Key::P:
        return drive::PressLetter(shift ? 'P' : 'p', held);
      case Key::S:
        return drive::PressLetter(shift ? 'S' : 's', held);
      case Key::V:
        return drive::PressLetter(shift ? 'V' : 'v', held);
      case Key::Z:
        return drive::PressLetter(shift ? 'Z' : 'z', held);
    }
  }

  void Type(const std::string& text) override { drive::Type(QString::fromStdString(text)); }

  void PutOnClipboard(const std::string& text) override {
    const QString shown = QString::fromStdString(text);
    Require(drive::RunOnGui([shown] { QGuiApplication::clipboard()->setText(shown); }),
            "the program does not take the clipboard's text");
  }

  stories::Box WaitForBox() override {
    const drive::Box box = drive::WaitForBox();
    Require(box.window != nullptr, "no box comes");
    return {box.window, box.caption.toStdString(), box.text.toStdString()};
  }

  stories::Window WaitForFileDialog() override {
    return Found(drive::WaitForModal<QFileDialog>(), "no file dialog comes");
  }

  void EnterFileName(stories::Window fileDialog, const std::filesystem::path& file) override {
    drive::EnterFileName(static_cast<QWidget*>(fileDialog), file);
  }

  // The click is taken once the button has closed its box.
  void Press(stories::Window dialog, Answer answer) override {
    drive::PressButton(static_cast<QWidget*>(dialog), ButtonText(answer));
  }

  // As a window manager's close button: a close request, which the box takes as Esc.
  void CloseBox(stories::Window box) override {
    auto* window = static_cast<QWidget*>(box);
    Require(drive::RunOnGui([window] {
              QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
            }) &&
                drive::WaitUntil([window] { return !window->isVisible(); }),
            "the box stays open after its close button was clicked");
  }

  stories::Window WaitForColourDialog() override {
    return Found(drive::WaitForModal<QColorDialog>(), "no colour dialog comes");
  }

  Colour SelectedColour(stories::Window colourDialog) override {
    auto* dialog = static_cast<QColorDialog*>(colourDialog);
    const auto shown = drive::OnGui([dialog] { return dialog->currentColor(); });
    Require(shown.has_value(), "the colour dialog does not answer");
    return {shown->red(), shown->green(), shown->blue()};
  }

  void SelectColour(stories::Window colourDialog, Colour colour) override {
    auto* dialog = static_cast<QColorDialog*>(colourDialog);
    const QColor selected = ToQColor(colour);
    Require(drive::RunOnGui([dialog, selected] { dialog->setCurrentColor(selected); }),
            "the colour dialog does not answer");
  }

  void WaitUntilIdle() override { Require(drive::WaitUntilIdle(), "a dialog stays open"); }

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

  // As a window manager's close button: a close request to the window.
  void CloseWindow() override {
    QWidget* main = drive::MainWindow();
    Require(drive::RunOnGui(
                [main] { QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection); }),
            "the program does not take the close request");
  }

  bool WindowIsShown() override {
    QWidget* main = drive::MainWindow();
    return drive::OnGui([main] { return main->isVisible(); }).value_or(false);
  }

  std::optional<int> WaitForExitCode() override { return drive::WaitForExitCode(); }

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
    Require(drive::RunOnGui([main, width, height] { main->resize(width, height); }) &&
                drive::WaitUntil([main, width] { return main->width() == width; }),
            "the window does not take its new size");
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

  bool WaitForEditAreaColours(Colour background, Colour text) override {
    QWidget* memo = drive::Memo();
    const QColor empty = ToQColor(background);
    return drive::WaitUntil([memo, empty] {
             const QPoint at = memo->mapToGlobal(kBelowTheText);
             return QGuiApplication::primaryScreen()
                        ->grabWindow(0, at.x(), at.y(), 1, 1)
                        .toImage()
                        .pixelColor(0, 0) == empty;
           }) &&
           drive::WaitUntil([memo, text] { return FirstLineHas(memo, ToQColor(text)); });
  }

  bool FirstLineShows(Colour colour) override {
    QWidget* memo = drive::Memo();
    const QColor shown = ToQColor(colour);
    return drive::OnGui([memo, shown] { return FirstLineHas(memo, shown); }).value_or(false);
  }

  std::filesystem::path FromLinuxPath(const std::string& path) override { return path; }

 private:
  static QWidget* Widget(const std::string& control) {
    return Found(control == stories::kEditArea ? drive::Memo()
                                               : drive::Button(QString::fromStdString(control)),
                 "no control " + control);
  }

  template <class T>
  static T* Found(T* found, const std::string& why) {
    Require(found != nullptr, why);
    return found;
  }

  // Whether a pixel of the strip of the edit area's first line has `colour`; in the program's
  // thread.
  static bool FirstLineHas(QWidget* memo, const QColor& colour) {
    const QPoint at = memo->mapToGlobal(QPoint(0, 0));
    const QImage shown =
        QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 200, 40).toImage();
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixelColor(x, y) == colour)
          return true;
    return false;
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
