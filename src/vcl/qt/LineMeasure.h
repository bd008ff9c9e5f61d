// The glyphs of the 256 byte values and the x offsets within lines, for the edit area's view.
// x offsets are kept in 1/64 pixel, so that long lines add up without rounding drift; a line's x
// starts at 0 at its first byte.
#pragma once

#include <QFont>
#include <QRawFont>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "TextBuffer.h"

using Fixed = std::int64_t;  // an x offset in 1/64 pixel
constexpr Fixed kUnit = 64;
constexpr Fixed kTabStop = 80 * kUnit;  // tab stops stand this far apart

// Each byte is one character of the Windows-1250 table that the font draws as one glyph, with no
// shaping: its glyph and advance are looked up once per font.
struct Glyphs {
  QRawFont font;
  std::array<quint32, 256> index{};
  std::array<Fixed, 256> advance{};
  int ascent = 0;
  int lineHeight = 1;

  Fixed After(unsigned char byte, Fixed x) const {
    return byte == '\t' ? (x / kTabStop + 1) * kTabStop : x + advance[byte];
  }
  // x after the bytes of `piece`, starting at x.
  Fixed Across(std::string_view piece, Fixed x) const {
    for (const char byte : piece)
      x = After(static_cast<unsigned char>(byte), x);
    return x;
  }
};

Glyphs GlyphsFor(const QFont& font);

// A position of a line and its x.
struct Spot {
  std::size_t position;
  Fixed x;
};

// x offsets within lines. A short line is measured from its start; a long line from the nearest
// of its checkpoints, the x at every few thousandth byte, kept for the last few long lines used.
// So drawing the visible part of a long line, or its caret, never walks the whole line; an edit
// keeps the checkpoints before it.
class LineMeasure {
 public:
  LineMeasure(const TextBuffer& text, const Glyphs& glyphs) : text_(text), glyphs_(glyphs) {}

  // The x of `position` in the line that starts at `start`.
  Fixed XOf(std::size_t start, std::size_t position);

  // The position in the line [start, end) at `x`: with `nearest`, the boundary between characters
  // nearest to x; otherwise the character whose extent holds x (the line's end past its last).
  Spot At(std::size_t start, std::size_t end, Fixed x, bool nearest);

  // The text changed from `position` on: x offsets after it are no longer known.
  void Edited(std::size_t position);

  void Clear() { lines_.clear(); }

 private:
  struct Checkpoints {
    std::size_t start;
    std::vector<Fixed> xs;  // xs[k]: the x at start + k * kStride
  };

  Fixed Across(std::size_t from, std::size_t to, Fixed x) const;
  Spot CheckpointBefore(std::size_t start, std::size_t offset);
  Spot CheckpointAtX(std::size_t start, std::size_t end, Fixed x);
  void Extend(std::size_t start, std::vector<Fixed>& xs) const;
  std::vector<Fixed>& CheckpointsOf(std::size_t start);

  const TextBuffer& text_;
  const Glyphs& glyphs_;
  std::vector<Checkpoints> lines_;
};
