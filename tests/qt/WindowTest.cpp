// The window, where only the Qt program can tell it: typing into the edit area's document, the
// scaling on a 120 dpi screen, and its outer size with and without a window manager's frame. The
// stories of the designed window, its tab order and resizing are in tests/stories.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Driver.h"
#include "Fixture.h"
#include "Unit1.h"
#include "stories/Layout.h"

namespace {

QRect InForm(const stories::Rect& r) {
  return {r.left, r.top, r.width, r.height};
}

QWidget* ControlOf(const stories::Placed& placed) {
  return placed.control == std::string_view(stories::kEditArea)
             ? drive::Memo()
             : drive::Button(QString::fromUtf8(placed.control));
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

TEST_F(WindowTest, TypingGoesIntoTheEditAreaAndEnterBreaksTheLine) {
  Run([] {
    drive::Type(QStringLiteral("Ala ma\nkota"));
    EXPECT_EQ(drive::MemoShows(), QStringLiteral("Ala ma\nkota"));
    EXPECT_EQ(drive::OnGui([] { return Form1->Memo1->Lines().Text(); }), "Ala ma\r\nkota");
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
    for (const stories::Placed& placed : stories::kDesignedLayout) {
      SCOPED_TRACE(placed.control);
      EXPECT_EQ(drive::RectInForm(ControlOf(placed)), InForm(placed.rect));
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
    for (const stories::Placed& placed : stories::kDesignedLayout)
      EXPECT_EQ(drive::RectInForm(ControlOf(placed)), InForm(placed.rect)) << placed.control;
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
