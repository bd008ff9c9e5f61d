// The page layout of printed documents, as a table: text, page size → pages of lines. The
// measure gives every byte one unit of width, except "W", which is three units wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageLayout.h"

namespace {

int Width(std::string_view text) {
  int width = 0;
  for (char c : text)
    width += c == 'W' ? 3 : 1;
  return width;
}

struct LayoutCase {
  const char* name;
  std::string text;
  std::vector<PrintedPage> pages;
  int printableWidth = 10;
  int linesPerPage = 3;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
  *out << c.name;
}

class PageLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(PageLayoutTest, BreaksTheTextIntoPagesOfLines) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(LayOutPages(c.text, Width, c.printableWidth, c.linesPerPage), c.pages);
}

const LayoutCase kCases[] = {
    {"EmptyDocumentIsOneBlankPage", "", {{""}}},
    {"ShortLine", "abc", {{"abc"}}},
    {"LineAsWideAsThePage", "abcdefghij", {{"abcdefghij"}}},
    {"LongLineWrapsAtBlanks", "aaa bbb ccc ddd", {{"aaa bbb", "ccc ddd"}}},
    {"BlankRightAfterAFullLineBreaksThere", "aaaa bbbbb ccc", {{"aaaa bbbbb", "ccc"}}},
    {"BlanksAtAWrapAreDropped", "aaaaaaa   bbb", {{"aaaaaaa", "bbb"}}},
    {"WordWiderThanThePageBreaksMidWord",
     "abcdefghijklmnopqrstuvwxy",
     {{"abcdefghij", "klmnopqrst", "uvwxy"}}},
    {"LeadingBlanksAloneGiveNoBreak", "  abcdefghijkl", {{"  abcdefgh", "ijkl"}}},
    {"WrapFollowsTheMeasuredWidth", "WWW WW", {{"WWW", "WW"}}},
    {"ExactlyOneFullPage", "1\r\n2\r\n3", {{"1", "2", "3"}}},
    {"FinalLineBreakAddsNoLine", "1\r\n2\r\n3\r\n", {{"1", "2", "3"}}},
    {"PageBreakAfterAFullPage", "1\r\n2\r\n3\r\n4", {{"1", "2", "3"}, {"4"}}},
    {"EmptyLinesArePrinted", "a\r\n\r\nb", {{"a", "", "b"}}},
    {"WrappedLineGoesOnOnTheNextPage", "x\r\ny\r\naaaaa bbbbb", {{"x", "y", "aaaaa"}, {"bbbbb"}}},
    {"LoneCrAndLoneLfBreakLinesToo", "a\rb\nc\r\nd", {{"a", "b", "c"}, {"d"}}},
    {"CrLfIsOneBreak", "a\r\n\r\nb\n\rc", {{"a", "", "b"}, {"", "c"}}},
    {"TabsReachTheNextTabStop", "a\tb\r\n\tc", {{"a       b", "        c"}}, 20},
    {"ExpandedTabWrapsLikeBlanks", "abcdefgh\ti", {{"abcdefgh", "i"}}},
    {"NarrowestPageHoldsOneCharacterPerLine", "ab", {{"a", "b"}}, 0},
    {"ShortestPageHoldsOneLine", "a\r\nb", {{"a"}, {"b"}}, 10, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, PageLayoutTest, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
