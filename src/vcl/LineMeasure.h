// x offsets within the edit area's lines, from the advance of each of the 256 byte values. x
// offsets are kept in 1/64 pixel, so that long lines add up without rounding drift; a line's x
// starts at 0 at its first byte. Each byte is one character drawn as one glyph with no shaping, so
// a table of 256 advances is all there is to measure; the glyphs themselves stay with the view.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "TextBuffer.h"

using Fixed = std::int64_t;  // an x offset in 1/64 pixel
constexpr Fixed kUnit = 64;
constexpr Fixed kTabStop = 80 * kUnit;  // tab stops stand this far apart

// The advance of each byte value, and the x after a byte or a piece: a tab goes to the next stop.
struct Advances {
  std::array<Fixed, 256> of{};

  Fixed After(unsigned char value, Fixed x) const {
    return value == '\t' ? (x / kTabStop + 1) * kTabStop : x + of[value];
  }
  Fixed Across(std::string_view piece, Fixed x) const {
    for (const char value : piece)
      x = After(static_cast<unsigned char>(value), x);
    return x;
  }
};

// A position of a line and its x.
struct Spot {
  std::size_t position;
  Fixed x;
};

// x offsets within lines. A short line is measured from its start; a long line from the nearest
// of its checkpoints, the x every few thousand bytes, kept for the last few long lines used. So
// drawing the visible part of a long line, or its caret, never walks the whole line. An edit
// within a line keeps its checkpoints: those after the edit move with the bytes they stand on and
// their x by what the edit changed (a walk of the edit and of the few thousand bytes around it).
class LineMeasure {
 public:
  LineMeasure(const TextBuffer& text, const Advances& advances)
      : text_(text), advances_(advances) {}

  // The x of `position` in the line that starts at `start`.
  Fixed XOf(std::size_t start, std::size_t position);

  // The position in the line [start, end) at `x`: with `nearest`, the boundary between characters
  // nearest to x; otherwise the character whose extent holds x (the line's end past its last).
  Spot At(std::size_t start, std::size_t end, Fixed x, bool nearest);

  // The bytes of `going` are about to give way, and have given way to those of `placed` (which
  // starts where `going` did).
  void Editing(TextBuffer::Range going);
  void Edited(TextBuffer::Range placed) noexcept;

  // No line is measured yet: after the whole text or the advances changed.
  void Clear() { lines_.clear(); }

 private:
  // The x at `offset` bytes into the line, and whether a tab lies between the checkpoint before
  // and this one (after it, x no longer moves by what an edit before it changed).
  struct Checkpoint {
    std::size_t offset;
    Fixed x;
    bool tabBefore;
  };
  // A line's checkpoints, the first at its start, at most kStride bytes apart.
  struct Checkpoints {
    std::size_t start;
    std::vector<Checkpoint> points;
  };

  Fixed Across(std::size_t from, std::size_t to, Fixed x) const;
  Checkpoint Walk(std::size_t start, const Checkpoint& from, std::size_t offset) const;
  Spot CheckpointBefore(std::size_t start, std::size_t offset);
  Spot CheckpointAtX(std::size_t start, std::size_t end, Fixed x);
  void Extend(Checkpoints& line) const;
  Checkpoints& CheckpointsOf(std::size_t start);
  void Remeasure(Checkpoints& line, TextBuffer::Range placed, std::size_t goneTo) const;

  const TextBuffer& text_;
  const Advances& advances_;
  std::vector<Checkpoints> lines_;
  TextBuffer::Range going_;   // what the edit under way takes away
  bool goingBreaks_ = false;  // and whether a line feed is among it
};
