// The Windows-1250 table between document bytes and the characters the screen shows.
#include <gtest/gtest.h>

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

}  // namespace
