// The window as it starts: caption, layout, focus and tab order, typing, the layout when the
// window is resized, and its outer size with and without a window manager's frame.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

// A window manager on the test's display while the object lives: openbox, which frames each
// window with a title bar and borders and tells their sizes in _NET_FRAME_EXTENTS. Its settings
// and caches go into a folder of the test's, where it also leaves a file once its start-up is
// complete: a window mapped during its start-up is taken over as an existing one, unfocused.
class WindowManager {
 public:
  explicit WindowManager(const std::filesystem::path& home) : ready_(home / "openbox-ready") {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
      environment.emplace_back(*variable);
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
      environment.push_back(std::string(name) + "=" + home.string());
    std::vector<char*> envp;
    for (std::string& variable : environment)
      envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string startup = "touch " + ready_.string();
    char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"),
                    const_cast<char*>("--startup"), startup.data(), nullptr};
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execvpe(argv[0], argv, envp.data());
      ::_exit(127);
    }
  }
  ~WindowManager() {
    if (pid_ <= 0)
      return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Waits until its start-up is complete.
  bool WaitUntilRunning() const {
    for (int attempt = 0; attempt < 1000 && pid_ > 0; ++attempt) {
      if (::waitpid(pid_, nullptr, WNOHANG) != 0)
        return false;  // it ended
      if (std::filesystem::exists(ready_))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  std::filesystem::path ready_;
  pid_t pid_ = -1;
};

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

// The stored 1088 x 563 is the window's outer size, frame included, as on Windows: under a window
// manager the client area is what its frame leaves inside; with none, there is no frame and the
// client area has the whole size. Either way no control moves and no scroll bar shows.
class OuterSizeTest : public LumtexTest, public testing::WithParamInterface<bool> {};

TEST_P(OuterSizeTest, TheWindowHasItsDesignedOuterSize) {
  const bool underWindowManager = GetParam();
  std::optional<WindowManager> manager;
  if (underWindowManager) {
    manager.emplace(folder.Path());
    ASSERT_TRUE(manager->WaitUntilRunning()) << "openbox did not start";
  }
  Run([underWindowManager] {
    QWidget* main = drive::MainWindow();
    const QSize designed(1088, 563);
    const auto frame = [main] { return main->frameGeometry().size() - main->geometry().size(); };
    EXPECT_TRUE(drive::WaitUntil([&] {
      return main->frameGeometry().size() == designed && frame().isNull() != underWindowManager;
    })) << "outer size "
        << drive::OnGui([main] { return main->frameGeometry().width(); }).value_or(0) << " x "
        << drive::OnGui([main] { return main->frameGeometry().height(); }).value_or(0);
    EXPECT_EQ(drive::OnGui([&] { return main->geometry().size() + frame(); }), designed);
    EXPECT_EQ(drive::OnGui([main] { return main->frameGeometry().topLeft(); }), QPoint(190, 142));
    for (const Control& control : kLayout)
      EXPECT_EQ(drive::RectInForm(ControlOf(control)), control.rect);
    EXPECT_TRUE(drive::OnGui([main] {
                  const auto* scroller =
                      main->findChild<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
                  return !scroller->horizontalScrollBar()->isVisible() &&
                         !scroller->verticalScrollBar()->isVisible();
                }).value_or(false));
  });
}

INSTANTIATE_TEST_SUITE_P(Window, OuterSizeTest, testing::Bool(), [](const auto& test) {
  return std::string(test.param ? "UnderAWindowManager" : "WithoutAWindowManager");
});
