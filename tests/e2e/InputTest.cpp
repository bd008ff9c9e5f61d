// Text entering the edit area is kept to what the file can hold: a character that Windows-1250
// has no byte for shows as "?" the moment it enters, and Save writes exactly what is shown.
#include <gtest/gtest.h>

#include <string>

#include "Driver.h"
#include "Fixture.h"

namespace {

const std::wstring kEmoji = L"\U0001F600";  // a surrogate pair
const std::wstring kHighSurrogate(1, static_cast<wchar_t>(0xD83D));

}  // namespace

class InputTest : public LumtexTest {
 protected:
  // Saves the unnamed document as `name` in the test's folder and gives the file's bytes.
  std::string SaveAs(const std::wstring& name) {
    const auto file = folder / name;
    app.ChooseFile(L"Save", file);
    app.WaitUntilIdle();
    return support::ReadBytes(file);
  }

  void PressUndo() { app.User().Press('Z', {VK_CONTROL}); }
};

// A high surrogate without its low one is no character, and shows as one "?" too. (Characters
// outside the table: BytesTest in tests/stories.)
TEST_F(InputTest, ALoneHighSurrogateShowsAsQuestionMarkAtOnceAndSavesAs3F) {
  app.User().Type(L"a" + kHighSurrogate + L"b");
  EXPECT_EQ(app.MemoText(), L"a?b");
  EXPECT_EQ(SaveAs(L"typed.txt"), "\x61\x3F\x62");
}

TEST_F(InputTest, UndoTakesBackTypingThatWasReplacedAndRedoBringsBackTheQuestionMark) {
  app.User().Type(L"x\u4E2D" + kEmoji);
  ASSERT_EQ(app.MemoText(), L"x??");
  PressUndo();
  EXPECT_EQ(app.MemoText(), L"");
  PressUndo();  // the edit area's undo of an undo does it again
  EXPECT_EQ(app.MemoText(), L"x??");
}

// The edit area's undo of the undo of a paste brings back the kept text, never the characters
// that were replaced. (The paste itself: PasteTest in tests/stories.)
TEST_F(InputTest, UndoingTheUndoOfAPasteBringsBackTheKeptText) {
  const std::wstring kept = L"zażółć ? jaźń ?";
  e2e::PutOnClipboard(L"zażółć \u4E2D jaźń " + kEmoji);
  app.User().Click(app.Memo());
  app.User().Press('V', {VK_CONTROL});
  ASSERT_EQ(app.MemoText(), kept);

  PressUndo();
  EXPECT_EQ(app.MemoText(), L"");
  PressUndo();
  EXPECT_EQ(app.MemoText(), kept);
  EXPECT_EQ(SaveAs(L"pasted.txt"), e2e::Windows1250(kept));
}

// Another program that sets or replaces the edit area's text, or sends it characters, through its
// messages.
TEST_F(InputTest, TextThatMessagesBringIsKeptToo) {
  const auto send = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    ASSERT_TRUE(
        SendMessageTimeoutW(app.Memo(), message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result));
  };
  const std::wstring set = L"\u4E2Da", replacing = L"ą" + kEmoji;
  send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(set.c_str()));
  EXPECT_EQ(app.MemoText(), L"?a");
  send(EM_SETSEL, 2, 2);
  send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(replacing.c_str()));
  EXPECT_EQ(app.MemoText(), L"?aą?");
  send(WM_UNICHAR, 0x1F600, 0);
  EXPECT_EQ(app.MemoText(), L"?aą??");
  for (const WPARAM unit : {0xD83Du, 0xDE00u, 0x03A9u})  // an emoji and Omega from an input method
    send(WM_IME_CHAR, unit, 0);
  EXPECT_EQ(app.MemoText(), L"?aą????");
  EXPECT_EQ(SaveAs(L"sent.txt"), "?a\xB9????");
}
