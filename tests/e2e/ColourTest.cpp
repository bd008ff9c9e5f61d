// The colour commands through the real colour dialogs: the colour each dialog starts on, and the
// colours the edit area then shows on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Driver.h"
#include "Fixture.h"

namespace {

// The dialog's red, green and blue edits.
constexpr int kColourEdits[] = {706, 707, 708};

COLORREF DialogColour(HWND dialog) {
  int values[3];
  for (int i = 0; i < 3; ++i)
    values[i] = std::stoi(e2e::Text(GetDlgItem(dialog, kColourEdits[i])));
  return RGB(values[0], values[1], values[2]);
}

// Puts `colour` into the dialog's edits, which select it.
void EnterColour(HWND dialog, COLORREF colour) {
  const BYTE values[] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
  for (int i = 0; i < 3; ++i) {
    const std::wstring text = std::to_wstring(values[i]);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(GetDlgItem(dialog, kColourEdits[i]), WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000, &result);
  }
}

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(200, 30, 40);
constexpr COLORREF kGreen = RGB(0, 150, 0);
constexpr COLORREF kBlue = RGB(20, 40, 230);

}  // namespace

class ColourTest : public LumtexTest {
 protected:
  HWND OpenColourDialog(const std::wstring& button) {
    app.User().Click(app.Button(button));
    return app.WaitForDialog(
        [](HWND dialog) { return GetDlgItem(dialog, kColourEdits[0]) != nullptr; });
  }

  void Close(HWND dialog, int button) {
    e2e::PressDialogButton(dialog, button);
    app.WaitUntilIdle();
  }

  // The pixels of the edit area's client area, in screen coordinates: the strip of its first
  // line, or a corner far from any text.
  RECT MemoArea(bool first_line) const {
    RECT client;
    GetClientRect(app.Memo(), &client);
    MapWindowPoints(app.Memo(), HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
    if (first_line)
      return {client.left, client.top, client.left + 200, client.top + 20};
    return {client.right - 40, client.bottom - 40, client.right - 10, client.bottom - 10};
  }

  bool AllPixelsAre(const RECT& area, COLORREF colour) const {
    const auto pixels = e2e::ScreenPixels(area);
    return std::all_of(pixels.begin(), pixels.end(), [&](COLORREF p) { return p == colour; });
  }
  bool SomePixelIs(const RECT& area, COLORREF colour) const {
    const auto pixels = e2e::ScreenPixels(area);
    return std::find(pixels.begin(), pixels.end(), colour) != pixels.end();
  }
};

TEST_F(ColourTest, BackgroundDialogStartsOnBlackThenOnItsOwnLastChoiceAndCancelKeepsIt) {
  HWND dialog = OpenColourDialog(L"BG Color");
  EXPECT_EQ(DialogColour(dialog), kBlack);
  EnterColour(dialog, kRed);
  Close(dialog, IDOK);
  EXPECT_TRUE(e2e::WaitUntil([&] { return AllPixelsAre(MemoArea(false), kRed); }));

  dialog = OpenColourDialog(L"Font Color");
  EXPECT_EQ(DialogColour(dialog), kBlack) << "the text colour dialog starts on its own colour";
  Close(dialog, IDCANCEL);

  dialog = OpenColourDialog(L"BG Color");
  EXPECT_EQ(DialogColour(dialog), kRed);
  EnterColour(dialog, kGreen);
  Close(dialog, IDCANCEL);
  EXPECT_TRUE(AllPixelsAre(MemoArea(false), kRed));

  dialog = OpenColourDialog(L"BG Color");
  EXPECT_EQ(DialogColour(dialog), kRed);
  Close(dialog, IDCANCEL);
}

TEST_F(ColourTest, TextColourShowsOnScreenAndTheFocusStaysOnTheButton) {
  app.User().Type(L"MMMMMMMMMMMM");
  ASSERT_TRUE(e2e::WaitUntil([&] { return SomePixelIs(MemoArea(true), kBlack); }));

  HWND dialog = OpenColourDialog(L"Font Color");
  EnterColour(dialog, kBlue);
  Close(dialog, IDOK);
  EXPECT_TRUE(e2e::WaitUntil([&] { return SomePixelIs(MemoArea(true), kBlue); }));
  EXPECT_FALSE(SomePixelIs(MemoArea(true), kBlack));
  EXPECT_EQ(app.Focus(), app.Button(L"Font Color"));

  dialog = OpenColourDialog(L"Font Color");
  EXPECT_EQ(DialogColour(dialog), kBlue);
  Close(dialog, IDCANCEL);
}
