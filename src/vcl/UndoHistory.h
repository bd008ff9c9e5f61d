// The undo history of the edit area's text: the steps that Undo takes back and Redo does again,
// each an edit at one place, with the bytes it removed and the bytes it inserted. It keeps the
// steps and groups edits into them; the text itself is its owner's (`TextBuffer`).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class UndoHistory {
 public:
  // How an edit joins the history: typing at the end of the previous typing joins its step, as
  // Backspace after Backspace and Delete after Delete do, until CloseGroup; every other edit (a
  // paste, a cut, a drop, Enter over a selection...) is a step of its own.
  enum class EditKind { Typing, DeleteBack, DeleteForward, Other };

  // One edit: at `at`, `removed` gave way to `inserted`.
  struct Step {
    std::size_t at = 0;
    std::string removed;
    std::string inserted;
    EditKind kind = EditKind::Other;
  };

  // An edit about to be made, with the memory its recording needs already taken: the new step, or
  // for an edit that continues the last step, that step and the bytes it gains (a Backspace run's
  // removed bytes, whole and in order).
  struct Pending {
    Step step;
    Step* joined = nullptr;
    std::string_view inserted;
  };

  // The edit that replaces `removed` at `at` by `inserted` (which must stay valid until Record):
  // takes what recording it needs. Throws std::bad_alloc with the history unchanged.
  Pending Prepare(std::size_t at, std::string removed, std::string_view inserted, EditKind kind);
  // Records the edit, once made; forgets the steps to redo.
  void Record(Pending&& pending) noexcept;

  // The next edit starts a step of its own.
  void CloseGroup() noexcept { groupOpen_ = false; }
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The step that Undo (with `forward`, Redo) replays, or nullptr.
  const Step* Next(bool forward) const;
  // Takes what moving that step to the other side needs. Throws std::bad_alloc with the history
  // unchanged.
  void PrepareReplay(bool forward);
  // The step was replayed: it moves to the other side.
  void Replayed(bool forward) noexcept;
  // Forgets every step and gives their memory back.
  void Clear() noexcept;

  // The memory the steps hold.
  std::size_t HeldBytes() const;

 private:
  Step* JoinableStep(std::size_t from, std::size_t to, std::string_view inserted, EditKind kind);

  std::vector<Step> undo_;
  std::vector<Step> redo_;
  bool groupOpen_ = false;  // the last step may take the next edit of its kind
};
