// The Windows-1250 table between document bytes and the characters the screen shows.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "CodePage1250.h"

namespace {

TEST(CodePage1250, EveryByteComesBackUnchanged) {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte)
    bytes += static_cast<char>(byte);
  const std::wstring chars = WidenCp1250(bytes);
  EXPECT_EQ(NarrowCp1250(chars), bytes);

  // One-to-one: no two bytes share a character.
  EXPECT_EQ(std::set<wchar_t>(chars.begin(), chars.end()).size(), 256u);
}

TEST(CodePage1250, MapsTheWindows1250Letters) {
  EXPECT_EQ(WidenCp1250("\xB3\xB9\xA3\xA5\x9C\x8C\x80"),
            L"\u0142\u0105\u0141\u0104\u015B\u015A\u20AC");
  // The bytes that Windows-1250 leaves undefined stand for the C1 characters of their value.
  EXPECT_EQ(WidenCp1250("\x81\x83\x88\x90\x98"), L"\u0081\u0083\u0088\u0090\u0098");
}

TEST(CodePage1250, CharactersOutsideTheTableBecomeQuestionMarks) {
  EXPECT_EQ(NarrowCp1250(L"a\u00E6\u4E2D\uFFFFb"), "a???b");
}

// ---- What the edit area keeps of text entering it ----------------------------------------------

std::wstring Units(std::initializer_list<unsigned> units) {
  std::wstring chars;
  for (unsigned unit : units)
    chars += static_cast<wchar_t>(unit);
  return chars;
}

std::wstring EveryCharacterOfTheTable() {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte)
    bytes += static_cast<char>(byte);
  return WidenCp1250(bytes);
}

const std::wstring kEmoji = Units({0xD83D, 0xDE00});  // U+1F600 as a surrogate pair
const std::wstring kHigh = Units({0xD83D});
const std::wstring kLow = Units({0xDE00});
const std::wstring k15 = L"abcdefghijklmno";  // puts the next character at the end of a block

struct KeepCase {
  const char* name;
  std::wstring entering;
  std::optional<std::wstring> kept;  // none: taken as it is
  friend void PrintTo(const KeepCase& c, std::ostream* out) { *out << c.name; }
};

class KeepInCp1250Test : public testing::TestWithParam<KeepCase> {};

TEST_P(KeepInCp1250Test, KeepsWhatSaveWrites) {
  const KeepCase& c = GetParam();
  EXPECT_EQ(KeepInCp1250(c.entering), c.kept);
  // The screen shows what Save writes: the bytes of the text entering, read back, are the kept
  // text, and the kept text saves as the same bytes.
  const std::string saved = NarrowCp1250(c.entering);
  const std::wstring shown = c.kept.value_or(c.entering);
  EXPECT_EQ(WidenCp1250(saved), shown);
  EXPECT_EQ(NarrowCp1250(shown), saved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepInCp1250Test,
    testing::Values(
        KeepCase{"Empty", L"", std::nullopt},
        KeepCase{"EveryCharacterOfTheTable", EveryCharacterOfTheTable(), std::nullopt},
        KeepCase{"PolishLetters", L"zażółć gęślą jaźń ŻÓŁW", std::nullopt},
        KeepCase{"QuestionMarkItself", L"why?", std::nullopt},
        KeepCase{"LineBreaksTabsAndControls", L"a\r\nb\tc\x1B\x7F", std::nullopt},
        KeepCase{"C1ControlsOfTheUndefinedBytes", L"\u0081\u0083\u0088\u0090\u0098", std::nullopt},
        KeepCase{"OtherC1ControlsAreOutside", L"\u0080\u009F", L"??"},
        KeepCase{"NoBreakSpaceAndSoftHyphen", L"a\u00A0b\u00ADc", std::nullopt},
        KeepCase{"CjkGreekAndOthersOfTheBmp", L"a\u4E2D\u03A9\u00E6\uFFFD\uFFFFb", L"a?????b"},
        KeepCase{"SurrogatePairIsOneCharacter", L"a" + kEmoji + L"b", L"a?b"},
        KeepCase{"TwoPairs", kEmoji + kEmoji, L"??"},
        KeepCase{"CharacterBeyondTheBmp", L"\U0001F600\U00010142", L"??"},
        KeepCase{"LoneHighSurrogate", L"a" + kHigh + L"b", L"a?b"},
        KeepCase{"LoneHighSurrogateAtTheEnd", L"a" + kHigh, L"a?"},
        KeepCase{"LoneLowSurrogate", kLow + L"b", L"?b"},
        KeepCase{"HighBeforeAPair", kHigh + kEmoji, L"??"},
        KeepCase{"PairAcrossABlockEdge", k15 + kEmoji + L"z", k15 + L"?z"},
        KeepCase{"OutsideAtTheEndOfABlock", k15 + L"\u4E2D" + k15 + L"\u03A9",
                 k15 + L"?" + k15 + L"?"},
        KeepCase{"PolishAndOutsideMixed", L"zażółć 中 Ω 😀 gęślą", L"zażółć ? ? ? gęślą"}),
    [](const auto& test) { return std::string(test.param.name); });

// ---- Text crossing the document's edges --------------------------------------------------------

struct EntryCase {
  const char* name;
  std::u16string entering;
  std::string bytes;
  friend void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }
};

class DocumentBytesFromTest : public testing::TestWithParam<EntryCase> {};

TEST_P(DocumentBytesFromTest, MakesDocumentBytes) {
  EXPECT_EQ(DocumentBytesFrom(GetParam().entering), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentBytesFromTest,
    testing::Values(EntryCase{"Empty", u"", ""}, EntryCase{"CrLfStays", u"a\r\nb", "a\r\nb"},
                    EntryCase{"LoneCr", u"a\rb\r", "a\r\nb\r\n"},
                    EntryCase{"LoneLf", u"\na\nb", "\r\na\r\nb"},
                    EntryCase{"LfCrIsTwoBreaks", u"a\n\rb", "a\r\n\r\nb"},
                    EntryCase{"CrCrLfIsTwoBreaks", u"a\r\r\nb", "a\r\n\r\nb"},
                    EntryCase{"LineSeparator", u"ab\u2028cd", "ab\r\ncd"},
                    EntryCase{"ParagraphSeparator", u"ab\u2029\u2029", "ab\r\n\r\n"},
                    EntryCase{"NulEndsTheText", std::u16string(u"A\0B", 3), "A"},
                    EntryCase{"NulFirst", std::u16string(u"\0B", 2), ""},
                    EntryCase{"PolishLettersAndNoBreakSpace", u"\u0142\u0105\u00A0\u00AD",
                              "\xB3\xB9\xA0\xAD"},
                    EntryCase{"OutsideTheTable", u"a\u4E2Db", "a?b"},
                    EntryCase{"ByteOrderMarkFirst", u"\uFEFFab", "?ab"},
                    EntryCase{"SurrogatePairIsOneQuestionMark", u"a\U0001F600b", "a?b"},
                    EntryCase{"LoneSurrogate", std::u16string{u'a', char16_t{0xD83D}}, "a?"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CodePage1250, OutsideCharsOfGivesLineFeedsForBreaks) {
  EXPECT_EQ(OutsideCharsOf("a\r\nb\r\n\r\n"), u"a\nb\n\n");
  EXPECT_EQ(OutsideCharsOf("\xB3\xA0\xAD"), u"\u0142\u00A0\u00AD");
  EXPECT_EQ(OutsideCharsOf(""), u"");
}

// Every byte but a lone CR or LF leaves and comes back unchanged; a CR LF leaves as one "\n".
TEST(CodePage1250, EveryByteCrossesTheEdgesBothWays) {
  std::string bytes;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte == '\n')
      continue;
    bytes += static_cast<char>(byte);
    if (byte == '\r')
      bytes += '\n';
  }
  const std::u16string chars = OutsideCharsOf(bytes);
  EXPECT_EQ(chars.size(), 254u);
  EXPECT_EQ(chars.find(u'\r'), std::u16string::npos);
  EXPECT_EQ(DocumentBytesFrom(chars), bytes);
}

}  // namespace
