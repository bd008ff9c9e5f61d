// The edit area's text: edits with CR LF, positions, the line index after each edit, and the
// undo history's grouping.
#include "TextBuffer.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Range = TextBuffer::Range;
using Kind = TextBuffer::EditKind;

// Every reading function of `buffer` against `text`, at every position.
void ExpectHolds(const TextBuffer& buffer, const std::string& text) {
  ASSERT_EQ(buffer.Length(), text.size());
  ASSERT_EQ(buffer.Text(), text);
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n')
      starts.push_back(i + 1);
  }
  ASSERT_EQ(buffer.LineCount(), starts.size());
  for (std::size_t line = 0; line < starts.size(); ++line) {
    EXPECT_EQ(buffer.LineStart(line), starts[line]) << "line " << line;
    std::size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : text.size();
    if (line + 1 < starts.size() && end > starts[line] && text[end - 1] == '\r')
      --end;
    EXPECT_EQ(buffer.LineEnd(line), end) << "line " << line;
  }
  std::size_t line = 0;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (line + 1 < starts.size() && starts[line + 1] == at)
      ++line;
    EXPECT_EQ(buffer.LineOf(at), line) << "position " << at;
    const bool inBreak = at > 0 && at < text.size() && text[at - 1] == '\r' && text[at] == '\n';
    EXPECT_EQ(buffer.Snap(at), inBreak ? at - 1 : at) << "position " << at;
  }
}

TextBuffer Holding(std::string text) {
  TextBuffer buffer;
  EXPECT_TRUE(buffer.Assign(std::move(text)));
  return buffer;
}

// ---- Edits -------------------------------------------------------------------------------------

struct EditCase {
  const char* name;
  std::string before;
  Range range;
  std::string bytes;
  std::string after;
  Range taken;  // what Replace gives
};

class TextBufferEdit : public testing::TestWithParam<EditCase> {};

TEST_P(TextBufferEdit, ChangesTextAndIndex) {
  const EditCase& edit = GetParam();
  TextBuffer buffer = Holding(edit.before);
  EXPECT_EQ(buffer.Replace(edit.range, edit.bytes, Kind::Other), edit.taken);
  ExpectHolds(buffer, edit.after);
  ASSERT_TRUE(buffer.CanUndo());
  buffer.Undo();
  ExpectHolds(buffer, edit.before);
  buffer.Redo();
  ExpectHolds(buffer, edit.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextBufferEdit,
    testing::Values(
        EditCase{"InsertIntoEmpty", "", {0, 0}, "ab", "ab", {0, 2}},
        EditCase{"InsertBreakIntoEmpty", "", {0, 0}, "\r\n", "\r\n", {0, 2}},
        EditCase{"InsertAtStart", "ab\r\ncd", {0, 0}, "x\r\n", "x\r\nab\r\ncd", {0, 3}},
        EditCase{"InsertInMiddle", "ab\r\ncd", {1, 1}, "x", "axb\r\ncd", {1, 2}},
        EditCase{"InsertAtEnd", "ab\r\ncd", {6, 6}, "\r\nef", "ab\r\ncd\r\nef", {6, 10}},
        EditCase{"InsertBeforeBreak", "ab\r\ncd", {2, 2}, "x", "abx\r\ncd", {2, 3}},
        EditCase{"InsertAfterBreak", "ab\r\ncd", {4, 4}, "x", "ab\r\nxcd", {4, 5}},
        EditCase{"InsertInsideBreakSnapsToCr", "ab\r\ncd", {3, 3}, "x", "abx\r\ncd", {2, 3}},
        EditCase{"InsertBreaksBetweenBreaks",
                 "\r\n\r\n",
                 {2, 2},
                 "\r\n\r\n",
                 "\r\n\r\n\r\n\r\n",
                 {2, 6}},
        EditCase{"DeleteAtStart", "ab\r\ncd", {0, 1}, "", "b\r\ncd", {0, 0}},
        EditCase{"DeleteFirstLine", "ab\r\ncd", {0, 4}, "", "cd", {0, 0}},
        EditCase{"DeleteBreakJoinsLines", "ab\r\ncd\r\nef", {2, 4}, "", "abcd\r\nef", {2, 2}},
        EditCase{"DeleteEndingInsideBreakKeepsIt", "ab\r\ncd", {1, 3}, "", "a\r\ncd", {1, 1}},
        EditCase{"DeleteStartingInsideBreakTakesIt", "ab\r\ncd", {3, 5}, "", "abd", {2, 2}},
        EditCase{"DeleteAtEnd", "ab\r\ncd\r\n", {6, 8}, "", "ab\r\ncd", {6, 6}},
        EditCase{"DeleteAcrossBreaks", "a\r\nb\r\nc\r\nd", {1, 9}, "", "ad", {1, 1}},
        EditCase{"DeleteAll", "a\r\nb\r\n", {0, 6}, "", "", {0, 0}},
        EditCase{"ReplaceAcrossBreak", "ab\r\ncd", {1, 5}, "X\r\nY\r\nZ", "aX\r\nY\r\nZd", {1, 8}},
        EditCase{
            "ReplaceLineByLines", "a\r\nbb\r\nc", {3, 5}, "1\r\n2", "a\r\n1\r\n2\r\nc", {3, 7}},
        EditCase{"CrBeforeInsertedLfMakesABreak", "a\rb", {2, 2}, "\n", "a\r\nb", {2, 3}},
        EditCase{"LoneCrIsALineCharacter", "a\rb\r\nc", {1, 1}, "\r", "a\r\rb\r\nc", {1, 2}},
        EditCase{"PastTheEndTakesTheEnd", "ab", {5, 9}, "c", "abc", {2, 3}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(TextBufferTest, EmptyTextIsOneEmptyLine) {
  TextBuffer buffer;
  ExpectHolds(buffer, "");
  EXPECT_FALSE(buffer.CanUndo());
  EXPECT_FALSE(buffer.CanRedo());
  EXPECT_EQ(buffer.Undo(), Range{});
  EXPECT_EQ(buffer.Redo(), Range{});
}

TEST(TextBufferTest, AssignTakesTheBytesAndForgetsTheHistory) {
  TextBuffer buffer = Holding("ab");
  buffer.Replace({2, 2}, "\r\nc", Kind::Other);
  std::string text = "x\r\ny\r\n\r\nz";
  text.reserve(1000);
  const char* const bytes = text.data();
  ASSERT_TRUE(buffer.Assign(std::move(text)));
  ExpectHolds(buffer, "x\r\ny\r\n\r\nz");
  EXPECT_FALSE(buffer.CanUndo());
  EXPECT_EQ(buffer.Contiguous().data(), bytes) << "the text was copied";
}

// New and Open replace the text: the memory of the one before goes, its history with it.
TEST(TextBufferTest, AssignGivesBackTheMemoryOfTheTextBefore) {
  TextBuffer buffer = Holding(std::string(1 << 20, 'x') + "\r\n");
  buffer.Replace({0, 1 << 19}, "", Kind::Other);
  for (const char* const replacement : {"", "short"}) {
    buffer.Assign(replacement);
    EXPECT_LT(buffer.HeldBytes(), 64u << 10) << "after \"" << replacement << "\"";
  }
}

// A text cut at a NUL comes in the buffer its whole file was read into: the buffer keeps what it
// needs of that, while a load's buffer, with room for a sixteenth more, is taken as it is.
TEST(TextBufferTest, AssignKeepsAboutTheTextsOwnSize) {
  struct Case {
    std::size_t length;
    std::size_t capacity;
    bool taken;
  };
  for (const Case c : {Case{5, 1 << 20, false}, Case{1 << 18, 1 << 22, false},
                       Case{1 << 20, (1 << 20) + (1 << 16) + 64, true}}) {
    std::string text;
    text.reserve(c.capacity);
    text.assign(c.length, 'x');
    const char* const bytes = text.data();
    TextBuffer buffer = Holding(std::move(text));
    EXPECT_EQ(buffer.Contiguous().data() == bytes, c.taken) << c.length << " in " << c.capacity;
    EXPECT_LE(buffer.HeldBytes(), c.length + c.length / 8 + (64 << 10))
        << c.length << " in " << c.capacity;
    ExpectHolds(buffer, std::string(c.length, 'x'));
  }
}

// Zero pages that take no memory until written: the bytes of an edit that is refused unread.
class ZeroPages {
 public:
  explicit ZeroPages(std::size_t size) : size_(size) {
#ifdef _WIN32
    data_ =
        static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY));
#else
    void* const pages =
        mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    data_ = pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
#endif
  }
  ZeroPages(const ZeroPages&) = delete;
  ZeroPages& operator=(const ZeroPages&) = delete;
  ~ZeroPages() {
    if (data_ == nullptr)
      return;
#ifdef _WIN32
    VirtualFree(data_, 0, MEM_RELEASE);
#else
    munmap(data_, size_);
#endif
  }
  std::string_view View() const {
    return {data_, data_ == nullptr ? 0 : size_};
  }

 private:
  char* data_ = nullptr;
  std::size_t size_;
};

// The text stays below 2 GiB, the largest file Open takes, so that every text saved opens again.
TEST(TextBufferTest, ReplaceRefusesATextLongerThanOpenTakes) {
  const std::size_t largestFileOpened = 0x7fffffff;
  const ZeroPages pages(largestFileOpened - 2);  // with "abc", one byte too many
  ASSERT_EQ(pages.View().size(), largestFileOpened - 2);
  TextBuffer buffer = Holding("ab");
  buffer.Replace({2, 2}, "c", Kind::Typing);
  EXPECT_THROW(buffer.Replace({1, 1}, pages.View(), Kind::Other), std::length_error);
  EXPECT_THROW(buffer.Replace({3, 3}, pages.View(), Kind::Typing), std::length_error);
  ExpectHolds(buffer, "abc");
  EXPECT_FALSE(buffer.CanRedo());
  EXPECT_EQ(buffer.Undo(), (Range{2, 2}));
  ExpectHolds(buffer, "ab");
}

// Next and Previous step over a CR LF as one character; Snap leaves the middle of one.
TEST(TextBufferTest, PositionsStepOverLineBreaks) {
  const TextBuffer buffer = Holding("a\r\n\r\nb\rc\n");
  const std::vector<std::size_t> forward{0, 1, 3, 5, 6, 7, 8, 9, 9};
  std::size_t at = 0;
  for (std::size_t i = 1; i < forward.size(); ++i) {
    at = buffer.Next(at);
    EXPECT_EQ(at, forward[i]) << "step " << i;
  }
  const std::vector<std::size_t> back{9, 8, 7, 6, 5, 3, 1, 0, 0};
  for (std::size_t i = 1; i < back.size(); ++i) {
    at = buffer.Previous(at);
    EXPECT_EQ(at, back[i]) << "step " << i;
  }
  EXPECT_EQ(buffer.Next(2), 3u);
  EXPECT_EQ(buffer.Previous(2), 1u);
}

// Pieces and Contiguous give the bytes around the gap wherever it stands.
TEST(TextBufferTest, PiecesCoverTheTextAroundTheGap) {
  TextBuffer buffer = Holding("0123456789");
  buffer.Replace({4, 4}, "ab", Kind::Typing);  // the gap now stands after "0123ab"
  const std::string text = "0123ab456789";
  for (std::size_t from = 0; from <= text.size(); ++from) {
    for (std::size_t to = from; to <= text.size(); ++to) {
      const auto [first, second] = buffer.Pieces(from, to);
      EXPECT_EQ(std::string(first) + std::string(second), text.substr(from, to - from));
      EXPECT_EQ(buffer.Text(from, to), text.substr(from, to - from));
    }
  }
  EXPECT_EQ(buffer.Contiguous(), text);
  ExpectHolds(buffer, text);
}

// A piece of the text itself, as a move within the text gives it, stays valid while the gap moves.
TEST(TextBufferTest, ReplaceTakesAPieceOfItsOwnText) {
  TextBuffer buffer = Holding("abc\r\ndef");
  buffer.Replace({9, 9}, buffer.Pieces(0, 5).first, Kind::Other);
  ExpectHolds(buffer, "abc\r\ndefabc\r\n");
  const auto [first, second] = buffer.Pieces(5, 11);
  ASSERT_TRUE(second.empty());
  buffer.Replace({0, 0}, first, Kind::Other);
  ExpectHolds(buffer, "defabcabc\r\ndefabc\r\n");
}

// ---- The undo history --------------------------------------------------------------------------

// An edit, or with `close` set, the end of an undo group.
struct Action {
  Range range;
  std::string bytes;
  Kind kind = Kind::Other;
  bool close = false;
};

const Action kClose{{}, "", Kind::Other, true};

struct HistoryCase {
  const char* name;
  std::string before;
  std::vector<Action> actions;
  // The texts that Undo gives, one step after the other, until nothing is left to undo.
  std::vector<std::string> undone;
};

class TextBufferHistory : public testing::TestWithParam<HistoryCase> {};

// The actions, undone step by step and done again, each step with its text and index.
TEST_P(TextBufferHistory, GroupsEditsIntoSteps) {
  const HistoryCase& c = GetParam();
  TextBuffer buffer = Holding(c.before);
  for (const Action& action : c.actions) {
    if (action.close)
      buffer.CloseUndoGroup();
    else
      buffer.Replace(action.range, action.bytes, action.kind);
  }
  std::vector<std::string> done{buffer.Text()};
  for (const std::string& text : c.undone) {
    ASSERT_TRUE(buffer.CanUndo());
    buffer.Undo();
    ExpectHolds(buffer, text);
    done.push_back(text);
  }
  EXPECT_FALSE(buffer.CanUndo()) << "more steps than expected";
  done.pop_back();
  while (!done.empty()) {
    ASSERT_TRUE(buffer.CanRedo());
    buffer.Redo();
    ExpectHolds(buffer, done.back());
    done.pop_back();
  }
  EXPECT_FALSE(buffer.CanRedo());
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextBufferHistory,
    testing::Values(HistoryCase{"TypingJoins",
                                "",
                                {{{0, 0}, "a", Kind::Typing},
                                 {{1, 1}, "\r\n", Kind::Typing},
                                 {{3, 3}, "b", Kind::Typing}},
                                {""}},
                    HistoryCase{"TypingElsewhereStartsAStep",
                                "",
                                {{{0, 0}, "a", Kind::Typing},
                                 {{1, 1}, "b", Kind::Typing},
                                 {{0, 0}, "x", Kind::Typing}},
                                {"ab", ""}},
                    HistoryCase{"CloseUndoGroupEndsTyping",
                                "",
                                {{{0, 0}, "a", Kind::Typing}, kClose, {{1, 1}, "b", Kind::Typing}},
                                {"a", ""}},
                    HistoryCase{"TypingOverASelectionThenOn",
                                "abc",
                                {{{0, 3}, "x", Kind::Typing}, {{1, 1}, "y", Kind::Typing}},
                                {"abc"}},
                    HistoryCase{"BackspaceRunJoins",
                                "ab\r\ncd",
                                {{{5, 6}, "", Kind::DeleteBack},
                                 {{4, 5}, "", Kind::DeleteBack},
                                 {{2, 4}, "", Kind::DeleteBack},
                                 {{1, 2}, "", Kind::DeleteBack}},
                                {"ab\r\ncd"}},
                    HistoryCase{"DeleteRunJoins",
                                "ab\r\ncd",
                                {{{1, 2}, "", Kind::DeleteForward},
                                 {{1, 3}, "", Kind::DeleteForward},
                                 {{1, 2}, "", Kind::DeleteForward}},
                                {"ab\r\ncd"}},
                    HistoryCase{"BackspaceThenDeleteAreTwoSteps",
                                "abcd",
                                {{{2, 3}, "", Kind::DeleteBack}, {{2, 3}, "", Kind::DeleteForward}},
                                {"abd", "abcd"}},
                    HistoryCase{"TypingThenBackspaceAreTwoSteps",
                                "",
                                {{{0, 0}, "ab", Kind::Typing}, {{1, 2}, "", Kind::DeleteBack}},
                                {"ab", ""}},
                    HistoryCase{"BackspaceElsewhereStartsAStep",
                                "abcd",
                                {{{3, 4}, "", Kind::DeleteBack}, {{0, 1}, "", Kind::DeleteBack}},
                                {"abc", "abcd"}},
                    HistoryCase{"OtherIsAlwaysAStepOfItsOwn",
                                "",
                                {{{0, 0}, "a", Kind::Other},
                                 {{1, 1}, "b", Kind::Other},
                                 {{2, 2}, "c", Kind::Typing},
                                 {{3, 3}, "d", Kind::Typing}},
                                {"ab", "a", ""}},
                    HistoryCase{"ReplaceInsideABreakIsSnapped",
                                "a\r\nb",
                                {{{2, 2}, "x", Kind::Typing}, {{2, 2}, "y", Kind::Typing}},
                                {"a\r\nb"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Undo and Redo give the range of the step's text for the caret: empty where it was removed.
TEST(TextBufferTest, UndoAndRedoGiveTheStepsRange) {
  TextBuffer buffer = Holding("ab\r\ncd");
  EXPECT_EQ(buffer.Replace({1, 5}, "XYZ", Kind::Other), (Range{1, 4}));
  EXPECT_EQ(buffer.Undo(), (Range{1, 5}));
  EXPECT_EQ(buffer.Redo(), (Range{1, 4}));
  buffer.Replace({0, 1}, "", Kind::DeleteForward);
  EXPECT_EQ(buffer.Undo(), (Range{0, 1}));
  EXPECT_EQ(buffer.Redo(), (Range{0, 0}));
}

TEST(TextBufferTest, AnEditAfterUndoForgetsTheRedoSteps) {
  TextBuffer buffer = Holding("");
  buffer.Replace({0, 0}, "a", Kind::Other);
  buffer.Replace({1, 1}, "b", Kind::Other);
  buffer.Undo();
  ASSERT_TRUE(buffer.CanRedo());
  buffer.Replace({1, 1}, "c", Kind::Typing);
  EXPECT_FALSE(buffer.CanRedo());
  buffer.Undo();
  ExpectHolds(buffer, "a");
}

// Typing right after an undo does not join the step before it.
TEST(TextBufferTest, UndoEndsTheTypingGroup) {
  TextBuffer buffer = Holding("");
  buffer.Replace({0, 0}, "a", Kind::Typing);
  buffer.Replace({1, 1}, "b", Kind::Typing);
  buffer.Replace({2, 2}, "c", Kind::Other);
  buffer.Undo();
  buffer.Replace({2, 2}, "d", Kind::Typing);
  buffer.Undo();
  ExpectHolds(buffer, "ab");
}

// Edits far apart move the gap and the pending shift of the line index across many lines.
TEST(TextBufferTest, EditsAtBothEndsOfManyLines) {
  std::string text;
  for (int line = 0; line < 300; ++line)
    text += "line " + std::to_string(line) + "\r\n";
  TextBuffer buffer = Holding(text);
  const std::vector<std::pair<Range, std::string>> edits{
      {{text.size(), text.size()}, "end\r\n"},          {{0, 0}, "start\r\n"}, {{500, 520}, ""},
      {{text.size() - 40, text.size() - 40}, "x\r\ny"}, {{3, 3}, "\r\n\r\n"},  {{100, 2000}, "z"},
  };
  for (const auto& [range, bytes] : edits) {
    const std::size_t from = buffer.Snap(range.from);
    text.replace(from, buffer.Snap(range.to) - from, bytes);
    buffer.Replace(range, bytes, Kind::Other);
    ExpectHolds(buffer, text);
  }
}

}  // namespace
