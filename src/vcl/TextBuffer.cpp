// The edit area's text: a gap array of bytes, one of line starts, and the undo history.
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
// Every edit first takes all the memory it needs (the room in both gaps, the history's step) and
// then changes the text, the index and the history with operations that cannot fail: an
// allocation failure leaves everything as it was.
#include "TextBuffer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <stdexcept>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "Sse2.h"

namespace {

// The least room a grown gap or index leaves beyond the edit that needed it, and the share of
// the whole text added to that, so that typing grows them rarely.
constexpr std::size_t kMinGap = 4096;
constexpr std::size_t kMinIndexGap = 256;

std::size_t RoomFor(std::size_t length) {
  return std::max(length / 16, kMinGap);
}

// Hands the memory of a text that went back to the system. glibc keeps a freed block that is
// smaller than its mmap threshold in its heap, and raises that threshold (up to 32 MiB) each time
// a mapped block is freed: after New, a text of a few MiB would otherwise stay resident.
void GiveBack(std::size_t freed) {
#ifdef __GLIBC__
  if (freed >= std::size_t{1} << 20)
    malloc_trim(0);
#else
  static_cast<void>(freed);
#endif
}

// ---- Finding line feeds ------------------------------------------------------------------------

#ifdef __SSE2__

using sse2::kPrefetchAhead;
using sse2::Load;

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
    count += sse2::SumBytes(counts);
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

std::size_t TextBuffer::Entry(std::size_t entry) const {
  const std::uint32_t stored = lineStarts_[entry];
  return entry < step_ ? stored : static_cast<std::uint32_t>(stored + delta_);
}

// Adds `value` (modulo 2^32) to the entries [from, to).
void TextBuffer::AddToEntries(std::size_t from, std::size_t to, std::uint32_t value) {
  const auto [first, second] = lineStarts_.Pieces(from, to);
  for (std::uint32_t& entry : first)
    entry += value;
  for (std::uint32_t& entry : second)
    entry += value;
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
  if (step_ == lineStarts_.Length())
    delta_ = 0;  // no entry is left to add it to
}

// ---- Reading -----------------------------------------------------------------------------------

std::size_t TextBuffer::Length() const {
  return bytes_.Length();
}

std::size_t TextBuffer::LineCount() const {
  return lineStarts_.Length() + 1;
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
  std::size_t high = lineStarts_.Length();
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
  return bytes_[position];
}

std::pair<std::string_view, std::string_view> TextBuffer::Pieces(std::size_t from,
                                                                 std::size_t to) const {
  const auto [first, second] = bytes_.Pieces(from, to);
  return {{first.data(), first.size()}, {second.data(), second.size()}};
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
  const std::size_t length = Length();
  bytes_.MoveGap(length);
  return Pieces(0, length).first;
}

std::size_t TextBuffer::HeldBytes() const {
  return bytes_.HeldBytes() + lineStarts_.HeldBytes() + history_.HeldBytes();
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
  std::size_t freed = HeldBytes();
  const std::size_t length = text.size();
  if (text.capacity() - length > 2 * RoomFor(length)) {
    freed += text.capacity();
    std::string fitted;
    fitted.reserve(length + RoomFor(length));
    fitted.append(text);
    text.swap(fitted);
  }
  const std::size_t lineFeeds = CountLineFeeds(text);
  LineStartStorage starts;
  starts.resize(lineFeeds + lineFeeds / 16 + kMinIndexGap);
  WriteLineStarts(text, 0, starts.data());

  // From here on nothing can fail. The gap at the end takes a little of the string's spare
  // capacity; edits grow it into the rest, which until then stays untouched.
  text.resize(std::min(text.capacity(), length + kMinGap));
  bytes_.Adopt(std::move(text), length);
  lineStarts_.Adopt(std::move(starts), lineFeeds);
  step_ = 0;
  delta_ = 0;
  history_.Clear();
  GiveBack(freed);
  return true;
}

// Grows the gap to hold `bytes` more and the index to hold `lineFeeds` more entries; neither
// changes the text or the index as the reading functions see them.
void TextBuffer::MakeRoom(std::size_t bytes, std::size_t lineFeeds) {
  bytes_.Grow(bytes, bytes + RoomFor(Length()));
  const std::size_t entries = lineStarts_.Length();
  lineStarts_.Grow(lineFeeds, lineFeeds + entries / 16 + kMinIndexGap);
}

// Replaces the `removeLength` bytes at `at` by `bytes`, with the room made beforehand.
void TextBuffer::Apply(std::size_t at, std::size_t removeLength, std::string_view bytes) noexcept {
  const std::size_t line = LineOf(at);
  const auto [first, second] = Pieces(at, at + removeLength);
  const std::size_t removedEntries = CountLineFeeds(first) + CountLineFeeds(second);

  bytes_.MoveGap(at);
  bytes_.Remove(removeLength);
  std::copy(bytes.begin(), bytes.end(), bytes_.Room());
  bytes_.Take(bytes.size());

  // The entries of the lines after `line` follow the edit: those it removed go into the gap, the
  // later ones take the change of length as pending delta, and the new ones are written without
  // that delta, which applies to them as well.
  MoveStep(line);
  lineStarts_.MoveGap(line);
  lineStarts_.Remove(removedEntries);
  delta_ += static_cast<std::uint32_t>(bytes.size() - removeLength);
  std::uint32_t* const room = lineStarts_.Room();
  const std::uint32_t* const written =
      WriteLineStarts(bytes, static_cast<std::uint32_t>(at) - delta_, room);
  lineStarts_.Take(static_cast<std::size_t>(written - room));
  if (step_ == lineStarts_.Length())
    delta_ = 0;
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
  if (!bytes.empty() && bytes_.Holds(bytes.data()))
    return Replace(range, std::string(bytes), kind);

  // Everything that allocates comes first; then nothing can fail.
  UndoHistory::Pending step = history_.Prepare(from, Text(from, to), bytes, kind);
  MakeRoom(bytes.size(), CountLineFeeds(bytes));
  Apply(from, to - from, bytes);
  history_.Record(std::move(step));
  return {from, from + bytes.size()};
}

// ---- The undo history --------------------------------------------------------------------------

void TextBuffer::CloseUndoGroup() {
  history_.CloseGroup();
}

void TextBuffer::ForgetHistory() {
  history_.Clear();
}

bool TextBuffer::CanUndo() const {
  return history_.CanUndo();
}

bool TextBuffer::CanRedo() const {
  return history_.CanRedo();
}

TextBuffer::Range TextBuffer::Undo() {
  return Replay(false);
}

TextBuffer::Range TextBuffer::Redo() {
  return Replay(true);
}

TextBuffer::Range TextBuffer::UndoRange() const {
  const UndoHistory::Step* const step = history_.Next(false);
  return step == nullptr ? Range{} : Range{step->at, step->at + step->inserted.size()};
}

TextBuffer::EditKind TextBuffer::UndoKind() const {
  const UndoHistory::Step* const step = history_.Next(false);
  return step == nullptr ? EditKind::Other : step->kind;
}

TextBuffer::Range TextBuffer::RedoRange() const {
  const UndoHistory::Step* const step = history_.Next(true);
  return step == nullptr ? Range{} : Range{step->at, step->at + step->removed.size()};
}

// Takes the last step back, or with `forward` does the last step taken back again.
TextBuffer::Range TextBuffer::Replay(bool forward) {
  const UndoHistory::Step* const step = history_.Next(forward);
  if (step == nullptr)
    return {};
  const std::string& gone = forward ? step->removed : step->inserted;
  const std::string& placed = forward ? step->inserted : step->removed;
  history_.PrepareReplay(forward);
  MakeRoom(placed.size(), CountLineFeeds(placed));

  Apply(step->at, gone.size(), placed);
  const Range range{step->at, step->at + placed.size()};
  history_.Replayed(forward);
  return range;
}
