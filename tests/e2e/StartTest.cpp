// The window as it starts, where only the Windows program can tell it: its picture, its show
// states, the taskbar button, the code page, and the layout on a 120 dpi screen. The stories of
// the designed window, its tab order and resizing are in tests/stories.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "Driver.h"
#include "Fixture.h"
#include "stories/Layout.h"

using e2e::Rect;

using StartTest = LumtexTest;

// The README shows this picture, of the window as the user sees it.
TEST_F(StartTest, LeavesThePictureOfTheWindowAsItIsShown) {
  RECT window;
  GetWindowRect(app.MainWindow(), &window);
  app.WaitUntilPainted();
  e2e::SaveScreenshot(e2e::ArtifactsFolder() / "lumtex-window.bmp", window);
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

TEST(Layout, ScalesWithTheTextHeightOfTheWindowFontAt120Dpi) {
  const int dpi = 120;
  // The window's font height follows the resolution; the layout then follows the height of "0"
  // in that font, against the 13 pixels it was designed for.
  const int font_height = MulDiv(-11, dpi, 96);
  const int text_height = e2e::TextHeightOfZero(L"MS Sans Serif", font_height);
  auto scaled = [&](const stories::Rect& r) {
    const int left = MulDiv(r.left, text_height, 13), top = MulDiv(r.top, text_height, 13);
    return Rect(left, top, MulDiv(r.left + r.width, text_height, 13) - left,
                MulDiv(r.top + r.height, text_height, 13) - top);
  };
  e2e::ScreenDpi screen(dpi);
  support::TempFolder folder;
  e2e::Lumtex app(folder.Path());
  for (const stories::Placed& placed : stories::kDesignedLayout) {
    SCOPED_TRACE(placed.control);
    const HWND control = placed.control == std::string_view(stories::kEditArea)
                             ? app.Memo()
                             : app.Button(e2e::Utf16(placed.control));
    EXPECT_EQ(e2e::RectInParent(control), scaled(placed.rect));
  }
  EXPECT_NE(text_height, 13) << "the font does not grow at " << dpi << " dpi: nothing is tested";
}
