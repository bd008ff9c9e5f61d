// Moving and selecting by word: each byte's kind (letter or digit, blank, line break, mark) and
// the runs of one kind.
#include "Words.h"

#include <array>
#include <string_view>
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

Kind KindOf(char byte) {
  return kKinds[static_cast<unsigned char>(byte)];
}

Kind KindAt(const TextBuffer& text, std::size_t position) {
  return KindOf(text.At(position));
}

// The end of the run of bytes of `kind` that goes on from `position`, and the start of the one
// that ends there: a walk over the buffer's pieces, for runs of many MiB.
std::size_t RunEnd(const TextBuffer& text, std::size_t position, Kind kind) {
  const auto [first, second] = text.Pieces(position, text.Length());
  for (const std::string_view piece : {first, second})
    for (const char byte : piece) {
      if (KindOf(byte) != kind)
        return position;
      ++position;
    }
  return position;
}

std::size_t RunStart(const TextBuffer& text, std::size_t position, Kind kind) {
  const auto [first, second] = text.Pieces(0, position);
  for (const std::string_view piece : {second, first})
    for (auto byte = piece.rbegin(); byte != piece.rend(); ++byte) {
      if (KindOf(*byte) != kind)
        return position;
      --position;
    }
  return position;
}

// Whether a word or a run of marks starts at `position`.
bool StartsWord(const TextBuffer& text, std::size_t position) {
  const Kind kind = KindAt(text, position);
  return (kind == Kind::Word || kind == Kind::Mark) &&
         (position == 0 || KindAt(text, position - 1) != kind);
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
    position = RunEnd(text, position, kind);
  return RunEnd(text, position, Kind::Blank);
}

std::size_t PreviousWordStart(const TextBuffer& text, std::size_t position) {
  position = text.Snap(position);
  const std::size_t at = RunStart(text, position, Kind::Blank);
  if (at == 0)
    return 0;
  const Kind kind = KindAt(text, at - 1);
  if (kind == Kind::Break)
    return at == position ? text.Previous(at) : at;
  return RunStart(text, at, kind);
}

TextBuffer::Range WordAt(const TextBuffer& text, std::size_t position) {
  position = text.Snap(position);
  if (position >= text.Length() || KindAt(text, position) == Kind::Break) {
    if (position == 0 || KindAt(text, position - 1) == Kind::Break)
      return {position, position};
    --position;
  }
  const Kind kind = KindAt(text, position);
  return {RunStart(text, position, kind), RunEnd(text, position, kind)};
}

TextBuffer::Range ReadingWordAt(const TextBuffer& text, std::size_t position) {
  TextBuffer::Range word{position, position + 1};
  while (word.from > 0 && !StartsWord(text, word.from))
    --word.from;
  while (word.to < text.Length() && !StartsWord(text, word.to))
    ++word.to;
  return word;
}

}  // namespace words
