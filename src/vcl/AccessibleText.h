// The edit area's text as accessibility tools count it: characters, each line break (CR LF) one
// "\n", and the items a screen reader steps by (characters, words, lines). Every answer reads only
// the part of the text it needs, so a huge document stays fast.
#pragma once

#include <cstddef>

#include "TextBuffer.h"

namespace accessible_text {

// The units a screen reader reads by; sentences and paragraphs are lines in plain text, which has
// no marks to trust for them.
enum class Unit { Character, Word, Sentence, Paragraph, Line, WholeText };

// Character offsets [start, end); -1 at both ends for no item.
struct Span {
  int start = -1;
  int end = -1;
  bool operator==(const Span&) const = default;
};

// The offset of a text position (snapped off the middle of a CR LF), and the position of an
// offset (clamped to the text).
int OffsetOf(const TextBuffer& text, std::size_t position);
std::size_t PositionOf(const TextBuffer& text, int offset);
int CharacterCount(const TextBuffer& text);

// The item of `unit` at `offset`, and the one after or before it. An offset outside the text, or
// an item before the first or after the last, gives no item. The caret after the text is on the
// last line, and at no character.
Span ItemAt(const TextBuffer& text, int offset, Unit unit);
Span ItemAfter(const TextBuffer& text, int offset, Unit unit);
Span ItemBefore(const TextBuffer& text, int offset, Unit unit);

}  // namespace accessible_text
