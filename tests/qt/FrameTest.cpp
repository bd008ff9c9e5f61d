// Closing: the question "Exit?", with No keeping everything and Yes ending with exit code 0; and
// the end of the desktop session, which asks nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "Driver.h"
#include "Fixture.h"

using FrameTest = LumtexTest;

TEST_F(FrameTest, CloseAsksAndEndsWithExitCodeZeroOnlyOnYes) {
  Run([&] {
    drive::Type(QStringLiteral("never saved"));
    QWidget* main = drive::MainWindow();
    const auto askToClose = [main] {
      drive::RunOnGui(
          [main] { QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection); });
      auto* question = drive::WaitForModal<QMessageBox>();
      if (!question)
        return question;
      EXPECT_EQ(
          drive::OnGui([question] {
            return std::tuple(question->windowTitle(), question->text(), question->icon(),
                              question->defaultButton() == question->button(QMessageBox::Yes));
          }),
          std::tuple(QStringLiteral("Notepad"), QStringLiteral("Exit?"), QMessageBox::Question,
                     true));
      return question;
    };
    drive::PressButton(askToClose(), QStringLiteral("No"));
    drive::WaitUntilIdle();
    EXPECT_TRUE(drive::OnGui([main] { return main->isVisible(); }).value_or(false));
    EXPECT_EQ(drive::MemoShows(), QStringLiteral("never saved"));

    drive::PressButton(askToClose(), QStringLiteral("Yes"));
    EXPECT_TRUE(drive::WaitForEnd());
  });
}

// The session manager's request to end, and the desktop's SIGTERM.
struct SessionEnd {
  const char* name;
  std::function<void()> end;
};

class SessionEndTest : public LumtexTest, public testing::WithParamInterface<SessionEnd> {};

TEST_P(SessionEndTest, EndsTheProgramWithoutAsking) {
  Run([] {
    drive::Type(QStringLiteral("never saved"));
    drive::RunOnGui(GetParam().end);
    EXPECT_TRUE(drive::WaitForEnd()) << "the program is still running: did it ask?";
  });
}

INSTANTIATE_TEST_SUITE_P(Ends, SessionEndTest,
                         testing::Values(SessionEnd{"SessionManagerQuits",
                                                    [] {
                                                      QEvent quit(QEvent::Quit);
                                                      QCoreApplication::sendEvent(qApp, &quit);
                                                    }},
                                         SessionEnd{"Sigterm",
                                                    [] { ::kill(::getpid(), SIGTERM); }}),
                         [](const auto& test) { return std::string(test.param.name); });
