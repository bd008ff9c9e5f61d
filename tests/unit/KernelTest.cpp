// The fast line-break and Windows-1250 kernels against their plain references, on inputs built to
// put every interesting byte at the edges of the 16- and 32-byte blocks the kernels work in, and
// on many short random texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CodePage1250.h"
#include "LineBreaks.h"

using namespace std::string_literals;

namespace {

// Each piece at each position around the block edges of a run of 'a's, then the piece repeated.
std::vector<std::string> TrickyTexts(const std::vector<std::string>& pieces) {
  std::vector<std::string> texts;
  for (std::size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 48, 64, 100})
    texts.emplace_back(length, 'a');
  for (const std::string& piece : pieces) {
    for (std::size_t length : {16, 17, 32, 33, 34, 47, 64}) {
      for (std::size_t at : {0, 1, 14, 15, 16, 17, 30, 31, 32, 33, 47, 62, 63, 64}) {
        if (at > length)
          continue;
        std::string text(length, 'a');
        text.insert(at, piece);
        texts.push_back(text);
      }
    }
    std::string repeated;
    for (int count = 0; count < 40; ++count)
      texts.push_back(repeated += piece);
  }
  return texts;
}

// Short texts of random bytes drawn from `alphabet`, of every length up to 80.
std::vector<std::string> RandomTexts(const std::string& alphabet) {
  std::mt19937 random(1250);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::vector<std::string> texts;
  for (int round = 0; round < 20; ++round) {
    for (std::size_t length = 0; length <= 80; ++length) {
      std::string text;
      for (std::size_t i = 0; i < length; ++i)
        text += alphabet[pick(random)];
      texts.push_back(text);
    }
  }
  return texts;
}

std::string Hex(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : text)
    hex.append({kDigits[byte >> 4], kDigits[byte & 15], ' '});
  return hex;
}

// ---- Line breaks -------------------------------------------------------------------------------

void ExpectLineBreaksMatchReference(const std::string& text) {
  SCOPED_TRACE(Hex(text));
  const std::size_t added = line_breaks::reference::CountAdded(text);
  ASSERT_EQ(line_breaks::CountAdded(text), added);
  std::string expected(text.size() + added, '\0');
  line_breaks::reference::Fill(text, expected.data());
  // The kernel's output exactly fills a buffer of its own size.
  std::vector<char> actual(expected.size());
  line_breaks::Fill(text, actual.data());
  EXPECT_EQ(std::string(actual.begin(), actual.end()), expected);

  // In place, both forms, in a buffer with exactly the room for the added bytes.
  for (const auto fillInPlace :
       {line_breaks::FillInPlaceFromBack, line_breaks::reference::FillInPlaceFromBack}) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(expected.size());
    fillInPlace(buffer.data(), text.size(), added);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), expected);
  }
}

TEST(LineBreakKernels, MatchTheReferenceAtBlockEdges) {
  for (const std::string& text :
       TrickyTexts({"\r", "\n", "\r\n", "\n\r", "\r\r\n", "\r\r", "\n\n", "\0"s, "\r\0\n"s}))
    ExpectLineBreaksMatchReference(text);
}

// Texts in which every byte adds one, long enough to fill the kernels' byte counters.
TEST(LineBreakKernels, MatchTheReferenceWhenEveryByteIsALoneBreak) {
  for (const char* piece : {"\r", "\n", "\n\r"}) {
    std::string text;
    while (text.size() < 20000)
      text += piece;
    ExpectLineBreaksMatchReference(text);
  }
}

TEST(LineBreakKernels, MatchTheReferenceOnRandomTexts) {
  for (const std::string& text : RandomTexts("ab\r\n\0\x80\xFF"s))
    ExpectLineBreaksMatchReference(text);
}

TEST(LineBreakKernels, FindTheFirstNulAsTheReferenceDoes) {
  std::vector<std::string> texts = TrickyTexts({"\0"s, "\0\0"s, "\r\0\n"s});
  for (const std::string& text : RandomTexts("ab\0\xFF"s))
    texts.push_back(text);
  for (const std::string& text : texts) {
    EXPECT_EQ(line_breaks::LengthBeforeNul(text), line_breaks::reference::LengthBeforeNul(text))
        << Hex(text);
  }
}

TEST(LineBreakKernels, ReferenceMakesEveryBreakCrLf) {
  const std::string text = "a\rb\nc\r\nd\n\re\r\r\nf\r"s;
  std::string out(text.size() + line_breaks::reference::CountAdded(text), '\0');
  line_breaks::reference::Fill(text, out.data());
  EXPECT_EQ(out, "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\nf\r\n");
}

// ---- Windows-1250 table ------------------------------------------------------------------------
// Every kernel runs for both character widths: wchar_t (32 bits here, 16 on Windows) and char16_t.

template <class Char>
void ExpectTableMatchesReference(const std::string& bytes) {
  SCOPED_TRACE(Hex(bytes) + (sizeof(Char) == 2 ? " (16-bit)" : " (32-bit)"));
  std::basic_string<Char> expected(bytes.size(), Char{});
  WidenCp1250Reference(bytes, expected.data());
  std::basic_string<Char> chars(bytes.size(), Char{});
  WidenCp1250(bytes, chars.data());
  ASSERT_TRUE(chars == expected);

  std::string narrowed(chars.size(), '\0');
  narrowed.resize(NarrowCp1250(std::basic_string_view<Char>(chars), narrowed.data()));
  EXPECT_EQ(narrowed, bytes);
}

void ExpectTableMatchesReferenceForBothWidths(const std::string& bytes) {
  ExpectTableMatchesReference<wchar_t>(bytes);
  ExpectTableMatchesReference<char16_t>(bytes);
}

TEST(TableKernels, MatchTheReferenceAtBlockEdges) {
  for (const std::string& bytes : TrickyTexts({"\x80", "\xFF", "\x7F", "\xB3\xB9", "\0"s}))
    ExpectTableMatchesReferenceForBothWidths(bytes);
}

TEST(TableKernels, MatchTheReferenceOnRandomTexts) {
  std::string everyByte;
  for (int byte = 0; byte < 256; ++byte)
    everyByte += static_cast<char>(byte);
  for (const std::string& bytes : RandomTexts(everyByte))
    ExpectTableMatchesReferenceForBothWidths(bytes);
}

// A whole large text is widened with streaming stores, which start once the output is aligned: its
// first characters, its blocks and its last few bytes must all come out as in the reference,
// wherever the output starts.
template <class Char>
void ExpectLargeTextWidenedAtAnyAlignment(const std::string& bytes) {
  std::basic_string<Char> expected(bytes.size(), Char{});
  WidenCp1250Reference(bytes, expected.data());
  for (const std::size_t offset : {0, 1, 3}) {
    SCOPED_TRACE(testing::Message() << sizeof(Char) * 8 << "-bit, offset " << offset);
    std::basic_string<Char> chars(offset + bytes.size(), Char{});
    WidenCp1250(bytes, chars.data() + offset);
    EXPECT_TRUE(chars.substr(offset) == expected);
  }
}

TEST(TableKernels, WidenLikeTheReferenceOnLargeTextsAtAnyAlignment) {
  std::mt19937 random(1250);
  std::string bytes((std::size_t{5} << 20) + 7, '\0');
  for (char& byte : bytes)
    byte = static_cast<char>(random() % 8 == 0 ? 0x80 + random() % 128 : 'a' + random() % 26);
  ExpectLargeTextWidenedAtAnyAlignment<wchar_t>(bytes);
  ExpectLargeTextWidenedAtAnyAlignment<char16_t>(bytes);
}

template <class Char>
void ExpectNarrowedLikeTheReference(const std::vector<Char>& unusual) {
  std::mt19937 random(1250);
  std::uniform_int_distribution<std::size_t> pick(0, 2 * unusual.size());
  for (std::size_t length = 0; length <= 70; ++length) {
    std::basic_string<Char> chars;
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t choice = pick(random);
      chars += choice < unusual.size() ? unusual[choice] : static_cast<Char>('a' + choice);
    }
    std::string expected(chars.size(), '\0');
    expected.resize(NarrowCp1250Reference(std::basic_string_view<Char>(chars), expected.data()));
    std::string actual(chars.size(), '\0');
    actual.resize(NarrowCp1250(std::basic_string_view<Char>(chars), actual.data()));
    EXPECT_EQ(actual, expected) << sizeof(Char) * 8 << "-bit, length " << length;
  }
}

TEST(TableKernels, NarrowLikeTheReferenceOutsideTheTable) {
  // Characters just above ASCII, outside the table, at the top of UTF-16, surrogates (in pairs
  // and alone), and beyond UTF-16 where wchar_t is wider than 16 bits.
  const std::vector<char16_t> unusual = {0x80,   0xFF,   0x100,  0x7FF,  0x4E2D, 0x8000,
                                         0xFF80, 0xFFFF, 0xD83D, 0xDE00, 0x0142};
  ExpectNarrowedLikeTheReference(unusual);
  std::vector<wchar_t> wide(unusual.begin(), unusual.end());
  if constexpr (sizeof(wchar_t) > 2)
    wide.insert(wide.end(), {static_cast<wchar_t>(0x10000), static_cast<wchar_t>(0x10142),
                             static_cast<wchar_t>(-1)});
  ExpectNarrowedLikeTheReference(wide);
}

}  // namespace
