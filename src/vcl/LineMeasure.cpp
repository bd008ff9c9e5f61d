// Measuring the edit area's lines: x offsets, with checkpoints along long lines.
#include "LineMeasure.h"

#include <algorithm>
#include <new>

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

void LineMeasure::Edited(std::size_t position) {
  std::erase_if(lines_, [position](const Checkpoints& line) { return line.start > position; });
  for (Checkpoints& line : lines_)
    line.xs.resize(std::min(line.xs.size(), (position - line.start) / kStride + 1));
}

Fixed LineMeasure::Across(std::size_t from, std::size_t to, Fixed x) const {
  const auto [first, second] = text_.Pieces(from, to);
  return advances_.Across(second, advances_.Across(first, x));
}

// The last checkpoint at or before `offset` bytes into the line, the line's start for a short
// line or when there is no memory to keep checkpoints.
Spot LineMeasure::CheckpointBefore(std::size_t start, std::size_t offset) {
  if (offset < kStride)
    return {start, 0};
  try {
    std::vector<Fixed>& xs = CheckpointsOf(start);
    const std::size_t wanted = offset / kStride;
    while (xs.size() <= wanted)
      Extend(start, xs);
    return {start + wanted * kStride, xs[wanted]};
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
    std::vector<Fixed>& xs = CheckpointsOf(start);
    while (xs.back() <= x && start + xs.size() * kStride <= end)
      Extend(start, xs);
    const std::size_t k =
        static_cast<std::size_t>(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin());
    const std::size_t at = k == 0 ? 0 : k - 1;
    return {start + at * kStride, xs[at]};
  } catch (const std::bad_alloc&) {
    Clear();
    return {start, 0};
  }
}

// Adds the next checkpoint; the caller sees that it lies within the line.
void LineMeasure::Extend(std::size_t start, std::vector<Fixed>& xs) const {
  const std::size_t from = start + (xs.size() - 1) * kStride;
  xs.push_back(Across(from, from + kStride, xs.back()));
}

// The checkpoints of the line at `start`, made the most recently used.
std::vector<Fixed>& LineMeasure::CheckpointsOf(std::size_t start) {
  auto found = std::find_if(lines_.begin(), lines_.end(),
                            [start](const Checkpoints& line) { return line.start == start; });
  if (found == lines_.end()) {
    if (lines_.size() == kCachedLines)
      lines_.erase(lines_.begin());
    lines_.push_back({start, {0}});
  } else {
    std::rotate(found, found + 1, lines_.end());
  }
  return lines_.back().xs;
}
