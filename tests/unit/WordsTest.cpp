// Moving, selecting and reading by word in the document's bytes. Texts are written with "|" for the
// position the move starts from, expected results with "|" for where it ends, or "[" and "]" around
// the word a double click selects or a screen reader reads.
#include "Words.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

enum class Move { Next, Previous, Word, ReadingWord };

struct WordCase {
  Move move;
  std::string_view from;
  std::string_view expected;
};

// The text without its markers, and where each marker stood.
struct Marked {
  std::string text;
  std::size_t caret = 0, open = 0, close = 0;
};

Marked Unmark(std::string_view marked) {
  Marked parsed;
  for (const char c : marked) {
    if (c == '|')
      parsed.caret = parsed.text.size();
    else if (c == '[')
      parsed.open = parsed.text.size();
    else if (c == ']')
      parsed.close = parsed.text.size();
    else
      parsed.text += c;
  }
  return parsed;
}

class WordsTest : public testing::TestWithParam<WordCase> {};

TEST_P(WordsTest, FindsTheWordBoundary) {
  const WordCase& c = GetParam();
  const Marked from = Unmark(c.from);
  const Marked expected = Unmark(c.expected);
  TextBuffer text;
  ASSERT_TRUE(text.Assign(from.text));
  switch (c.move) {
    case Move::Next:
      EXPECT_EQ(words::NextWordStart(text, from.caret), expected.caret);
      break;
    case Move::Previous:
      EXPECT_EQ(words::PreviousWordStart(text, from.caret), expected.caret);
      break;
    case Move::Word:
      EXPECT_EQ(words::WordAt(text, from.caret),
                (TextBuffer::Range{expected.open, expected.close}));
      break;
    case Move::ReadingWord:
      EXPECT_EQ(words::ReadingWordAt(text, from.caret),
                (TextBuffer::Range{expected.open, expected.close}));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WordsTest,
    testing::Values(
        WordCase{Move::Next, "|ab cd", "ab |cd"}, WordCase{Move::Next, "a|b, cd", "ab|, cd"},
        WordCase{Move::Next, "ab|, cd", "ab, |cd"},
        WordCase{Move::Next, "ab|\t\xA0 cd", "ab\t\xA0 |cd"},
        WordCase{Move::Next, "ab|\r\ncd", "ab\r\n|cd"},
        WordCase{Move::Next, "ab |\r\ncd", "ab \r\n|cd"},
        WordCase{Move::Next, "\xBF\xF3|\xB3\xE6 x", "\xBF\xF3\xB3\xE6 |x"},
        WordCase{Move::Next, "ab|", "ab|"}, WordCase{Move::Previous, "ab cd|", "ab |cd"},
        WordCase{Move::Previous, "ab |cd", "|ab cd"},
        WordCase{Move::Previous, "ab, |cd", "ab|, cd"},
        WordCase{Move::Previous, "ab\r\n|cd", "ab|\r\ncd"},
        WordCase{Move::Previous, "ab\r\n  |cd", "ab\r\n|  cd"},
        WordCase{Move::Previous, "|ab", "|ab"}, WordCase{Move::Word, "ab c|d, e", "ab [cd], e"},
        WordCase{Move::Word, "ab cd|, e", "ab cd[,] e"},
        WordCase{Move::Word, "ab cd|\r\ne", "ab [cd]\r\ne"},
        WordCase{Move::Word, "a|  b", "a[  ]b"},
        WordCase{Move::Word, "ab\r\n|\r\nc", "ab\r\n[]\r\nc"},
        WordCase{Move::Word, "z\xB9|\xBF, x", "[z\xB9\xBF], x"},
        WordCase{Move::ReadingWord, "a|b cd", "[ab ]cd"},
        WordCase{Move::ReadingWord, "ab c|d, e", "ab [cd], e"},
        WordCase{Move::ReadingWord, "ab,|, cd", "ab[,, ]cd"},
        WordCase{Move::ReadingWord, "ab |\r\n  cd", "[ab \r\n  ]cd"},
        WordCase{Move::ReadingWord, "ab\r|\ncd", "[ab\r\n]cd"},
        WordCase{Move::ReadingWord, " | x", "[  ]x"}));

}  // namespace
