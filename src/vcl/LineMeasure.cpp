// Measuring the edit area's lines: x offsets, with checkpoints along long lines.
#include "LineMeasure.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <string_view>

namespace {

constexpr std::size_t kStride = 4096;     // bytes between two checkpoints of a long line
constexpr std::size_t kCachedLines = 64;  // long lines whose checkpoints are kept

}  // namespace

Fixed LineMeasure::XOf(std::size_t start, std::size_t position) {
  const Spot from = CheckpointBefore(start, position - start);
  return Across(from.position, position, from.x);
}

Spot LineMeasure::At(std::size_t start, std::size_t end, Fixed x, bool nearest) {
  Spot at = CheckpointAtX(start, end, x);
  const auto [first, second] = text_.Pieces(at.position, end);
  for (const std::string_view piece : {first, second})
    for (const char value : piece) {
      const Fixed next = advances_.After(static_cast<unsigned char>(value), at.x);
      if (nearest ? x < (at.x + next) / 2 : x < next)
        return at;
      at = {at.position + 1, next};
    }
  return at;
}

void LineMeasure::Editing(TextBuffer::Range going) {
  going_ = going;
  goingBreaks_ = text_.LineOf(going.from) != text_.LineOf(going.to);
}

// Lines after the edit keep their checkpoints, at their new place, and the lines in the bytes that
// went lose theirs. The line of the edit keeps those before it, and those after it too unless the
// edit took away or put in a line feed. Short of memory, no line is measured any more.
void LineMeasure::Edited(TextBuffer::Range placed) noexcept {
  const std::size_t from = placed.from, goneTo = going_.to;
  const bool breaks = goingBreaks_ || text_.LineOf(placed.from) != text_.LineOf(placed.to);
  std::erase_if(lines_,
                [&](const Checkpoints& line) { return line.start > from && line.start < goneTo; });
  try {
    for (Checkpoints& line : lines_) {
      if (line.start > from)
        line.start = line.start - goneTo + placed.to;
      else if (breaks)
        std::erase_if(line.points,
                      [&](const Checkpoint& point) { return point.offset > from - line.start; });
      else
        Remeasure(line, placed, goneTo);
    }
  } catch (const std::bad_alloc&) {
    Clear();
  }
}

Fixed LineMeasure::Across(std::size_t from, std::size_t to, Fixed x) const {
  const auto [first, second] = text_.Pieces(from, to);
  return advances_.Across(second, advances_.Across(first, x));
}

// The checkpoint at `offset` into the line at `start`, measured from the checkpoint `from`.
LineMeasure::Checkpoint LineMeasure::Walk(std::size_t start, const Checkpoint& from,
                                          std::size_t offset) const {
  const auto [first, second] = text_.Pieces(start + from.offset, start + offset);
  const bool tab =
      first.find('\t') != std::string_view::npos || second.find('\t') != std::string_view::npos;
  return {offset, Across(start + from.offset, start + offset, from.x), tab};
}

// The last checkpoint at or before `offset` bytes into the line, the line's start for a short
// line or when there is no memory to keep checkpoints.
Spot LineMeasure::CheckpointBefore(std::size_t start, std::size_t offset) {
  if (offset < kStride)
    return {start, 0};
  try {
    Checkpoints& line = CheckpointsOf(start);
    while (line.points.back().offset + kStride <= offset)
      Extend(line);
    const auto after = std::upper_bound(
        line.points.begin(), line.points.end(), offset,
        [](std::size_t wanted, const Checkpoint& point) { return wanted < point.offset; });
    return {start + std::prev(after)->offset, std::prev(after)->x};
  } catch (const std::bad_alloc&) {
    Clear();
    return {start, 0};
  }
}

// The last checkpoint whose x is at or before `x`.
Spot LineMeasure::CheckpointAtX(std::size_t start, std::size_t end, Fixed x) {
  if (end - start < kStride)
    return {start, 0};
  try {
    Checkpoints& line = CheckpointsOf(start);
    while (line.points.back().x <= x && line.points.back().offset + kStride <= end - start)
      Extend(line);
    const auto after =
        std::upper_bound(line.points.begin(), line.points.end(), x,
                         [](Fixed wanted, const Checkpoint& point) { return wanted < point.x; });
    const Checkpoint& at = after == line.points.begin() ? *after : *std::prev(after);
    return {start + at.offset, at.x};
  } catch (const std::bad_alloc&) {
    Clear();
    return {start, 0};
  }
}

// Adds the next checkpoint; the caller sees that it lies within the line.
void LineMeasure::Extend(Checkpoints& line) const {
  const Checkpoint last = line.points.back();
  line.points.push_back(Walk(line.start, last, last.offset + kStride));
}

// The checkpoints of the line at `start`, made the most recently used.
LineMeasure::Checkpoints& LineMeasure::CheckpointsOf(std::size_t start) {
  auto found = std::find_if(lines_.begin(), lines_.end(),
                            [start](const Checkpoints& line) { return line.start == start; });
  if (found == lines_.end()) {
    if (lines_.size() == kCachedLines)
      lines_.erase(lines_.begin());
    lines_.push_back({start, {{0, 0, false}}});
  } else {
    std::rotate(found, found + 1, lines_.end());
  }
  return lines_.back();
}

// Within the line, the bytes from `placed.from` to `goneTo` gave way to those of `placed`, and no
// line feed came or went. The checkpoints in the bytes that went go; fresh ones are measured over
// the new bytes up to the first checkpoint after them, which moves with its bytes as all later ones
// do. Their x moves by what the edit changed: by the same amount up to the first tab after the
// edit, and from there on by what it changed at the checkpoint after that tab (a whole number of
// tab stops, which no later byte changes).
void LineMeasure::Remeasure(Checkpoints& line, TextBuffer::Range placed, std::size_t goneTo) const {
  std::vector<Checkpoint>& points = line.points;
  const std::size_t from = placed.from - line.start, gone = goneTo - line.start;
  const auto after = std::upper_bound(
      points.begin(), points.end(), from,
      [](std::size_t offset, const Checkpoint& point) { return offset < point.offset; });
  const auto kept = std::lower_bound(
      after, points.end(), gone,
      [](const Checkpoint& point, std::size_t offset) { return point.offset < offset; });
  const auto afterIndex = static_cast<std::size_t>(after - points.begin());
  const auto keptIndex = static_cast<std::size_t>(kept - points.begin());
  if (kept == points.end()) {
    points.erase(after, points.end());
    return;
  }
  for (std::size_t k = keptIndex; k < points.size(); ++k)
    points[k].offset = points[k].offset - gone + (placed.to - line.start);
  std::vector<Checkpoint> fresh;
  Checkpoint last = points[afterIndex - 1];
  while (last.offset + kStride < points[keptIndex].offset) {
    last = Walk(line.start, last, last.offset + kStride);
    fresh.push_back(last);
  }
  const Checkpoint first = Walk(line.start, last, points[keptIndex].offset);
  Fixed shift = first.x - points[keptIndex].x;
  points[keptIndex] = first;
  points.erase(points.begin() + static_cast<std::ptrdiff_t>(afterIndex),
               points.begin() + static_cast<std::ptrdiff_t>(keptIndex));
  points.insert(points.begin() + static_cast<std::ptrdiff_t>(afterIndex), fresh.begin(),
                fresh.end());
  for (std::size_t k = afterIndex + fresh.size() + 1; k < points.size() && shift != 0; ++k) {
    if (shift % kTabStop == 0 || !points[k].tabBefore) {
      points[k].x += shift;
      continue;
    }
    const Checkpoint walked = Walk(line.start, points[k - 1], points[k].offset);
    shift = walked.x - points[k].x;
    points[k] = walked;
  }
}
