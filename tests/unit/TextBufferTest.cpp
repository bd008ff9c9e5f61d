// The edit area's text: edits with CR LF, positions, the line index after each edit, and the
// undo history's grouping.
#include "TextBuffer.h"

#include <gtest/gtest.h>

#include <string>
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

}  // namespace
