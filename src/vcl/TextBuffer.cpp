// The edit area's text: a gap buffer of bytes, an index of line starts, and the undo history.
// Sections: finding line feeds (SSE2, and the plain form for the rest); the line index; reading;
// positions; editing; the undo history.
//
// The gap buffer keeps the room for edits as a gap at the place of the last edit: an edit there
// only writes its bytes, and an edit elsewhere first moves the gap there, one memmove of the bytes
// between. The line index works the same way on its entries (the starts of the lines after the
// first): an edit that adds or removes line breaks moves the index's gap of unused entries to its
// line. An edit also shifts every later line start by the length it adds or removes; that shift
// is kept as a pending `delta_` for the entries from `step_` on instead of being written to all of
// them, and the step moves with the edits, adding the delta to the entries it passes. Editing at
// one place thus costs only the edit itself, and moving elsewhere costs one pass over the bytes
// and the entries in between. The delta is added modulo 2^32, so that shortening edits need no
// signed form.
//
// Every edit first makes the room it needs (the only step that allocates) and then changes the
// text, the index and the history with operations that cannot fail: an allocation failure leaves
// everything as it was.
#include "TextBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The least room a grown gap or index leaves beyond the edit that needed it, and the share of
// the whole text added to that, so that typing grows them rarely.
constexpr std::size_t kMinGap = 4096;
constexpr std::size_t kMinIndexGap = 256;

std::size_t RoomFor(std::size_t length) {
  return std::max(length / 16, kMinGap);
}

// ---- Finding line feeds ------------------------------------------------------------------------

#ifdef __SSE2__

// How far ahead of a pass its bytes are asked from memory (as in the line-break kernels).
constexpr std::size_t kPrefetchAhead = 4096;

__m128i Load(const char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

unsigned LineFeedMask(const char* bytes) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(Load(bytes), _mm_set1_epi8('\n'))));
}

// Counts in byte counters, 4 blocks a round and up to 63 rounds before they are summed.
std::size_t CountLineFeeds(std::string_view text) {
  const char* const bytes = text.data();
  const __m128i lf = _mm_set1_epi8('\n');
  std::size_t count = 0;
  std::size_t i = 0;
  while (i + 64 <= text.size()) {
    const std::size_t rounds = std::min<std::size_t>((text.size() - i) / 64, 63);
    __m128i counts = _mm_setzero_si128();
    for (std::size_t round = 0; round < rounds; ++round, i += 64) {
      _mm_prefetch(bytes + i + kPrefetchAhead, _MM_HINT_T0);
      const __m128i a = _mm_add_epi8(_mm_cmpeq_epi8(Load(bytes + i), lf),
                                     _mm_cmpeq_epi8(Load(bytes + i + 16), lf));
      const __m128i b = _mm_add_epi8(_mm_cmpeq_epi8(Load(bytes + i + 32), lf),
                                     _mm_cmpeq_epi8(Load(bytes + i + 48), lf));
      counts = _mm_sub_epi8(counts, _mm_add_epi8(a, b));  // a match is -1
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
  return count + static_cast<std::size_t>(std::count(bytes + i, bytes + text.size(), '\n'));
}

#else

std::size_t CountLineFeeds(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

#endif

// Writes `base` plus the position after each line feed of `text` to `out`, which has room for
// them all; gives the end of what it wrote. With SSE2 a block of 64 bytes becomes one mask of its
// line feeds: a line of prose then costs about one mask and one store.
std::uint32_t* WriteLineStarts(std::string_view text, std::uint32_t base, std::uint32_t* out) {
  const char* const bytes = text.data();
  std::size_t i = 0;
#ifdef __SSE2__
  for (; i + 64 <= text.size(); i += 64) {
    _mm_prefetch(bytes + i + kPrefetchAhead, _MM_HINT_T0);
    std::uint64_t feeds = LineFeedMask(bytes + i) |
                          std::uint64_t{LineFeedMask(bytes + i + 16)} << 16 |
                          std::uint64_t{LineFeedMask(bytes + i + 32)} << 32 |
                          std::uint64_t{LineFeedMask(bytes + i + 48)} << 48;
    for (; feeds != 0; feeds &= feeds - 1)
      *out++ = base + static_cast<std::uint32_t>(i + std::countr_zero(feeds) + 1);
  }
#endif
  for (; i < text.size(); ++i) {
    if (bytes[i] == '\n')
      *out++ = base + static_cast<std::uint32_t>(i + 1);
  }
  return out;
}

}  // namespace

TextBuffer::TextBuffer() = default;

// ---- The line index ----------------------------------------------------------------------------

std::size_t TextBuffer::Physical(std::size_t entry) const {
  return entry < indexGap_ ? entry : entry + (indexCapacity_ - entries_);
}

std::size_t TextBuffer::Entry(std::size_t entry) const {
  const std::uint32_t stored = index_[Physical(entry)];
  return entry < step_ ? stored : static_cast<std::uint32_t>(stored + delta_);
}

// Adds `value` (modulo 2^32) to the entries [from, to), on both sides of the gap.
void TextBuffer::AddToEntries(std::size_t from, std::size_t to, std::uint32_t value) {
  const auto add = [&](std::size_t begin, std::size_t end) {
    std::uint32_t* const entries = index_.get();
    for (std::size_t i = begin; i < end; ++i)
      entries[i] += value;
  };
  const std::size_t gap = indexCapacity_ - entries_;
  add(from, std::min(to, indexGap_));
  add(std::max(from, indexGap_) + gap, std::max(to, indexGap_) + gap);
}

// The delta becomes pending from `entry` on: the entries the step passes get it, or give it back.
void TextBuffer::MoveStep(std::size_t entry) {
  if (delta_ == 0) {
    step_ = entry;
    return;
  }
  if (entry > step_)
    AddToEntries(step_, entry, delta_);
  else
    AddToEntries(entry, step_, 0u - delta_);
  step_ = entry;
  if (step_ == entries_)
    delta_ = 0;  // no entry is left to add it to
}

void TextBuffer::MoveIndexGap(std::size_t entry) {
  if (entry == indexGap_)
    return;
  std::uint32_t* const entries = index_.get();
  const std::size_t gap = indexCapacity_ - entries_;
  if (entry < indexGap_)
    std::memmove(entries + entry + gap, entries + entry, (indexGap_ - entry) * sizeof *entries);
  else
    std::memmove(entries + indexGap_, entries + indexGap_ + gap,
                 (entry - indexGap_) * sizeof *entries);
  indexGap_ = entry;
}

// ---- Reading -----------------------------------------------------------------------------------

std::size_t TextBuffer::Length() const {
  return bytes_.size() - (gapEnd_ - gapStart_);
}

std::size_t TextBuffer::LineCount() const {
  return entries_ + 1;
}

std::size_t TextBuffer::LineStart(std::size_t line) const {
  return line == 0 ? 0 : Entry(line - 1);
}

std::size_t TextBuffer::LineEnd(std::size_t line) const {
  if (line + 1 >= LineCount())
    return Length();
  const std::size_t lineFeed = Entry(line) - 1;
  return lineFeed > LineStart(line) && At(lineFeed - 1) == '\r' ? lineFeed - 1 : lineFeed;
}

// The number of line starts after the first at or before `position`.
std::size_t TextBuffer::LineOf(std::size_t position) const {
  std::size_t low = 0;
  std::size_t high = entries_;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (Entry(middle) <= position)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

char TextBuffer::At(std::size_t position) const {
  return bytes_[position < gapStart_ ? position : position + (gapEnd_ - gapStart_)];
}

std::pair<std::string_view, std::string_view> TextBuffer::Pieces(std::size_t from,
                                                                 std::size_t to) const {
  const char* const data = bytes_.data();
  const std::size_t gap = gapEnd_ - gapStart_;
  if (to <= gapStart_)
    return {{data + from, to - from}, {}};
  if (from >= gapStart_)
    return {{data + from + gap, to - from}, {}};
  return {{data + from, gapStart_ - from}, {data + gapEnd_, to - gapStart_}};
}

std::string TextBuffer::Text(std::size_t from, std::size_t to) const {
  const auto [first, second] = Pieces(from, to);
  std::string text;
  text.reserve(to - from);
  text.append(first).append(second);
  return text;
}

std::string TextBuffer::Text() const {
  return Text(0, Length());
}

std::string_view TextBuffer::Contiguous() {
  MoveGap(Length());
  return {bytes_.data(), gapStart_};
}

// ---- Positions ---------------------------------------------------------------------------------

std::size_t TextBuffer::Snap(std::size_t position) const {
  return position > 0 && position < Length() && At(position - 1) == '\r' && At(position) == '\n'
             ? position - 1
             : position;
}

std::size_t TextBuffer::Next(std::size_t position) const {
  const std::size_t length = Length();
  if (position >= length)
    return length;
  return At(position) == '\r' && position + 1 < length && At(position + 1) == '\n' ? position + 2
                                                                                   : position + 1;
}

std::size_t TextBuffer::Previous(std::size_t position) const {
  if (position == 0)
    return 0;
  return position >= 2 && At(position - 1) == '\n' && At(position - 2) == '\r' ? position - 2
                                                                               : position - 1;
}

// ---- Editing -----------------------------------------------------------------------------------

bool TextBuffer::Assign(std::string text) {
  if (text.size() > kMaxLength)
    return false;
  const std::size_t length = text.size();
  if (text.capacity() - length > 2 * RoomFor(length)) {
    std::string fitted;
    fitted.reserve(length + RoomFor(length));
    fitted.append(text);
    text.swap(fitted);
  }
  const std::size_t lineFeeds = CountLineFeeds(text);
  const std::size_t capacity = lineFeeds + lineFeeds / 16 + kMinIndexGap;
  auto index = std::make_unique_for_overwrite<std::uint32_t[]>(capacity);
  WriteLineStarts(text, 0, index.get());

  // From here on nothing can fail. The gap at the end takes a little of the string's spare
  // capacity; edits grow it into the rest, which until then stays untouched. The old text goes
  // with `text` (a move assignment would keep its buffer for a short text).
  text.resize(std::min(text.capacity(), length + kMinGap));
  bytes_.swap(text);
  gapStart_ = length;
  gapEnd_ = bytes_.size();
  index_ = std::move(index);
  indexCapacity_ = capacity;
  entries_ = lineFeeds;
  indexGap_ = lineFeeds;
  step_ = 0;
  delta_ = 0;
  std::vector<Step>().swap(undo_);
  std::vector<Step>().swap(redo_);
  groupOpen_ = false;
  return true;
}

void TextBuffer::MoveGap(std::size_t position) {
  char* const data = bytes_.data();
  if (position < gapStart_)
    std::memmove(data + gapEnd_ - (gapStart_ - position), data + position, gapStart_ - position);
  else
    std::memmove(data + gapStart_, data + gapEnd_, position - gapStart_);
  gapEnd_ = position + (gapEnd_ - gapStart_);
  gapStart_ = position;
}

// Grows the gap to hold `bytes` more and the index to hold `lineFeeds` more entries; neither
// changes the text or the index as the reading functions see them.
void TextBuffer::MakeRoom(std::size_t bytes, std::size_t lineFeeds) {
  if (gapEnd_ - gapStart_ < bytes) {
    const std::size_t length = Length();
    const std::size_t after = bytes_.size() - gapEnd_;
    std::size_t gap = bytes + RoomFor(length);
    if (length + bytes <= bytes_.capacity()) {
      // The gap grows into the string's spare capacity, without a new buffer.
      gap = std::min(gap, bytes_.capacity() - length);
      bytes_.resize(length + gap);
      char* const data = bytes_.data();
      std::memmove(data + gapStart_ + gap, data + gapEnd_, after);
    } else {
      std::string grown;
      grown.reserve(length + gap);
      grown.append(bytes_.data(), gapStart_).append(gap, '\0');
      grown.append(bytes_.data() + gapEnd_, after);
      bytes_.swap(grown);
    }
    gapEnd_ = gapStart_ + gap;
  }
  if (indexCapacity_ - entries_ < lineFeeds) {
    const std::size_t capacity = entries_ + lineFeeds + entries_ / 16 + kMinIndexGap;
    auto grown = std::make_unique_for_overwrite<std::uint32_t[]>(capacity);
    const std::uint32_t* const old = index_.get();
    const std::size_t after = entries_ - indexGap_;
    std::copy_n(old, indexGap_, grown.get());
    std::copy_n(old + indexCapacity_ - after, after, grown.get() + capacity - after);
    index_ = std::move(grown);
    indexCapacity_ = capacity;
  }
}

// Replaces the `removeLength` bytes at `at` by `bytes`, with the room made beforehand.
void TextBuffer::Apply(std::size_t at, std::size_t removeLength, std::string_view bytes) noexcept {
  const std::size_t line = LineOf(at);
  const std::size_t removedEntries = LineOf(at + removeLength) - line;

  MoveGap(at);
  gapEnd_ += removeLength;
  if (!bytes.empty())
    std::memcpy(bytes_.data() + gapStart_, bytes.data(), bytes.size());
  gapStart_ += bytes.size();

  // The entries of the lines after `line` follow the edit: those it removed go into the gap, the
  // later ones take the change of length as pending delta, and the new ones are written without
  // that delta, which applies to them as well.
  MoveStep(line);
  MoveIndexGap(line);
  entries_ -= removedEntries;
  delta_ += static_cast<std::uint32_t>(bytes.size() - removeLength);
  const std::uint32_t* const written =
      WriteLineStarts(bytes, static_cast<std::uint32_t>(at) - delta_, index_.get() + indexGap_);
  const auto added = static_cast<std::size_t>(written - (index_.get() + indexGap_));
  indexGap_ += added;
  entries_ += added;
  if (step_ == entries_)
    delta_ = 0;
}

// ---- The undo history --------------------------------------------------------------------------

// The last step, when the edit continues it: typing at the end of its typing, Backspace at the
// start of its deletion, Delete at the place of its deletion.
TextBuffer::Step* TextBuffer::JoinableStep(std::size_t from, std::size_t to, std::string_view bytes,
                                           EditKind kind) {
  if (!groupOpen_ || undo_.empty() || undo_.back().kind != kind)
    return nullptr;
  Step& last = undo_.back();
  switch (kind) {
    case EditKind::Typing:
      return from == to && from == last.at + last.inserted.size() ? &last : nullptr;
    case EditKind::DeleteBack:
      return bytes.empty() && last.inserted.empty() && to == last.at ? &last : nullptr;
    case EditKind::DeleteForward:
      return bytes.empty() && last.inserted.empty() && from == last.at ? &last : nullptr;
    case EditKind::Other:
      break;
  }
  return nullptr;
}

TextBuffer::Range TextBuffer::Replace(Range range, std::string_view bytes, EditKind kind) {
  const std::size_t length = Length();
  const std::size_t from = Snap(std::min(range.from, length));
  const std::size_t to = std::max(from, Snap(std::min(range.to, length)));
  if (from == to && bytes.empty())
    return {from, from};
  if (bytes.size() > kMaxLength || length - (to - from) > kMaxLength - bytes.size())
    throw std::length_error("The text would be longer than the edit area holds");
  // Bytes from this text move when the gap moves or grows: they are copied first.
  const std::less<const char*> before;
  if (!bytes.empty() && !before(bytes.data(), bytes_.data()) &&
      before(bytes.data(), bytes_.data() + bytes_.size()))
    return Replace(range, std::string(bytes), kind);

  // Everything that allocates comes first; then nothing can fail.
  Step step{from, Text(from, to), {}, kind};
  Step* const joined = JoinableStep(from, to, bytes, kind);
  std::string joinedRemoved;  // a Backspace run's removed bytes, in order
  if (joined == nullptr) {
    step.inserted = bytes;
    if (undo_.size() == undo_.capacity())
      undo_.reserve(std::max<std::size_t>(16, undo_.size() * 2));
  } else if (kind == EditKind::Typing) {
    joined->inserted.reserve(joined->inserted.size() + bytes.size());
  } else if (kind == EditKind::DeleteBack) {
    joinedRemoved = step.removed + joined->removed;
  } else {
    joined->removed.reserve(joined->removed.size() + step.removed.size());
  }
  MakeRoom(bytes.size(), CountLineFeeds(bytes));

  Apply(from, to - from, bytes);
  redo_.clear();
  groupOpen_ = kind != EditKind::Other;
  if (joined == nullptr) {
    undo_.push_back(std::move(step));
  } else if (kind == EditKind::Typing) {
    joined->inserted.append(bytes);
  } else if (kind == EditKind::DeleteBack) {
    joined->removed.swap(joinedRemoved);
    joined->at = from;
  } else {
    joined->removed.append(step.removed);
  }
  return {from, from + bytes.size()};
}

void TextBuffer::CloseUndoGroup() {
  groupOpen_ = false;
}

bool TextBuffer::CanUndo() const {
  return !undo_.empty();
}

bool TextBuffer::CanRedo() const {
  return !redo_.empty();
}

TextBuffer::Range TextBuffer::Undo() {
  return Replay(undo_, redo_, false);
}

TextBuffer::Range TextBuffer::Redo() {
  return Replay(redo_, undo_, true);
}

TextBuffer::Range TextBuffer::UndoRange() const {
  return undo_.empty() ? Range{}
                       : Range{undo_.back().at, undo_.back().at + undo_.back().inserted.size()};
}

std::size_t TextBuffer::HeldBytes() const {
  std::size_t held = bytes_.capacity() + indexCapacity_ * sizeof(std::uint32_t);
  for (const std::vector<Step>* steps : {&undo_, &redo_}) {
    held += steps->capacity() * sizeof(Step);
    for (const Step& step : *steps)
      held += step.removed.capacity() + step.inserted.capacity();
  }
  return held;
}

TextBuffer::Range TextBuffer::RedoRange() const {
  return redo_.empty() ? Range{}
                       : Range{redo_.back().at, redo_.back().at + redo_.back().removed.size()};
}

// Takes the last step of `from` back, or with `forward` does it again, and moves it to `to`.
TextBuffer::Range TextBuffer::Replay(std::vector<Step>& from, std::vector<Step>& to, bool forward) {
  if (from.empty())
    return {};
  Step& step = from.back();
  const std::string& gone = forward ? step.removed : step.inserted;
  const std::string& placed = forward ? step.inserted : step.removed;
  if (to.size() == to.capacity())
    to.reserve(std::max<std::size_t>(16, to.size() * 2));
  MakeRoom(placed.size(), CountLineFeeds(placed));

  Apply(step.at, gone.size(), placed);
  groupOpen_ = false;
  const Range range{step.at, step.at + placed.size()};
  to.push_back(std::move(step));
  from.pop_back();
  return range;
}
