// The text of an edit area as the document's own bytes: one byte one character (Windows-1250),
// line breaks as CR LF, no NUL. A gap buffer with an index of line starts, and the undo history of
// the edits made through it (`GapArray`, `UndoHistory`). Backends draw and edit this text;
// characters exist only at the edges (the screen, the clipboard, input methods, accessibility),
// each through the Windows-1250 table.
//
// Positions count bytes from the start of the text. A caret never stands between the CR and the
// LF of a line break, and no edit splits one: a line ends at a LF, and a CR right before that LF
// belongs to the line break.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "GapArray.h"
#include "UndoHistory.h"

class TextBuffer {
 public:
  // The bytes [from, to).
  struct Range {
    std::size_t from = 0;
    std::size_t to = 0;
    bool operator==(const Range&) const = default;
  };

  // How an edit joins the undo history (until CloseUndoGroup), as UndoHistory tells.
  using EditKind = UndoHistory::EditKind;

  // The longest text the buffer holds, and the largest file the document opens, so that every text
  // the edit area holds can be saved and opened again: sizes are signed 32-bit counts.
  static constexpr std::size_t kMaxLength = INT32_MAX;

  TextBuffer();

  // ---- Reading ----------------------------------------------------------------------------------
  std::size_t Length() const;
  // At least 1: an empty text is one empty line, and a text that ends in CR LF ends in one.
  std::size_t LineCount() const;
  std::size_t LineStart(std::size_t line) const;
  // Where the line's break starts (its CR, or its LF when no CR precedes it); the text's end for
  // the last line.
  std::size_t LineEnd(std::size_t line) const;
  std::size_t LineOf(std::size_t position) const;
  char At(std::size_t position) const;
  // The bytes [from, to) as the (at most two) pieces they lie in, in order; either may be empty.
  std::pair<std::string_view, std::string_view> Pieces(std::size_t from, std::size_t to) const;
  std::string Text(std::size_t from, std::size_t to) const;
  std::string Text() const;
  // The whole text in one piece, without a copy (the room for edits is moved behind it first).
  std::string_view Contiguous();

  // ---- Positions --------------------------------------------------------------------------------
  // `position` moved off the middle of a CR LF to the CR before it; any other position as it is.
  std::size_t Snap(std::size_t position) const;
  // The position one character after / before `position`, a CR LF being one character; the end
  // and the start stay where they are.
  std::size_t Next(std::size_t position) const;
  std::size_t Previous(std::size_t position) const;

  // ---- Editing ----------------------------------------------------------------------------------
  // Replaces the whole text by `text`, and gives back the memory of the text before, its line
  // index and the undo history. `text` is taken without a copy, its spare capacity as the room for
  // edits, unless that capacity is far more than the room an edit leaves (a text cut at a NUL in
  // the buffer its whole file was read into): then it is copied into a buffer of its own size.
  // False, with nothing changed, when the text is longer than kMaxLength; std::bad_alloc, with
  // nothing changed, when there is no memory for the copy or the line index. `text` holds no NUL
  // (the caller cuts at the first one).
  bool Assign(std::string text);

  // Replaces `range` by `bytes` as one edit of `kind`; gives the range the new bytes then take.
  // `range` is snapped at both ends, and positions past the end are the end; `bytes` hold no NUL
  // and may be a piece of this text (a move within it). Throws std::bad_alloc or
  // std::length_error (past kMaxLength) with the text and the history unchanged.
  Range Replace(Range range, std::string_view bytes, EditKind kind);

  // The next edit starts a step of its own: the caret moved, the focus left, a word was ended.
  void CloseUndoGroup();
  // Nothing is left to undo or redo: the text is taken as it is now, as after Assign.
  void ForgetHistory();
  bool CanUndo() const;
  bool CanRedo() const;
  // Takes the last step back, or does the last step taken back again, and gives the range that
  // the step's text now takes there (empty where it removed text), for the caret. Nothing happens,
  // and the range is empty at 0, when there is nothing to undo or redo. Throws std::bad_alloc with
  // the text and the history unchanged.
  Range Undo();
  Range Redo();
  // The range that Undo (Redo) replaces, for a caller that reads its bytes before they go; empty
  // at 0 when there is nothing to undo (redo).
  Range UndoRange() const;
  Range RedoRange() const;
  // The kind of edit that Undo takes back (Other when there is none).
  EditKind UndoKind() const;

  // The memory the buffer holds: its bytes with the room for edits, the line index, the history.
  std::size_t HeldBytes() const;

 private:
  std::size_t Entry(std::size_t entry) const;
  void AddToEntries(std::size_t from, std::size_t to, std::uint32_t value);
  void MoveStep(std::size_t entry);
  void MakeRoom(std::size_t bytes, std::size_t lineFeeds);
  void Apply(std::size_t at, std::size_t removeLength, std::string_view bytes) noexcept;
  Range Replay(bool forward);

  // The text, with the room for edits at the place of the last edit.
  GapArray<std::string> bytes_;

  // The line index: the start of every line but the first. Entries from `step_` on still lack
  // `delta_` (modulo 2^32), which edits add to them lazily; see TextBuffer.cpp.
  GapArray<LineStartStorage> lineStarts_;
  std::size_t step_ = 0;
  std::uint32_t delta_ = 0;

  UndoHistory history_;
};
