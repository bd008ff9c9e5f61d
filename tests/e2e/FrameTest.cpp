// Closing: the question "Exit?", asked whichever way the close request comes, with every answer
// but Yes keeping everything and Yes ending with exit code 0; and the end of the session, which
// asks nothing.
#include <gtest/gtest.h>

#include <functional>

#include "Driver.h"
#include "Fixture.h"

using FrameTest = LumtexTest;

TEST_F(FrameTest, LogOffEndsTheProgramWithoutAsking) {
  app.User().Type(L"never saved");
  EXPECT_TRUE(app.EndSession());
  EXPECT_TRUE(app.WaitForExit());
  EXPECT_EQ(app.ExitCode(), 0u);
}

namespace {

// A close request that reaches the program by one of its ways.
struct CloseRoute {
  const char* name;
  bool to_application_window;  // else to the main window
  UINT message;
  WPARAM command;  // of WM_SYSCOMMAND
};

const CloseRoute kCloseRoutes[] = {
    {"SystemMenuClose", false, WM_SYSCOMMAND, SC_CLOSE},
    {"CloseMessageToTheMainWindow", false, WM_CLOSE, 0},
    {"CloseOnTheTaskbarButton", true, WM_SYSCOMMAND, SC_CLOSE},
    {"CloseMessageToTheApplicationWindow", true, WM_CLOSE, 0},
};

// Whether the Static `icon` of a system box shows the system icon `id` (32514: the question mark)
// on the screen.
bool ShowsSystemIcon(HWND icon, LPCWSTR id) {
  RECT area;
  GetWindowRect(icon, &area);
  const int size = GetSystemMetrics(SM_CXICON);
  return e2e::ScreenPixels({area.left, area.top, area.left + size, area.top + size}) ==
         e2e::SystemIconPixels(id, GetSysColor(COLOR_3DFACE));
}

// "Exit?" is a system box with the flags MB_ICONQUESTION | MB_YESNO: the question icon, and the
// buttons Yes, the default, and No, with no other.
void ExpectExitQuestion(const e2e::Lumtex::Box& box) {
  EXPECT_EQ(box.caption, L"Notepad");
  EXPECT_EQ(box.text, L"Exit?");
  const HWND yes = GetDlgItem(box.window, IDYES);
  ASSERT_NE(yes, nullptr);
  EXPECT_TRUE(GetWindowLongW(yes, GWL_STYLE) & BS_DEFPUSHBUTTON) << "Yes is not the default";
  EXPECT_NE(GetDlgItem(box.window, IDNO), nullptr);
  for (int other : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE})
    EXPECT_EQ(GetDlgItem(box.window, other), nullptr) << "button " << other;
  HWND icon = nullptr;
  for (HWND child = GetWindow(box.window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (e2e::ClassName(child) == L"Static" &&
        (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      icon = child;
  }
  ASSERT_NE(icon, nullptr) << "no icon";
  EXPECT_TRUE(e2e::WaitUntil([&] { return ShowsSystemIcon(icon, MAKEINTRESOURCEW(32514)); }))
      << "not the question icon";
}

}  // namespace

class CloseRouteTest : public LumtexTest, public testing::WithParamInterface<CloseRoute> {};

TEST_P(CloseRouteTest, AsksExitAndEndsWithExitCodeZeroOnlyOnYes) {
  app.User().Type(L"never saved");
  const CloseRoute& route = GetParam();
  auto ask_to_close = [&] {
    PostMessageW(route.to_application_window ? app.ApplicationWindow() : app.MainWindow(),
                 route.message, route.command, 0);
    const auto question = app.WaitForBox();
    ExpectExitQuestion(question);
    return question.window;
  };

  e2e::PressDialogButton(ask_to_close(), IDNO);
  app.WaitUntilIdle();
  EXPECT_TRUE(IsWindowVisible(app.MainWindow()));
  EXPECT_EQ(app.MemoText(), L"never saved");

  e2e::PressDialogButton(ask_to_close(), IDYES);
  ASSERT_TRUE(app.WaitForExit());
  EXPECT_EQ(app.ExitCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Routes, CloseRouteTest, testing::ValuesIn(kCloseRoutes),
                         [](const auto& test) { return std::string(test.param.name); });

namespace {

// A way to dismiss "Exit?" other than Yes. Under Wine the box's close button and Esc answer it
// with Cancel, which a Yes/No box on Windows does not offer.
struct Dismissal {
  const char* name;
  std::function<void(e2e::Lumtex&, HWND box)> dismiss;
};

const Dismissal kDismissals[] = {
    {"No", [](e2e::Lumtex&, HWND box) { e2e::PressDialogButton(box, IDNO); }},
    {"Esc", [](e2e::Lumtex& app, HWND) { app.User().Press(VK_ESCAPE); }},
    {"CloseButton", [](e2e::Lumtex&, HWND box) { PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"Cancel", [](e2e::Lumtex&, HWND box) { e2e::PressDialogButton(box, IDCANCEL); }},
};

}  // namespace

class ExitDismissalTest : public LumtexTest, public testing::WithParamInterface<Dismissal> {};

TEST_P(ExitDismissalTest, KeepsTheProgramAndItsText) {
  app.User().Type(L"never saved");
  PostMessageW(app.MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
  const auto question = app.WaitForBox();
  ASSERT_EQ(question.text, L"Exit?");
  GetParam().dismiss(app, question.window);
  app.WaitUntilIdle();
  app.User().Type(L"!");  // taken only by a program that runs on
  EXPECT_FALSE(app.WaitForExit(std::chrono::milliseconds(0))) << "the program ended";
  EXPECT_TRUE(IsWindowVisible(app.MainWindow()));
  EXPECT_EQ(app.MemoText(), L"never saved!");
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitDismissalTest, testing::ValuesIn(kDismissals),
                         [](const auto& test) { return std::string(test.param.name); });
