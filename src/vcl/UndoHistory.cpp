// The undo history: every step's memory is taken before its edit is made (Prepare, PrepareReplay),
// so that recording the edit afterwards cannot fail.
#include "UndoHistory.h"

#include <algorithm>
#include <utility>

namespace {

using Step = UndoHistory::Step;

// Room for one more step.
void ReserveOne(std::vector<Step>& steps) {
  // Record and Replayed push inside noexcept functions, so the vector must already have a free
  // slot. Doubling (16, 32, 64...) keeps reallocations rare.
  if (steps.size() == steps.capacity())
    steps.reserve(std::max<std::size_t>(16, steps.size() * 2));
}

}  // namespace

// The last step, when the edit continues it: typing at the end of its typing, Backspace at the
// start of its deletion, Delete at the place of its deletion.
Step* UndoHistory::JoinableStep(std::size_t from, std::size_t to, std::string_view inserted,
                                EditKind kind) {
  if (!groupOpen_ || undo_.empty() || undo_.back().kind != kind)
    return nullptr;
  Step& last = undo_.back();
  switch (kind) {
    case EditKind::Typing:
      // An insertion joins only if it replaces nothing: a step at 5 that inserted "abc" takes
      // typing at 8.
      return from == to && from == last.at + last.inserted.size() ? &last : nullptr;
    case EditKind::DeleteBack:
      // Backspace works leftwards, so the new range must end where the last deletion starts: after
      // a deletion at 7, [6, 7) joins.
      return inserted.empty() && last.inserted.empty() && to == last.at ? &last : nullptr;
    case EditKind::DeleteForward:
      // The text closes up after Delete, so a run of them stays at one position.
      return inserted.empty() && last.inserted.empty() && from == last.at ? &last : nullptr;
    case EditKind::Other:
      break;
  }
  return nullptr;
}

UndoHistory::Pending UndoHistory::Prepare(std::size_t at, std::string removed,
                                          std::string_view inserted, EditKind kind) {
  // `joined` points into `undo_`, so the history must not change between Prepare and Record.
  Step* const joined = JoinableStep(at, at + removed.size(), inserted, kind);
  Pending pending{{at, std::move(removed), {}, kind}, joined, inserted};
  Step& step = pending.step;
  if (joined == nullptr) {
    step.inserted = inserted;
    ReserveOne(undo_);
  } else if (kind == EditKind::Typing) {
    joined->inserted.reserve(joined->inserted.size() + inserted.size());
  } else if (kind == EditKind::DeleteBack) {
    // The bytes deleted now stood before the earlier ones: "b" in front of "c" gives "bc". Joining
    // them in the pending step leaves the history untouched if memory runs out.
    step.removed += joined->removed;
  } else {
    joined->removed.reserve(joined->removed.size() + step.removed.size());
  }
  return pending;
}

void UndoHistory::Record(Pending&& pending) noexcept {
  Step& step = pending.step;
  Step* const joined = pending.joined;
  // The steps to redo hold positions in the text as it was before this edit.
  redo_.clear();
  groupOpen_ = step.kind != EditKind::Other;
  if (joined == nullptr) {
    undo_.push_back(std::move(step));
  } else if (step.kind == EditKind::Typing) {
    joined->inserted.append(pending.inserted);
  } else if (step.kind == EditKind::DeleteBack) {
    // A swap allocates nothing, and the step now starts at the lower position.
    joined->removed.swap(step.removed);
    joined->at = step.at;
  } else {
    joined->removed.append(step.removed);
  }
}

const Step* UndoHistory::Next(bool forward) const {
  const std::vector<Step>& steps = forward ? redo_ : undo_;
  return steps.empty() ? nullptr : &steps.back();
}

void UndoHistory::PrepareReplay(bool forward) {
  // An undone step lands in `redo_`, a redone one in `undo_`, so the receiving side gets the room.
  ReserveOne(forward ? undo_ : redo_);
}

void UndoHistory::Replayed(bool forward) noexcept {
  std::vector<Step>& from = forward ? redo_ : undo_;
  std::vector<Step>& to = forward ? undo_ : redo_;
  // Needs a step to replay and a PrepareReplay call with the same `forward` before it.
  to.push_back(std::move(from.back()));
  from.pop_back();
  // Otherwise new typing could join an older step that the replay left on top.
  groupOpen_ = false;
}

void UndoHistory::Clear() noexcept {
  // clear() would keep the capacity; swapping with a temporary frees it.
  std::vector<Step>().swap(undo_);
  std::vector<Step>().swap(redo_);
  groupOpen_ = false;
}

std::size_t UndoHistory::HeldBytes() const {
  std::size_t held = 0;
  for (const std::vector<Step>* steps : {&undo_, &redo_}) {
    held += steps->capacity() * sizeof(Step);
    for (const Step& step : *steps)
      held += step.removed.capacity() + step.inserted.capacity();
  }
  return held;
}
