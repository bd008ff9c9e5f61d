// The window as it starts: caption, layout, focus, tab order, show state, code page, and the
// layout under resizing and on a 120 dpi screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Driver.h"
#include "Fixture.h"

using e2e::Rect;

namespace {

struct Control {
  const wchar_t* caption;  // nullptr: the edit area
  Rect rect;
};

// The designed layout, in client coordinates of the main window at 96 dpi.
const Control kLayout[] = {
    {nullptr, {0, 32, 1072, 500}},     {L"New", {0, 0, 75, 25}},
    {L"Open", {80, 0, 75, 25}},        {L"Save", {160, 0, 75, 25}},
    {L"Save As...", {240, 0, 75, 25}}, {L"BG Color", {368, 0, 75, 25}},
    {L"Font Color", {440, 0, 75, 25}},
};

HWND ControlOf(const e2e::Lumtex& app, const Control& control) {
  return control.caption ? app.Button(control.caption) : app.Memo();
}

}  // namespace

using StartTest = LumtexTest;

TEST_F(StartTest, ShowsTheDesignedWindowWithTheFocusInTheEditArea) {
  EXPECT_EQ(e2e::Text(app.MainWindow()), L"Lumtex v0.1");
  for (const Control& control : kLayout) {
    SCOPED_TRACE(control.caption ? e2e::Text(ControlOf(app, control)) : L"edit area");
    EXPECT_EQ(e2e::RectInParent(ControlOf(app, control)), control.rect);
  }
  EXPECT_EQ(app.MemoText(), L"");
  EXPECT_TRUE(e2e::WaitUntil([&] { return app.Focus() == app.Memo(); }));

  RECT window;
  GetWindowRect(app.MainWindow(), &window);
  EXPECT_EQ(Rect(window.left, window.top, window.right - window.left, window.bottom - window.top),
            Rect(190, 142, 1088, 563));
  // The README shows this picture, of the window as the user sees it.
  app.WaitUntilPainted();
  e2e::SaveScreenshot(e2e::ArtifactsFolder() / "lumtex-window.bmp", window);
}

TEST_F(StartTest, TabAndShiftTabCycleThroughTheEditAreaAndTheButtons) {
  ASSERT_TRUE(e2e::WaitUntil([&] { return app.Focus() == app.Memo(); }));
  for (size_t step = 1; step <= std::size(kLayout); ++step) {
    const Control& next = kLayout[step % std::size(kLayout)];
    app.User().Press(VK_TAB);
    EXPECT_EQ(app.Focus(), ControlOf(app, next)) << "after Tab number " << step;
  }
  EXPECT_EQ(app.MemoText(), L"") << "Tab was typed into the text";
  app.User().Press(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(app.Focus(), app.Button(L"Font Color"));
}

TEST(Start, ShowStateMaximisedOpensTheWindowMaximised) {
  support::TempFolder folder;
  e2e::Lumtex app(folder.Path(), SW_SHOWMAXIMIZED);
  EXPECT_TRUE(e2e::WaitUntil([&] { return IsZoomed(app.MainWindow()) != FALSE; }));
}

TEST(Start, ShowStateMinimisedStartsAsTheTaskbarButtonAlone) {
  support::TempFolder folder;
  e2e::Lumtex app(folder.Path(), SW_SHOWMINNOACTIVE);
  const HWND button = app.ApplicationWindow();
  EXPECT_TRUE(e2e::WaitUntil([&] { return IsWindowVisible(button) && IsIconic(button); }));
  EXPECT_FALSE(IsWindowVisible(app.MainWindow()));
  EXPECT_NE(GetForegroundWindow(), app.MainWindow());

  // Restored from the taskbar button, the window shows at its designed place with the focus in
  // the edit area.
  PostMessageW(button, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(
      e2e::WaitUntil([&] { return IsWindowVisible(app.MainWindow()) && !IsIconic(button); }));
  RECT window;
  GetWindowRect(app.MainWindow(), &window);
  EXPECT_EQ(Rect(window.left, window.top, window.right - window.left, window.bottom - window.top),
            Rect(190, 142, 1088, 563));
  EXPECT_TRUE(e2e::WaitUntil([&] { return app.Focus() == app.Memo(); }));
}

// The title comes from the program's file name, with every letter after the first in lower case,
// Polish ones too; it labels the taskbar button, not the main window.
TEST(Start, TheTaskbarButtonIsLabelledWithTheTitleFromTheProgramsName) {
  support::TempFolder folder;
  e2e::Lumtex app(folder.Path(), folder / L"ŁÓDŹ.EXE");
  EXPECT_EQ(e2e::Text(app.ApplicationWindow()), L"Łódź");
  EXPECT_EQ(e2e::Text(app.MainWindow()), e2e::kMainCaption);
}

TEST(Start, RunsOnTheSystemCodePageOfTheRun) {
  const char* expected = std::getenv("LUMTEX_E2E_CODE_PAGE");
  if (!expected)
    GTEST_SKIP() << "LUMTEX_E2E_CODE_PAGE names no code page for this run";
  EXPECT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)));
}

using LayoutTest = LumtexTest;

TEST_F(LayoutTest, ResizingMovesNothingAndScrollsOnlyOverTheButtons) {
  struct Case {
    int client_width, client_height;
    bool horizontal_scroll_bar;
  };
  const Case cases[] = {{1300, 800, false}, {600, 300, false}, {500, 300, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "client " << c.client_width << " x " << c.client_height);
    RECT frame{0, 0, c.client_width, c.client_height};
    AdjustWindowRectEx(&frame, GetWindowLongW(app.MainWindow(), GWL_STYLE), FALSE,
                       GetWindowLongW(app.MainWindow(), GWL_EXSTYLE));
    SetWindowPos(app.MainWindow(), nullptr, 0, 0, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(
        e2e::WaitUntil([&] { return e2e::ClientRect(app.MainWindow()).width == c.client_width; }));
    for (const Control& control : kLayout) {
      EXPECT_EQ(e2e::RectInParent(ControlOf(app, control)), control.rect);
    }
    const bool scroll_bar = (GetWindowLongW(app.MainWindow(), GWL_STYLE) & WS_HSCROLL) != 0;
    EXPECT_EQ(scroll_bar, c.horizontal_scroll_bar);
  }
}

TEST(Layout, ScalesWithTheTextHeightOfTheWindowFontAt120Dpi) {
  const int dpi = 120;
  // The window's font height follows the resolution; the layout then follows the height of "0"
  // in that font, against the 13 pixels it was designed for.
  const int font_height = MulDiv(-11, dpi, 96);
  const int text_height = e2e::TextHeightOfZero(L"MS Sans Serif", font_height);
  auto scaled = [&](const Rect& r) {
    const int left = MulDiv(r.left, text_height, 13), top = MulDiv(r.top, text_height, 13);
    return Rect(left, top, MulDiv(r.left + r.width, text_height, 13) - left,
                MulDiv(r.top + r.height, text_height, 13) - top);
  };
  e2e::ScreenDpi screen(dpi);
  support::TempFolder folder;
  e2e::Lumtex app(folder.Path());
  for (const Control& control : kLayout) {
    SCOPED_TRACE(control.caption ? e2e::Text(ControlOf(app, control)) : L"edit area");
    EXPECT_EQ(e2e::RectInParent(ControlOf(app, control)), scaled(control.rect));
  }
  EXPECT_NE(text_height, 13) << "the font does not grow at " << dpi << " dpi: nothing is tested";
}
