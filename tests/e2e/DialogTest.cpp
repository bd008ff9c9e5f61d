// The standard dialogs as the program sets them up: where each is placed, and the file dialogs'
// filter and options; and the question and notice boxes, which stay in front of the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Driver.h"
#include "Fixture.h"

namespace {

struct DialogCase {
  const char* name;
  const wchar_t* button;
  bool file_dialog;
};

const DialogCase kDialogs[] = {
    {"Open", L"Open", true},
    {"SaveAs", L"Save As...", true},
    {"BackgroundColour", L"BG Color", false},
    {"TextColour", L"Font Color", false},
};

e2e::Rect Describe(const RECT& r) {
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace

class DialogPlacementTest : public LumtexTest, public testing::WithParamInterface<DialogCase> {
 protected:
  HWND Open() {
    app.User().Click(app.Button(GetParam().button));
    return app.WaitForDialog([&](HWND dialog) {
      return e2e::IsFileDialog(dialog) == GetParam().file_dialog && IsWindowEnabled(dialog);
    });
  }
};

// Centred across the monitor of the main window, with a third of the free height above the dialog
// and two thirds below, whatever size the dialog takes.
TEST_P(DialogPlacementTest, CentresTheDialogWithAThirdOfTheFreeHeightAbove) {
  // Moved off its designed place, the main window still decides the monitor, not the place.
  SetWindowPos(app.MainWindow(), nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const HWND dialog = Open();
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(app.MainWindow(), MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& area = monitor.rcMonitor;
  RECT placed{};
  auto follows_the_rule = [&] {
    GetWindowRect(dialog, &placed);
    const int width = placed.right - placed.left, height = placed.bottom - placed.top;
    return placed.left == area.left + (area.right - area.left - width) / 2 &&
           placed.top == area.top + (area.bottom - area.top - height) / 3;
  };
  EXPECT_TRUE(e2e::WaitUntil(follows_the_rule))
      << "placed at " << Describe(placed) << " on a monitor " << Describe(area);
  e2e::PressDialogButton(dialog, IDCANCEL);
  app.WaitUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogPlacementTest, testing::ValuesIn(kDialogs),
                         [](const auto& test) { return std::string(test.param.name); });

namespace {

// Controls of the file dialogs.
constexpr int kFileTypes = 0x470;
constexpr int kReadOnlyBox = 0x410;

std::vector<std::wstring> ComboItems(HWND combo) {
  std::vector<std::wstring> items;
  const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
    std::wstring item(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, L'\0');
    const LRESULT copied =
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    item.resize(copied > 0 ? std::min(static_cast<std::size_t>(copied), item.size()) : 0);
    items.push_back(item);
  }
  return items;
}

struct FileDialogCase {
  const char* name;
  const wchar_t* button;
  bool read_only_box;  // shown: the open dialog hides nothing
};

}  // namespace

class FileDialogSetupTest : public LumtexTest,
                            public testing::WithParamInterface<FileDialogCase> {};

// Both offer the two filter entries, start on the first, and can be resized; only the open dialog
// shows its read-only check box.
TEST_P(FileDialogSetupTest, OffersTheTextFilterAndTheDesignedOptions) {
  app.User().Click(app.Button(GetParam().button));
  const HWND dialog = app.WaitForFileDialog();
  const HWND types = GetDlgItem(dialog, kFileTypes);
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(ComboItems(types),
            (std::vector<std::wstring>{L"Text Files (*.txt)", L"All Files (*.*)"}));
  EXPECT_EQ(SendMessageW(types, CB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(GetWindowLongW(dialog, GWL_STYLE) & WS_THICKFRAME) << "the dialog cannot be resized";
  const HWND read_only = GetDlgItem(dialog, kReadOnlyBox);
  EXPECT_EQ(read_only != nullptr && IsWindowVisible(read_only), GetParam().read_only_box);
  e2e::PressDialogButton(dialog, IDCANCEL);
  app.WaitUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, FileDialogSetupTest,
                         testing::Values(FileDialogCase{"Open", L"Open", true},
                                         FileDialogCase{"SaveAs", L"Save As...", false}),
                         [](const auto& test) { return std::string(test.param.name); });

namespace {

// A box that the program shows, and how the user brings it up.
struct BoxCase {
  const char* name;
  std::function<void(e2e::Lumtex&, const std::filesystem::path& folder)> show;
};

const BoxCase kBoxes[] = {
    {"ExitQuestion",
     [](e2e::Lumtex& app, const std::filesystem::path&) {
       PostMessageW(app.MainWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
     }},
    {"NewFileQuestion",
     [](e2e::Lumtex& app, const std::filesystem::path&) { app.User().Click(app.Button(L"New")); }},
    {"Notice",
     [](e2e::Lumtex& app, const std::filesystem::path& folder) {
       app.ChooseFile(L"Open", folder / L"missing.txt");
     }},
};

// Whether `window` lies above `other` in the z-order of the top-level windows.
bool IsAbove(HWND window, HWND other) {
  for (HWND above = GetWindow(other, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
    if (above == window)
      return true;
  }
  return false;
}

}  // namespace

class BoxInFrontTest : public LumtexTest, public testing::WithParamInterface<BoxCase> {};

// A click on the main window's title bar while a box is up leaves the box in front of it, and the
// main window taking no input: the box is owned by the main window.
TEST_P(BoxInFrontTest, StaysAboveTheMainWindowAfterAClickOnItsTitleBar) {
  GetParam().show(app, folder.Path());
  const HWND box = app.WaitForBox().window;
  EXPECT_EQ(GetWindow(box, GW_OWNER), app.MainWindow());
  RECT frame{}, boxFrame{};
  GetWindowRect(app.MainWindow(), &frame);
  GetWindowRect(box, &boxFrame);
  const POINT titleBar{frame.left + 40, frame.top + GetSystemMetrics(SM_CYFRAME) +
                                            GetSystemMetrics(SM_CYCAPTION) / 2};
  ASSERT_FALSE(PtInRect(&boxFrame, titleBar)) << "the box covers the title bar";
  app.User().ClickAt(titleBar);
  EXPECT_TRUE(IsAbove(box, app.MainWindow())) << "the main window came over the box";
  EXPECT_FALSE(IsWindowEnabled(app.MainWindow()));
  e2e::PressDialogButton(box, GetDlgItem(box, IDNO) ? IDNO : IDOK);
  app.WaitUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxInFrontTest, testing::ValuesIn(kBoxes),
                         [](const auto& test) { return std::string(test.param.name); });
