// Sections: offsets; items of text.
#include "AccessibleText.h"

#include <algorithm>
#include <climits>

#include "Words.h"

namespace accessible_text {

// ---- Offsets ------------------------------------------------------------------------------------
// A line break is two bytes (CR LF) and one character ("\n"): the offset of a position is the
// position less the line breaks before it, one per line above its own.

int OffsetOf(const TextBuffer& text, std::size_t position) {
  position = text.Snap(std::min(position, text.Length()));
  return static_cast<int>(std::min<std::size_t>(position - text.LineOf(position), INT_MAX));
}

int CharacterCount(const TextBuffer& text) {
  return OffsetOf(text, text.Length());
}

namespace {

// The offset where `line` starts.
std::size_t LineStartOffset(const TextBuffer& text, std::size_t line) {
  return text.LineStart(line) - line;
}

// The line that holds the character at `offset`: the last one starting at or before it. Line
// start offsets grow with the line, so a binary search over the line index finds it.
std::size_t LineOfOffset(const TextBuffer& text, int offset) {
  const auto target = static_cast<std::size_t>(std::max(offset, 0));
  std::size_t low = 0;
  std::size_t high = text.LineCount() - 1;
  while (low < high) {
    const std::size_t middle = low + (high - low + 1) / 2;
    if (LineStartOffset(text, middle) <= target)
      low = middle;
    else
      high = middle - 1;
  }
  return low;
}

}  // namespace

std::size_t PositionOf(const TextBuffer& text, int offset) {
  const auto target = static_cast<std::size_t>(std::clamp(offset, 0, CharacterCount(text)));
  const std::size_t line = LineOfOffset(text, static_cast<int>(target));
  // The offset of a line's "\n" is the position of its CR.
  return std::min(text.LineStart(line) + (target - LineStartOffset(text, line)),
                  text.LineEnd(line));
}

// ---- Items of text ------------------------------------------------------------------------------

namespace {

bool ByLines(Unit unit) {
  return unit == Unit::Line || unit == Unit::Paragraph || unit == Unit::Sentence;
}

// A line with its "\n": up to the start of the next line, as a reader steps by lines.
Span LineSpan(const TextBuffer& text, std::size_t line) {
  const int end =
      line + 1 < text.LineCount() ? OffsetOf(text, text.LineStart(line + 1)) : CharacterCount(text);
  return {OffsetOf(text, text.LineStart(line)), end};
}

// The word that holds the character at `offset` (below the character count), with the blanks and
// line breaks after it: up to the next place that moving by words stops at a word or marks.
Span WordSpan(const TextBuffer& text, int offset) {
  const TextBuffer::Range word = words::ReadingWordAt(text, PositionOf(text, offset));
  return {OffsetOf(text, word.from), OffsetOf(text, word.to)};
}

// The item of `unit` that holds the character at `offset`, 0 <= offset < the character count (or
// at the count, for a line or the whole text).
Span Holding(const TextBuffer& text, int offset, Unit unit) {
  switch (unit) {
    case Unit::Character:
      return {offset, offset + 1};
    case Unit::Word:
      return WordSpan(text, offset);
    case Unit::Sentence:
    case Unit::Paragraph:
    case Unit::Line:
      return LineSpan(text, LineOfOffset(text, offset));
    case Unit::WholeText:
      break;
  }
  return {0, CharacterCount(text)};
}

// The item after (or before) the one that holds the character at `offset`; none past either end.
// At the text's end nothing comes after, and the last item comes before.
Span Neighbour(const TextBuffer& text, int offset, Unit unit, bool after) {
  const int count = CharacterCount(text);
  if (offset < 0 || offset > count || unit == Unit::WholeText)
    return {};
  if (ByLines(unit)) {
    const std::size_t line = LineOfOffset(text, offset);
    if (after ? line + 1 >= text.LineCount() : line == 0)
      return {};
    return LineSpan(text, after ? line + 1 : line - 1);
  }
  if (after) {
    const int end = offset < count ? Holding(text, offset, unit).end : count;
    return end < count ? Holding(text, end, unit) : Span{};
  }
  const int start = offset < count ? Holding(text, offset, unit).start : count;
  return start > 0 ? Holding(text, start - 1, unit) : Span{};
}

}  // namespace

Span ItemAt(const TextBuffer& text, int offset, Unit unit) {
  const int count = CharacterCount(text);
  if (offset < 0 || offset > count)
    return {};
  if (offset < count || ByLines(unit) || unit == Unit::WholeText)
    return Holding(text, offset, unit);
  return {count, count};
}

Span ItemAfter(const TextBuffer& text, int offset, Unit unit) {
  return Neighbour(text, offset, unit, true);
}

Span ItemBefore(const TextBuffer& text, int offset, Unit unit) {
  return Neighbour(text, offset, unit, false);
}

}  // namespace accessible_text
