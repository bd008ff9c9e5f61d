// A sequence of plain values in one buffer with a gap of unused room at one place: inserting or
// removing at the gap costs only what is inserted, and moving the gap costs one memmove of the
// values between. The edit area's text keeps its bytes in one (`Storage` std::string, so that a
// loaded text is taken without a copy) and its line starts in another (`LineStartStorage`, whose
// room is never written before it is used).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

// An allocator that leaves the values a resize adds unwritten, so that room costs no memory until
// it is used (a system that hands out pages on first touch).
template <class T>
struct UnwrittenAllocator : std::allocator<T> {
  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
  }
};

using LineStartStorage = std::vector<std::uint32_t, UnwrittenAllocator<std::uint32_t>>;

template <class Storage>
class GapArray {
 public:
  using Value = typename Storage::value_type;
  static_assert(std::is_trivially_copyable_v<Value>);

  std::size_t Length() const { return storage_.size() - GapLength(); }
  std::size_t GapLength() const { return gapEnd_ - gapStart_; }
  Value operator[](std::size_t at) const { return storage_[Physical(at)]; }

  // The values [from, to) as the (at most two) runs they lie in, in order; either may be empty.
  std::pair<std::span<const Value>, std::span<const Value>> Pieces(std::size_t from,
                                                                   std::size_t to) const {
    return PiecesOf<const Value>(storage_.data(), from, to);
  }
  std::pair<std::span<Value>, std::span<Value>> Pieces(std::size_t from, std::size_t to) {
    return PiecesOf<Value>(storage_.data(), from, to);
  }

  // Takes `values` as the sequence: its first `length`, the rest of its size as the gap.
  void Adopt(Storage values, std::size_t length) noexcept {
    storage_.swap(values);  // the old values go with `values`
    gapStart_ = length;
    gapEnd_ = storage_.size();
  }

  void MoveGap(std::size_t at) noexcept {
    if (at == gapStart_)
      return;
    Value* const data = storage_.data();
    if (at < gapStart_)
      std::memmove(data + gapEnd_ - (gapStart_ - at), data + at, (gapStart_ - at) * sizeof(Value));
    else
      std::memmove(data + gapStart_, data + gapEnd_, (at - gapStart_) * sizeof(Value));
    gapEnd_ = at + GapLength();
    gapStart_ = at;
  }

  // Makes the gap at least `needed` long, the sequence unchanged: in the buffer's own spare room
  // when that holds it (up to `wanted`), else in a new buffer with a gap of `wanted`. Throws
  // std::bad_alloc with nothing changed.
  void Grow(std::size_t needed, std::size_t wanted) {
    if (GapLength() >= needed)
      return;
    const std::size_t length = Length();
    const std::size_t after = storage_.size() - gapEnd_;
    std::size_t gap = wanted;
    if (length + needed <= storage_.capacity()) {
      gap = std::min(wanted, storage_.capacity() - length);
      storage_.resize(length + gap);  // within the capacity: the buffer stays where it is
      Value* const data = storage_.data();
      std::memmove(data + gapStart_ + gap, data + gapEnd_, after * sizeof(Value));
    } else {
      Storage grown;
      grown.reserve(length + gap);
      const Value* const data = storage_.data();
      grown.insert(grown.end(), data, data + gapStart_);
      grown.resize(gapStart_ + gap);
      grown.insert(grown.end(), data + gapEnd_, data + gapEnd_ + after);
      storage_.swap(grown);
    }
    gapEnd_ = gapStart_ + gap;
  }

  // The `count` values after the gap go into it.
  void Remove(std::size_t count) noexcept { gapEnd_ += count; }
  // The gap's room, to write values into, and the first `count` written there joining the values
  // before it.
  Value* Room() noexcept { return storage_.data() + gapStart_; }
  void Take(std::size_t count) noexcept { gapStart_ += count; }

  // Whether `value` points into the buffer (which a move or growth of the gap changes).
  bool Holds(const Value* value) const {
    const std::less<const Value*> before;
    return !before(value, storage_.data()) && before(value, storage_.data() + storage_.size());
  }

  // The memory the buffer holds.
  std::size_t HeldBytes() const { return storage_.capacity() * sizeof(Value); }

 private:
  std::size_t Physical(std::size_t at) const { return at < gapStart_ ? at : at + GapLength(); }

  template <class V>
  std::pair<std::span<V>, std::span<V>> PiecesOf(V* data, std::size_t from, std::size_t to) const {
    if (to <= gapStart_)
      return {{data + from, to - from}, {}};
    if (from >= gapStart_)
      return {{data + from + GapLength(), to - from}, {}};
    return {{data + from, gapStart_ - from}, {data + gapEnd_, to - gapStart_}};
  }

  // The values: storage_[0, gapStart_) then storage_[gapEnd_, end).
  Storage storage_;
  std::size_t gapStart_ = 0;
  std::size_t gapEnd_ = 0;
};
