// Closing: the question "Exit?" as a box, and the end of the desktop session, which asks nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "Driver.h"
#include "Fixture.h"

using FrameTest = LumtexTest;

// The question is a question box whose default is Yes. (What each answer does: ExitTest in
// tests/stories.)
TEST_F(FrameTest, TheExitQuestionHasTheQuestionIconAndYesAsItsDefault) {
  Run([&] {
    QWidget* main = drive::MainWindow();
    drive::RunOnGui(
        [main] { QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection); });
    auto* question = drive::WaitForModal<QMessageBox>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(drive::OnGui([question] {
                return std::tuple(question->windowTitle(), question->text(), question->icon(),
                                  question->defaultButton() == question->button(QMessageBox::Yes));
              }),
              std::tuple(QStringLiteral("Notepad"), QStringLiteral("Exit?"), QMessageBox::Question,
                         true));
    drive::PressButton(question, QStringLiteral("No"));
    drive::WaitUntilIdle();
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
