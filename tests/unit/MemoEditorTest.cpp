// The edit area's editor on the headless backend: keys, typed and pasted text, the mouse's
// selecting, moving a selection, undo, and the selection offered to other programs, each from a
// small text. Texts are written with markers: "|" is the caret and "^" the other end of the
// selection (none: no selection). The headless view's page is two lines, and every byte one unit
// wide.
#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Forms.h"
#include "HeadlessScript.h"
#include "MemoEditor.h"
#include "support/MarkedText.h"

namespace {

using Command = MemoEditor::Command;

std::string Marks(const MemoEditor& editor) {
  return support::Mark(editor.Text().Text(), editor.Anchor(), editor.Caret());
}

// ---- The table of actions -----------------------------------------------------------------------

struct Key {
  std::uint16_t key;
  TShiftState shift = {};
};
struct Type {
  std::u16string chars;
};
struct Clipboard {
  std::u16string chars;
};
struct Press {
  std::size_t at;
  int clicks = 1;
  bool extend = false;
};
struct DragTo {
  std::size_t at;
};
struct Release {};
struct MoveTo {
  std::size_t at;
  bool copy = false;
};
using Action = std::variant<Key, Type, Clipboard, Press, DragTo, Release, MoveTo>;

struct Fixture {
  TMemo memo{nullptr};
  MemoEditor& editor = memo.GetPeer().editor;
  HeadlessMemoView& view = memo.GetPeer().view;

  void Start(std::string_view marked) {
    const support::MarkedText start = support::Unmark(marked);
    ASSERT_TRUE(editor.SetText(start.text));
    editor.Select(start.anchor, start.caret);
  }

  // Runs a key as a view does: a key that no command takes is not the editor's.
  void Do(const Action& action) {
    if (const auto* key = std::get_if<Key>(&action))
      EXPECT_TRUE(editor.Key(key->key, key->shift)) << "no command for key " << key->key;
    else if (const auto* typed = std::get_if<Type>(&action))
      editor.Type(typed->chars);
    else if (const auto* clipboard = std::get_if<Clipboard>(&action))
      view.clipboard = clipboard->chars;
    else if (const auto* press = std::get_if<Press>(&action))
      editor.Press(press->at, press->clicks, press->extend);
    else if (const auto* drag = std::get_if<DragTo>(&action))
      editor.DragTo(drag->at);
    else if (std::holds_alternative<Release>(action))
      editor.Release();
    else if (const auto* move = std::get_if<MoveTo>(&action))
      editor.MoveSelectionTo(move->at, move->copy);
  }
};

struct EditCase {
  const char* name;
  const char* start;
  std::vector<Action> actions;
  const char* expected;
};

const TShiftState kShift{ssShift};
const TShiftState kCtrl{ssCtrl};
const TShiftState kAlt{ssAlt};
const TShiftState kCtrlShift{ssCtrl, ssShift};

const EditCase kEditCases[] = {
    {"Enter", "ab|cd", {Key{vk::kReturn}}, "ab\r\n|cd"},
    {"Enter over a selection", "a^bc|d", {Key{vk::kReturn}}, "a\r\n|d"},
    {"Shift+Enter breaks the line with CR LF", "ab|", {Key{vk::kReturn, kShift}}, "ab\r\n|"},
    {"Ctrl+Enter breaks the line as Enter does", "ab|", {Key{vk::kReturn, kCtrl}}, "ab\r\n|"},
    {"Backspace takes a CR LF at once", "ab\r\n|cd", {Key{vk::kBack}}, "ab|cd"},
    {"Backspace at the start does nothing", "|ab", {Key{vk::kBack}}, "|ab"},
    {"Delete takes a CR LF at once", "ab|\r\ncd", {Key{vk::kDelete}}, "ab|cd"},
    {"Delete at the end does nothing", "ab|", {Key{vk::kDelete}}, "ab|"},
    {"Backspace on a selection", "a^bc|d", {Key{vk::kBack}}, "a|d"},
    {"Delete on a selection", "a|bc^d", {Key{vk::kDelete}}, "a|d"},
    {"Ctrl+Backspace takes a word", "ab cd|", {Key{vk::kBack, kCtrl}}, "ab |"},
    {"Ctrl+Delete takes a word and its blanks", "|ab cd", {Key{vk::kDelete, kCtrl}}, "|cd"},
    {"Alt+Backspace undoes", "ab|", {Type{u"cd"}, Key{vk::kBack, kAlt}}, "ab|"},
    {"Right and Left step over a CR LF", "ab|\r\ncd", {Key{vk::kRight}}, "ab\r\n|cd"},
    {"Left", "ab\r\n|cd", {Key{vk::kLeft}, Key{vk::kLeft}}, "a|b\r\ncd"},
    {"Left ends a selection at its start", "a^bc|d", {Key{vk::kLeft}}, "a|bcd"},
    {"Right ends a selection at its end", "a|bc^d", {Key{vk::kRight}}, "abc|d"},
    {"Up and Down keep the column",
     "abcd\r\nx\r\nabc|d",
     {Key{vk::kUp}, Key{vk::kUp}},
     "abc|d\r\nx\r\nabcd"},
    {"Down to a shorter line", "ab|c\r\nx", {Key{vk::kDown}}, "abc\r\nx|"},
    {"Up on the first line stays there", "ab|c\r\nx", {Key{vk::kUp}}, "ab|c\r\nx"},
    {"a tab counts to its stop", "\tx\r\n0123456789|", {Key{vk::kUp}}, "|\tx\r\n0123456789"},
    {"Home", "ab|cd\r\nef", {Key{vk::kHome}}, "|abcd\r\nef"},
    {"End", "ab|cd\r\nef", {Key{vk::kEnd}}, "abcd|\r\nef"},
    {"Ctrl+End", "ab|\r\ncd", {Key{vk::kEnd, kCtrl}}, "ab\r\ncd|"},
    {"Ctrl+Home", "ab\r\nc|d", {Key{vk::kHome, kCtrl}}, "|ab\r\ncd"},
    {"PgDn", "|a\r\nb\r\nc\r\nd", {Key{vk::kPageDown}}, "a\r\nb\r\n|c\r\nd"},
    {"PgUp", "a\r\nb\r\n|c", {Key{vk::kPageUp}}, "|a\r\nb\r\nc"},
    {"Shift+PgDn selects", "|a\r\nb", {Key{vk::kPageDown, kShift}}, "^a\r\n|b"},
    {"Ctrl+Right by word", "ab|c, de", {Key{vk::kRight, kCtrl}}, "abc|, de"},
    {"Ctrl+Right over marks and blanks", "abc|, de", {Key{vk::kRight, kCtrl}}, "abc, |de"},
    {"Ctrl+Right over a line break", "ab|\r\ncd", {Key{vk::kRight, kCtrl}}, "ab\r\n|cd"},
    {"Ctrl+Left by word", "abc, de|", {Key{vk::kLeft, kCtrl}}, "abc, |de"},
    {"Ctrl+Left over Polish letters",
     "\xBF\xF3\xB3\xE6 \xB9\xEA|",
     {Key{vk::kLeft, kCtrl}},
     "\xBF\xF3\xB3\xE6 |\xB9\xEA"},
    {"Ctrl+Left from a line's start", "ab\r\n|cd", {Key{vk::kLeft, kCtrl}}, "ab|\r\ncd"},
    {"Shift+Right selects", "a|bc", {Key{vk::kRight, kShift}}, "a^b|c"},
    {"Shift+Ctrl+Right selects a word", "|ab cd", {Key{vk::kRight, kCtrlShift}}, "^ab |cd"},
    {"Shift+End selects", "a|bc\r\nd", {Key{vk::kEnd, kShift}}, "a^bc|\r\nd"},
    {"Shift+Down selects", "a|bc\r\ndef", {Key{vk::kDown, kShift}}, "a^bc\r\nd|ef"},
    {"Shift+Ctrl+End selects", "a|b\r\ncd", {Key{vk::kEnd, kCtrlShift}}, "a^b\r\ncd|"},
    {"Ctrl+A", "a|b\r\nc", {Key{'A', kCtrl}}, "^ab\r\nc|"},
    {"Ctrl+X and Ctrl+V", "a^bc|d", {Key{'X', kCtrl}, Key{vk::kEnd}, Key{'V', kCtrl}}, "adbc|"},
    {"Ctrl+C and Ctrl+V", "^ab|c", {Key{'C', kCtrl}, Key{vk::kEnd}, Key{'V', kCtrl}}, "abcab|"},
    {"Shift+Delete cuts, Shift+Insert pastes",
     "^ab|c",
     {Key{vk::kDelete, kShift}, Key{vk::kEnd}, Key{vk::kInsert, kShift}},
     "cab|"},
    {"Ctrl+Insert copies",
     "^ab|c",
     {Key{vk::kInsert, kCtrl}, Key{vk::kEnd}, Key{'V', kCtrl}},
     "abcab|"},
    {"Ctrl+C without a selection keeps the clipboard",
     "ab|",
     {Clipboard{u"x"}, Key{'C', kCtrl}, Key{'V', kCtrl}},
     "abx|"},
    {"a pasted line break of each kind becomes CR LF",
     "|",
     {Clipboard{u"a\rb\nc\r\nd\u2028e\u2029f"}, Key{'V', kCtrl}},
     "a\r\nb\r\nc\r\nd\r\ne\r\nf|"},
    {"a pasted NUL ends the text",
     "x|",
     {Clipboard{std::u16string(u"A\0B", 3)}, Key{'V', kCtrl}},
     "xA|"},
    {"a pasted emoji or CJK character becomes ?",
     "|",
     {Clipboard{u"x\U0001F600\u4E2D\u00A0y"}, Key{'V', kCtrl}},
     "x??\xA0y|"},
    {"typing joins one undo step", "ab|", {Type{u"c"}, Type{u"d"}, Key{'Z', kCtrl}}, "ab|"},
    {"a caret move ends the typing's step",
     "ab|",
     {Type{u"c"}, Key{vk::kLeft}, Key{vk::kRight}, Type{u"d"}, Key{'Z', kCtrl}},
     "abc|"},
    {"Ctrl+Y does it again", "ab|", {Type{u"cd"}, Key{'Z', kCtrl}, Key{'Y', kCtrl}}, "ab^cd|"},
    {"Ctrl+Shift+Z does it again",
     "ab|",
     {Type{u"cd"}, Key{'Z', kCtrl}, Key{'Z', kCtrlShift}},
     "ab^cd|"},
    {"Ctrl+Z brings a cut back", "a^bc|d", {Key{'X', kCtrl}, Key{'Z', kCtrl}}, "a^bc|d"},
    {"Ctrl+Z brings typing over a selection back selected",
     "a^bc|d",
     {Type{u"x"}, Key{'Z', kCtrl}},
     "a^bc|d"},
    {"Ctrl+Z brings back what Backspace took, the caret after it",
     "abc|d",
     {Key{vk::kBack}, Key{vk::kBack}, Key{'Z', kCtrl}},
     "abc|d"},
    {"Ctrl+Z brings back what Delete took, the caret before it",
     "a|bcd",
     {Key{vk::kDelete}, Key{vk::kDelete}, Key{'Z', kCtrl}},
     "a|bcd"},
    {"a click puts the caret", "abc\r\ndef|", {Press{1}, Release{}}, "a|bc\r\ndef"},
    {"a click between CR and LF goes before the break",
     "|ab\r\ncd",
     {Press{3}, Release{}},
     "ab|\r\ncd"},
    {"Shift+click selects", "a|bc\r\ndef", {Press{6, 1, true}, Release{}}, "a^bc\r\nd|ef"},
    {"a drag selects", "|abc\r\ndef", {Press{1}, DragTo{6}, Release{}}, "a^bc\r\nd|ef"},
    {"a drag backwards selects", "|abc\r\ndef", {Press{6}, DragTo{1}, Release{}}, "a|bc\r\nd^ef"},
    {"a double click selects a word",
     "ab c\xB3\xF3w, d|",
     {Press{4, 2}, Release{}},
     "ab ^c\xB3\xF3w|, d"},
    {"a double click and drag extend by words",
     "ab cd ef|",
     {Press{4, 2}, DragTo{7}, Release{}},
     "ab ^cd ef|"},
    {"a double click and drag backwards extend by words",
     "ab cd ef|",
     {Press{4, 2}, DragTo{1}, Release{}},
     "|ab cd^ ef"},
    {"a triple click selects the line with its break",
     "ab\r\ncd\r\nef|",
     {Press{5, 3}, Release{}},
     "ab\r\n^cd\r\n|ef"},
    {"a triple click and drag extend by lines",
     "ab\r\ncd\r\nef|",
     {Press{1, 3}, DragTo{5}, Release{}},
     "^ab\r\ncd\r\n|ef"},
    {"a selection dragged forward moves", "^ab|cdef", {MoveTo{5}}, "cde^ab|f"},
    {"a selection dragged back moves", "abc^de|f", {MoveTo{1}}, "a^de|bcf"},
    {"a selection dragged with Ctrl is copied", "^ab|cd", {MoveTo{3, true}}, "abc^ab|d"},
    {"a selection dragged onto itself stays", "a^bcd|e", {MoveTo{2}}, "a^bcd|e"},
    {"a move is one undo step", "^ab|cdef", {MoveTo{5}, Key{'Z', kCtrl}}, "^abcde|f"},
};

class MemoEditorKeysTest : public testing::TestWithParam<EditCase> {};

TEST_P(MemoEditorKeysTest, EditsAsADesktopEditAreaDoes) {
  Fixture fixture;
  fixture.Start(GetParam().start);
  for (const Action& action : GetParam().actions)
    fixture.Do(action);
  EXPECT_EQ(Marks(fixture.editor), GetParam().expected);
}

std::string CaseName(const testing::TestParamInfo<EditCase>& info) {
  std::string name;
  bool upper = true;
  for (const char c : std::string_view(info.param.name)) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum)
      name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    upper = !alnum;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoEditorKeysTest, testing::ValuesIn(kEditCases), CaseName);

// Keys that no command takes are left to the view: a character to type, a shortcut of the form,
// AltGr (Ctrl+Alt) making a letter.
TEST(MemoEditorTest, LeavesKeysWithoutACommandToTheView) {
  Fixture fixture;
  fixture.Start("ab|");
  for (const auto& [key, shift] :
       std::vector<std::pair<std::uint16_t, TShiftState>>{{'S', kCtrl},
                                                          {'O', kCtrl},
                                                          {'A', {}},
                                                          {'A', kAlt},
                                                          {'Z', TShiftState{ssCtrl, ssAlt}},
                                                          {vk::kLeft, TShiftState{ssCtrl, ssAlt}},
                                                          {vk::kTab, {}},
                                                          {vk::kEscape, {}}}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(fixture.editor.Key(key, shift));
  }
  EXPECT_EQ(Marks(fixture.editor), "ab|");
}

// The view hears of a change of the selection only when there was one or is one: a caret moving
// with nothing selected changes no selection.
TEST(MemoEditorTest, TellsOfASelectionChangeOnlyWhereThereWasOrIsASelection) {
  const struct {
    const char* start;
    Action action;
    int selectionChanges;
  } cases[] = {
      {"|ab", Key{vk::kRight}, 0},          {"a|b", Key{vk::kBack}, 0},
      {"|ab", Key{vk::kRight, kShift}, 1},  {"^a|b", Key{vk::kRight}, 1},
      {"^a|b", Key{vk::kRight, kShift}, 1}, {"^a|b", Type{u"x"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    Fixture fixture;
    fixture.Start(c.start);
    fixture.view.selectionChanges = 0;
    fixture.Do(c.action);
    EXPECT_EQ(fixture.view.selectionChanges, c.selectionChanges);
  }
}

// A new text is told as the whole old text going before it goes; a text loaded again as it was
// changes no byte, and nothing is told going.
TEST(MemoEditorTest, TellsTheWholeTextGoingBeforeANewTextOnly) {
  Fixture fixture;
  fixture.Start("abc|");
  fixture.view.goings = 0;
  ASSERT_TRUE(fixture.editor.SetText("xy"));
  EXPECT_EQ(fixture.view.goings, 1);
  EXPECT_EQ(fixture.view.lastGoing, (MemoEditor::Range{0, 3}));
  fixture.editor.Restart();
  EXPECT_EQ(fixture.view.goings, 1);
}

TEST(MemoEditorTest, ShiftF10AndTheMenuKeyOpenTheContextMenu) {
  Fixture fixture;
  EXPECT_TRUE(fixture.editor.Key(vk::kF10, kShift));
  EXPECT_TRUE(fixture.editor.Key(vk::kApps, {}));
  EXPECT_EQ(fixture.view.contextMenus, 2);
}

// The selection stays on offer, as it was selected, until another one replaces it: a middle
// click pasting it, typing over it, or an edit before it leave the offered text as it was.
TEST(MemoEditorTest, OffersTheTextSelectedLastUntilAnotherSelectionReplacesIt) {
  Fixture fixture;
  MemoEditor& editor = fixture.editor;
  fixture.Start("one ^two| three");
  EXPECT_EQ(fixture.view.offers, 1);
  EXPECT_EQ(editor.OfferedBytes(), "two");

  editor.PasteAt(0, u"two");
  EXPECT_EQ(Marks(editor), "two|one two three");
  EXPECT_EQ(editor.OfferedBytes(), "two") << "an edit before it moves it";
  editor.Select(7, 10);
  editor.Type(u"2");
  EXPECT_EQ(Marks(editor), "twoone 2| three");
  EXPECT_EQ(editor.OfferedBytes(), "two") << "an edit over it keeps a copy";
  editor.Select(1, 1);
  EXPECT_EQ(editor.OfferedBytes(), "two") << "an empty selection offers nothing new";

  const int offers = fixture.view.offers;
  editor.Press(10, 2, false);
  editor.DragTo(11);
  EXPECT_EQ(fixture.view.offers, offers)
      << "a selection made with the mouse is offered when let go";
  editor.Release();
  EXPECT_EQ(fixture.view.offers, offers + 1);
  EXPECT_EQ(editor.OfferedBytes(), "three");

  ASSERT_TRUE(editor.SetText("new"));
  EXPECT_EQ(editor.OfferedBytes(), "") << "the text it was in is gone";
}

// An undo or a redo selects the text it put back, and offers it, also where the selection stood
// before: the offer is what the screen shows selected.
TEST(MemoEditorTest, OffersTheTextThatAnUndoOrARedoSelects) {
  Fixture fixture;
  MemoEditor& editor = fixture.editor;
  fixture.Start("^abc|def");
  editor.Key('X', kCtrl);
  editor.Select(0, 3);
  EXPECT_EQ(editor.OfferedBytes(), "def");
  editor.Key('Z', kCtrl);
  EXPECT_EQ(Marks(editor), "^abc|def");
  EXPECT_EQ(editor.OfferedBytes(), "abc") << "an undo where the selection stood";

  fixture.Start("one ^two|");
  editor.MoveSelectionTo(0, false);
  editor.Key('Z', kCtrl);
  EXPECT_EQ(Marks(editor), "^one two|");
  editor.Key('Y', kCtrl);
  EXPECT_EQ(Marks(editor), "^twoone |");
  EXPECT_EQ(editor.OfferedBytes(), "twoone ") << "a redo where the undo's selection stood";
}

// An edit that would make the text longer than it may be is refused as a whole.
TEST(MemoEditorTest, RefusesAnEditPastTheLongestText) {
  Fixture fixture;
  fixture.editor.SetMaxLength(4);
  fixture.Start("ab|c");
  EXPECT_THROW(fixture.editor.Type(u"xy"), std::length_error);
  EXPECT_THROW(fixture.editor.Key(vk::kReturn, {}), std::length_error);
  EXPECT_EQ(Marks(fixture.editor), "ab|c");
  fixture.editor.Type(u"x");
  EXPECT_EQ(Marks(fixture.editor), "abx|c");
  fixture.editor.Select(0, 2);
  fixture.editor.Insert(u"12");
  EXPECT_EQ(Marks(fixture.editor), "12|xc") << "a replacement of the same length fits";
  EXPECT_FALSE(fixture.editor.SetText("12345"));
  EXPECT_EQ(fixture.editor.Text().Text(), "12xc");
}

// What the user asked of the editor and it could not do is told in plain words, the text as it
// was.
TEST(MemoEditorTest, TellsTheUserOfAnEditRefusedForWantOfRoomOrMemory) {
  headless::Reset();
  TApplication application;
  Fixture fixture;
  fixture.editor.SetMaxLength(4);
  fixture.Start("abc|");
  MemoEditor::Act([&] { fixture.editor.Type(u"xy"); });
  MemoEditor::Act([] { throw std::bad_alloc(); });
  ASSERT_EQ(headless::Boxes().size(), 2u);
  EXPECT_EQ(headless::Boxes()[0].text, "The text cannot grow any longer: it is as it was.");
  EXPECT_EQ(headless::Boxes()[1].text, "Not enough memory for this: the text is as it was.");
  EXPECT_EQ(Marks(fixture.editor), "abc|");
}

}  // namespace
