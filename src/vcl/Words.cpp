// Moving and selecting by word: each byte's kind (letter or digit, blank, line break, mark) and
// the runs of one kind.
#include "Words.h"

#include <array>
#include <utility>

namespace words {

namespace {

enum class Kind { Word, Blank, Break, Mark };

// The letters of Windows-1250 above ASCII, as byte ranges.
constexpr std::pair<int, int> kLetterRanges[] = {
    {0x8A, 0x8A}, {0x8C, 0x8F}, {0x9A, 0x9A}, {0x9C, 0x9F}, {0xA3, 0xA3}, {0xA5, 0xA5},
    {0xAA, 0xAA}, {0xAF, 0xAF}, {0xB3, 0xB3}, {0xB5, 0xB5}, {0xB9, 0xBA}, {0xBC, 0xBC},
    {0xBE, 0xBF}, {0xC0, 0xD6}, {0xD8, 0xF6}, {0xF8, 0xFE},
};

constexpr std::array<Kind, 256> MakeKinds() {
  std::array<Kind, 256> kinds{};
  for (int byte = 0; byte < 256; ++byte) {
    const bool ascii = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= 'a' && byte <= 'z') || byte == '_';
    kinds[byte] = ascii ? Kind::Word : Kind::Mark;
  }
  for (const auto& [first, last] : kLetterRanges)
    for (int byte = first; byte <= last; ++byte)
      kinds[byte] = Kind::Word;
  kinds[' '] = kinds['\t'] = kinds[0xA0] = Kind::Blank;
  kinds['\r'] = kinds['\n'] = Kind::Break;
  return kinds;
}

constexpr std::array<Kind, 256> kKinds = MakeKinds();

Kind KindAt(const TextBuffer& text, std::size_t position) {
  return kKinds[static_cast<unsigned char>(text.At(position))];
}

}  // namespace

std::size_t NextWordStart(const TextBuffer& text, std::size_t position) {
  const std::size_t end = text.Length();
  position = text.Snap(position);
  if (position >= end)
    return end;
  const Kind kind = KindAt(text, position);
  if (kind == Kind::Break)
    return text.Next(position);
  if (kind != Kind::Blank)
    while (position < end && KindAt(text, position) == kind)
      ++position;
  while (position < end && KindAt(text, position) == Kind::Blank)
    ++position;
  return position;
}

std::size_t PreviousWordStart(const TextBuffer& text, std::size_t position) {
  position = text.Snap(position);
  std::size_t at = position;
  while (at > 0 && KindAt(text, at - 1) == Kind::Blank)
    --at;
  if (at == 0)
    return 0;
  const Kind kind = KindAt(text, at - 1);
  if (kind == Kind::Break)
    return at == position ? text.Previous(at) : at;
  while (at > 0 && KindAt(text, at - 1) == kind)
    --at;
  return at;
}

TextBuffer::Range WordAt(const TextBuffer& text, std::size_t position) {
  position = text.Snap(position);
  if (position >= text.Length() || KindAt(text, position) == Kind::Break) {
    if (position == 0 || KindAt(text, position - 1) == Kind::Break)
      return {position, position};
    --position;
  }
  const Kind kind = KindAt(text, position);
  TextBuffer::Range word{position, position + 1};
  while (word.from > 0 && KindAt(text, word.from - 1) == kind)
    --word.from;
  while (word.to < text.Length() && KindAt(text, word.to) == kind)
    ++word.to;
  return word;
}

}  // namespace words
