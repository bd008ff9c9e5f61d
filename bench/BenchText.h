// The text that every benchmark loads: prose in lines of 20 to 120 bytes, with a chosen kind of
// line break (or none: one long line), the same bytes on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

constexpr std::size_t kMiB = std::size_t{1} << 20;

enum class Breaks { Lf, CrLf, Mixed, None };

// `size` bytes of text. With `accented`, 5% of the bytes are Windows-1250 letters from 0x80 up;
// otherwise the text is ASCII. Mixed breaks take LF, CR LF and a lone CR in turn; with None the
// lines run on as one.
inline std::string MakeText(std::size_t size, Breaks breaks, bool accented = false) {
  static const std::string kWords =
      "the quick brown fox jumps over the lazy dog while seven wizards quietly judge boxing ";
  static const char kAccents[] = "\xB9\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xCA\xA3\xD1\xD3\x8C";
  std::string text;
  text.reserve(size + 130);
  std::uint32_t random = 12345;
  const auto next = [&] { return random = random * 1664525u + 1013904223u; };
  for (std::size_t line = 0; text.size() < size; ++line) {
    const std::size_t length = 20 + (next() >> 8) % 101;
    for (std::size_t i = 0; i < length; ++i)
      text += accented && (next() >> 8) % 100 < 5 ? kAccents[(random >> 4) % 14]
                                                  : kWords[(line * 7 + i) % kWords.size()];
    if (breaks == Breaks::None)
      continue;
    const int kind = breaks == Breaks::Lf ? 0 : breaks == Breaks::CrLf ? 1 : line % 3;
    text += kind == 0 ? "\n" : kind == 1 ? "\r\n" : "\r";
  }
  text.resize(size);
  return text;
}

}  // namespace bench
