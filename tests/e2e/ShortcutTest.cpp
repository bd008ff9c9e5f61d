// The Ctrl shortcuts of the edit area, typed as real keystrokes.
#include <gtest/gtest.h>

#include "Driver.h"
#include "Fixture.h"

// Sends keystrokes to the running program and looks for their effect in the saved file, the edit
// area's text and the dialogs that are open. The tests of saving first call EditANamedDocument,
// which leaves "old" on disk and "old new" in the edit area, so the file's bytes tell whether a
// save took place.
class ShortcutTest : public LumtexTest {
 protected:
  // Ties the document to a file holding "old" and types " new" at its end.
  void EditANamedDocument() {
    support::WriteBytes(file, "old");
    app.ChooseFile(L"Open", file);
    app.WaitUntilIdle();
    app.User().Click(app.Memo());
    app.User().Press(VK_END, {VK_CONTROL});
    app.User().Type(L" new");
  }

  // #32770 is the window class Windows gives to dialogs, message boxes included. This hides the
  // base fixture's function of the same name.
  bool NoDialogIsOpen() const {
    for (HWND window : app.TopLevelWindows()) {
      if (e2e::ClassName(window) == L"#32770")
        return false;
    }
    return true;
  }

  // `folder` belongs to the base class and so exists before this path is built from it; the file
  // itself appears only in EditANamedDocument.
  std::filesystem::path file = folder / L"named.txt";
};

struct Modifiers {
  const char* name;
  std::vector<WORD> keys;
};

class CtrlSTest : public ShortcutTest, public testing::WithParamInterface<Modifiers> {};

TEST_P(CtrlSTest, SavesANamedDocumentWithoutADialog) {
  EditANamedDocument();
  app.User().Press('S', GetParam().keys);
  app.WaitUntilIdle();
  EXPECT_EQ(support::ReadBytes(file), "old new");
  EXPECT_TRUE(NoDialogIsOpen());
}

INSTANTIATE_TEST_SUITE_P(Keys, CtrlSTest,
                         testing::Values(Modifiers{"Ctrl", {VK_CONTROL}},
                                         Modifiers{"CtrlShift", {VK_CONTROL, VK_SHIFT}},
                                         Modifiers{"CtrlAlt", {VK_CONTROL, VK_MENU}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ShortcutTest, CtrlOOpensTheOpenDialogAndCtrlNAsksForANewDocument) {
  app.User().Type(L"kept");
  app.User().Press('O', {VK_CONTROL});
  e2e::PressDialogButton(app.WaitForFileDialog(), IDCANCEL);
  app.WaitUntilIdle();

  app.User().Press('N', {VK_CONTROL});
  const auto question = app.WaitForBox();
  EXPECT_EQ(question.caption, L"New file");
  EXPECT_EQ(question.text, L"Create new file?");
  e2e::PressDialogButton(question.window, IDNO);
  app.WaitUntilIdle();
  EXPECT_EQ(app.MemoText(), L"kept");
}

TEST_F(ShortcutTest, LettersWithoutCtrlGoIntoTheText) {
  // Each key is pressed plain and then with Shift, so 'S' adds "sS".
  for (WORD key : {'S', 'O', 'N', 'P'}) {
    app.User().Press(key);
    app.User().Press(key, {VK_SHIFT});
  }
  EXPECT_EQ(app.MemoText(), L"sSoOnNpP");
  EXPECT_TRUE(NoDialogIsOpen());
}

TEST_F(ShortcutTest, CtrlSDoesNothingWhileAButtonHasTheFocus) {
  EditANamedDocument();
  const HWND button = app.Button(L"BG Color");
  app.User().Click(button);
  e2e::PressDialogButton(app.WaitForBox().window, IDCANCEL);  // the colour dialog
  app.WaitUntilIdle();
  // Without the focus on the button, the Ctrl+S below would test the edit area instead.
  ASSERT_EQ(app.Focus(), button);

  app.User().Press('S', {VK_CONTROL});
  app.WaitUntilIdle();
  EXPECT_EQ(support::ReadBytes(file), "old");
  EXPECT_TRUE(NoDialogIsOpen());

  // The same keys now save, which shows that the focus made the difference.
  app.User().Click(app.Memo());
  app.User().Press('S', {VK_CONTROL});
  app.WaitUntilIdle();
  EXPECT_EQ(support::ReadBytes(file), "old new");
}
