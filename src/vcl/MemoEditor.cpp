// The edit area's editor. Sections: the key table; the text; the caret and the selection; keys and
// commands; editing; the mouse; the offered selection; failures; the edit area's text.
#include "MemoEditor.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "CodePage1250.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Words.h"

namespace {

using Command = MemoEditor::Command;
using Range = MemoEditor::Range;

Range Ordered(std::size_t a, std::size_t b) {
  return {std::min(a, b), std::max(a, b)};
}

// ---- The key table ------------------------------------------------------------------------------
// Each key and exact set of modifiers runs one command. A motion runs with Shift added as well,
// and then extends the selection. Ctrl+Alt is AltGr on some layouts: it runs nothing, so that the
// character it makes is typed.

struct Binding {
  std::uint16_t key;
  TShiftState shift;
  Command command;
};

constexpr TShiftState kNone{};
constexpr TShiftState kShift{ssShift};
constexpr TShiftState kCtrl{ssCtrl};
constexpr TShiftState kAlt{ssAlt};
constexpr TShiftState kCtrlShift{ssCtrl, ssShift};

constexpr Binding kBindings[] = {
    {vk::kLeft, kNone, Command::CharLeft},
    {vk::kLeft, kCtrl, Command::WordLeft},
    {vk::kRight, kNone, Command::CharRight},
    {vk::kRight, kCtrl, Command::WordRight},
    {vk::kUp, kNone, Command::LineUp},
    {vk::kDown, kNone, Command::LineDown},
    {vk::kPageUp, kNone, Command::PageUp},
    {vk::kPageDown, kNone, Command::PageDown},
    {vk::kHome, kNone, Command::LineStart},
    {vk::kHome, kCtrl, Command::TextStart},
    {vk::kEnd, kNone, Command::LineEnd},
    {vk::kEnd, kCtrl, Command::TextEnd},
    {vk::kReturn, kNone, Command::NewLine},
    {vk::kReturn, kShift, Command::NewLine},
    {vk::kReturn, kCtrl, Command::NewLine},
    {vk::kBack, kNone, Command::DeleteBack},
    {vk::kBack, kShift, Command::DeleteBack},
    {vk::kBack, kCtrl, Command::DeleteWordBack},
    {vk::kBack, kAlt, Command::Undo},
    {vk::kDelete, kNone, Command::DeleteForward},
    {vk::kDelete, kCtrl, Command::DeleteWordForward},
    {vk::kDelete, kShift, Command::Cut},
    {vk::kInsert, kCtrl, Command::Copy},
    {vk::kInsert, kShift, Command::Paste},
    {'A', kCtrl, Command::SelectAll},
    {'C', kCtrl, Command::Copy},
    {'X', kCtrl, Command::Cut},
    {'V', kCtrl, Command::Paste},
    {'Z', kCtrl, Command::Undo},
    {'Z', kCtrlShift, Command::Redo},
    {'Y', kCtrl, Command::Redo},
    {vk::kF10, kShift, Command::ContextMenu},
    {vk::kApps, kNone, Command::ContextMenu},
};

bool IsMotion(Command command) {
  return command <= Command::TextEnd;
}

TShiftState WithoutShift(TShiftState shift) {
  TShiftState rest;
  if (shift.Contains(ssCtrl))
    rest.Include(ssCtrl);
  if (shift.Contains(ssAlt))
    rest.Include(ssAlt);
  return rest;
}

// The hooks of an editor that no view shows.
class NoView final : public MemoEditor::View {
 public:
  void CaretMoved(bool, bool) noexcept override {}
  void TextChanging(Range) noexcept override {}
  void TextChanged(Range) noexcept override {}
  void TextReplaced() noexcept override {}
  void OfferSelection() noexcept override {}
  std::u16string ClipboardText() override { return {}; }
  void PutOnClipboard(const std::u16string&) override {}
  std::size_t PageLines() const override { return 1; }
  void ScrollLines(std::int64_t) override {}
  void OpenContextMenu() override {}
};

}  // namespace

MemoEditor::MemoEditor() = default;

// `position` within the text, and off the middle of a CR LF.
std::size_t MemoEditor::Fit(std::size_t position) const {
  return text_.Snap(std::min(position, text_.Length()));
}

MemoEditor::View& MemoEditor::Hooks() const {
  static NoView none;
  return view_ ? *view_ : none;
}

// ---- The text -----------------------------------------------------------------------------------

bool MemoEditor::SetText(std::string bytes) {
  if (bytes.size() > maxLength_)
    return false;
  Hooks().TextChanging({0, text_.Length()});
  if (!text_.Assign(std::move(bytes)))
    return false;
  // The bytes once selected are gone with the text they were in.
  offered_ = {};
  offeredCopy_.reset();
  measure_.Clear();
  Restart();
  return true;
}

void MemoEditor::Restart() {
  text_.ForgetHistory();
  pressed_.reset();
  Place(0, 0, false, false);
  Hooks().TextReplaced();
}

// ---- The caret and the selection ----------------------------------------------------------------

Range MemoEditor::Selection() const {
  return Ordered(anchor_, caret_);
}

void MemoEditor::Select(std::size_t anchor, std::size_t caret) {
  Place(anchor, caret, false, false);
}

std::u16string MemoEditor::CharsIn(Range range) const {
  return OutsideCharsOf(text_.Text(range.from, range.to));
}

// Selects from `anchor` to `caret`. A caret moved by anything but an edit ends the typing that the
// next edit could join. A new selection is offered at once, or, while the mouse button is held,
// once it is let go.
void MemoEditor::Place(std::size_t anchor, std::size_t caret, bool keepWantedX, bool byEdit) {
  anchor = Fit(anchor);
  caret = Fit(caret);
  const bool moved = caret != caret_;
  // An empty selection moving with the caret is no change of the selection.
  const bool selectionChanged =
      (anchor != caret || HasSelection()) && Ordered(anchor, caret) != Selection();
  anchor_ = anchor;
  caret_ = caret;
  if (!keepWantedX)
    wantedX_.reset();
  if (moved && !byEdit)
    text_.CloseUndoGroup();
  if (selectionChanged && HasSelection())
    OfferSelection();
  Hooks().CaretMoved(moved, selectionChanged);
}

void MemoEditor::OfferSelection() {
  offered_ = Selection();
  offeredCopy_.reset();
  if (!pressed_)
    Hooks().OfferSelection();
}

// ---- Measuring ----------------------------------------------------------------------------------

void MemoEditor::SetAdvances(const Advances& advances) {
  advances_ = advances;
  measure_.Clear();
}

Fixed MemoEditor::XOf(std::size_t position) {
  return measure_.XOf(LineRange(text_.LineOf(position)).from, position);
}

// The position on the line `lines` below (above, when negative) the caret's, nearest the x the
// caret keeps to.
std::size_t MemoEditor::LinesAway(std::int64_t lines) {
  if (!wantedX_)
    wantedX_ = XOf(caret_);
  const auto last = static_cast<std::int64_t>(text_.LineCount() - 1);
  const auto line = static_cast<std::size_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(text_.LineOf(caret_)) + lines, 0, last));
  const Range range = LineRange(line);
  return measure_.At(range.from, range.to, *wantedX_, true).position;
}

// ---- Keys and commands --------------------------------------------------------------------------

bool MemoEditor::Key(std::uint16_t key, TShiftState shift) {
  for (const Binding& binding : kBindings)
    if (binding.key == key && binding.shift == shift) {
      Run(binding.command);
      return true;
    }
  if (!shift.Contains(ssShift))
    return false;
  const TShiftState rest = WithoutShift(shift);
  for (const Binding& binding : kBindings)
    if (binding.key == key && binding.shift == rest && IsMotion(binding.command)) {
      Run(binding.command, true);
      return true;
    }
  return false;
}

void MemoEditor::Run(Command command, bool extend) {
  const Range selected = Selection();
  switch (command) {
    case Command::CharLeft:
      return MoveTo(HasSelection() && !extend ? selected.from : text_.Previous(caret_), extend);
    case Command::CharRight:
      return MoveTo(HasSelection() && !extend ? selected.to : text_.Next(caret_), extend);
    case Command::WordLeft:
      return MoveTo(words::PreviousWordStart(text_, caret_), extend);
    case Command::WordRight:
      return MoveTo(words::NextWordStart(text_, caret_), extend);
    case Command::LineUp:
    case Command::LineDown:
      return MoveTo(LinesAway(command == Command::LineUp ? -1 : 1), extend, true);
    case Command::PageUp:
    case Command::PageDown: {
      const auto page = static_cast<std::int64_t>(Hooks().PageLines());
      const std::int64_t lines = command == Command::PageUp ? -page : page;
      const std::size_t target = LinesAway(lines);
      Hooks().ScrollLines(lines);
      return MoveTo(target, extend, true);
    }
    case Command::LineStart:
      return MoveTo(LineRange(text_.LineOf(caret_)).from, extend);
    case Command::LineEnd:
      return MoveTo(LineRange(text_.LineOf(caret_)).to, extend);
    case Command::TextStart:
      return MoveTo(0, extend);
    case Command::TextEnd:
      return MoveTo(text_.Length(), extend);
    case Command::NewLine:
      return Edit(selected, "\r\n", HasSelection() ? EditKind::Other : EditKind::Typing);
    case Command::DeleteBack:
      if (HasSelection())
        return Edit(selected, {}, EditKind::Other);
      return Edit({text_.Previous(caret_), caret_}, {}, EditKind::DeleteBack);
    case Command::DeleteWordBack:
      if (HasSelection())
        return Edit(selected, {}, EditKind::Other);
      return Edit({words::PreviousWordStart(text_, caret_), caret_}, {}, EditKind::Other);
    case Command::DeleteForward:
      if (HasSelection())
        return Edit(selected, {}, EditKind::Other);
      return Edit({caret_, text_.Next(caret_)}, {}, EditKind::DeleteForward);
    case Command::DeleteWordForward:
      if (HasSelection())
        return Edit(selected, {}, EditKind::Other);
      return Edit({caret_, words::NextWordStart(text_, caret_)}, {}, EditKind::Other);
    case Command::Cut:
      return Cut();
    case Command::Copy:
      return Copy();
    case Command::Paste:
      return Paste();
    case Command::SelectAll:
      return Select(0, text_.Length());
    case Command::Undo:
    case Command::Redo:
      return UndoOrRedo(command == Command::Undo);
    case Command::ContextMenu:
      return Hooks().OpenContextMenu();
  }
}

// ---- Editing ------------------------------------------------------------------------------------

void MemoEditor::Type(std::u16string_view chars) {
  Edit(Selection(), DocumentBytesFrom(chars), EditKind::Typing);
}

void MemoEditor::Insert(std::u16string_view chars) {
  Edit(Selection(), DocumentBytesFrom(chars), EditKind::Other);
}

void MemoEditor::ReplaceChars(Range range, std::u16string_view chars) {
  Select(range.from, range.to);
  Insert(chars);
}

// Replaces `range` by `bytes` as one edit of `kind` and puts the caret after them. A failure
// (std::bad_alloc, std::length_error) leaves everything as it was.
void MemoEditor::Edit(Range range, std::string_view bytes, EditKind kind) {
  range = {Fit(range.from), Fit(range.to)};
  if (range.from == range.to && bytes.empty())
    return;
  if (text_.Length() - (range.to - range.from) + bytes.size() > maxLength_)
    throw std::length_error("the text would pass its longest length");
  const Range placed = Apply(range, [&] { return text_.Replace(range, bytes, kind); });
  Place(placed.to, placed.to, false, true);
}

// Replaces the bytes of `going` by what `change` puts there (an edit, an undo, a redo) and gives
// where those are now.
Range MemoEditor::Apply(Range going, const std::function<Range()>& change) {
  KeepOffered(going);
  Hooks().TextChanging(going);
  measure_.Editing(going);
  const Range placed = change();
  ShiftOffered(going, placed);
  measure_.Edited(placed);
  Hooks().TextChanged(placed);
  return placed;
}

// The text that an undo or a redo puts back is selected, as it was before a cut or typing over a
// selection took it away; what Backspace or Delete took, with nothing selected, comes back with
// the caret where the keys found it, after it or before it.
void MemoEditor::UndoOrRedo(bool undo) {
  if (undo ? !CanUndo() : !CanRedo())
    return;
  const EditKind kind = undo ? text_.UndoKind() : EditKind::Other;
  const Range placed = Apply(undo ? text_.UndoRange() : text_.RedoRange(),
                             [&] { return undo ? text_.Undo() : text_.Redo(); });
  // Selected where the selection already stood, it is a new selection all the same.
  const bool same = placed == Selection();
  if (kind == EditKind::DeleteBack)
    Select(placed.to, placed.to);
  else if (kind == EditKind::DeleteForward)
    Select(placed.from, placed.from);
  else
    Select(placed.from, placed.to);
  if (same && HasSelection())
    OfferSelection();
}

void MemoEditor::Copy() {
  if (HasSelection())
    Hooks().PutOnClipboard(CharsIn(Selection()));
}

void MemoEditor::Cut() {
  if (!HasSelection())
    return;
  Copy();
  Edit(Selection(), {}, EditKind::Other);
}

void MemoEditor::Paste() {
  const std::u16string chars = Hooks().ClipboardText();
  if (!chars.empty())
    Insert(chars);
}

// ---- The mouse ----------------------------------------------------------------------------------

// What a press of `clicks` clicks at `position` selects: nothing (a caret), the word, marks or
// blanks there, or the line with its line break.
Range MemoEditor::Unit(std::size_t position, int clicks) const {
  position = Fit(position);
  if (clicks == 2)
    return words::WordAt(text_, position);
  if (clicks >= 3) {
    const std::size_t line = text_.LineOf(position);
    return {text_.LineStart(line),
            line + 1 < text_.LineCount() ? text_.LineStart(line + 1) : text_.Length()};
  }
  return {position, position};
}

void MemoEditor::Press(std::size_t position, int clicks, bool extend) {
  pressClicks_ = std::clamp(clicks, 1, 3);
  if (extend && pressClicks_ == 1) {
    pressed_ = Range{anchor_, anchor_};
    return DragTo(position);
  }
  pressed_ = Unit(position, pressClicks_);
  Place(pressed_->from, pressed_->to, false, false);
}

// The selection runs from the pressed unit to the unit at `position`, whichever way lies first.
void MemoEditor::DragTo(std::size_t position) {
  if (!pressed_)
    return;
  const Range at = Unit(position, pressClicks_);
  if (at.from < pressed_->from)
    Place(pressed_->to, at.from, false, false);
  else
    Place(pressed_->from, std::max(at.to, pressed_->to), false, false);
}

void MemoEditor::Release() {
  if (!pressed_)
    return;
  pressed_.reset();
  if (HasSelection())
    Hooks().OfferSelection();
}

void MemoEditor::PasteAt(std::size_t position, std::u16string_view chars) {
  Select(position, position);
  if (!chars.empty())
    Insert(chars);
}

void MemoEditor::DropAt(std::size_t position, std::u16string_view chars) {
  Select(position, position);
  const std::size_t start = caret_;
  Insert(chars);
  Select(start, caret_);
}

// A move is one replacement of the span from the selection to `position`: the moved bytes and the
// bytes between them trade places, so that one undo step takes the move back.
void MemoEditor::MoveSelectionTo(std::size_t position, bool copy) {
  const Range selected = Selection();
  position = Fit(position);
  if (!HasSelection() || (position >= selected.from && position <= selected.to))
    return;
  const std::string moved = text_.Text(selected.from, selected.to);
  if (copy) {
    Edit({position, position}, moved, EditKind::Other);
    return Select(position, position + moved.size());
  }
  if (position < selected.from) {
    Edit({position, selected.to}, moved + text_.Text(position, selected.from), EditKind::Other);
    return Select(position, position + moved.size());
  }
  Edit({selected.from, position}, text_.Text(selected.to, position) + moved, EditKind::Other);
  Select(position - moved.size(), position);
}

// ---- The offered selection ----------------------------------------------------------------------
// The bytes selected last stay on offer to other programs until another selection replaces them:
// an edit before them moves their range, and an edit that changes them first keeps a copy.

std::string MemoEditor::OfferedBytes() const {
  return offeredCopy_ ? *offeredCopy_ : text_.Text(offered_.from, offered_.to);
}

// Throws std::bad_alloc, with nothing changed, when there is no memory for the copy: the edit
// that needs it then fails as a whole, as it would for its own undo step, which holds as much.
void MemoEditor::KeepOffered(Range going) {
  if (offeredCopy_ || offered_.from == offered_.to)
    return;
  if (going.from >= offered_.to || going.to <= offered_.from)
    return;
  offeredCopy_ = text_.Text(offered_.from, offered_.to);
}

void MemoEditor::ShiftOffered(Range going, Range placed) noexcept {
  if (offeredCopy_ || offered_.from == offered_.to || going.to > offered_.from)
    return;
  const std::size_t shift = (placed.to - placed.from) - (going.to - going.from);  // modulo 2^64
  offered_ = {offered_.from + shift, offered_.to + shift};
}

// ---- Failures -----------------------------------------------------------------------------------

void MemoEditor::ReportEditFailure() noexcept {
  try {
    try {
      throw;
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory("Not enough memory for this: the text is as it was.");
    } catch (const std::length_error&) {
      throw EOutOfMemory("The text cannot grow any longer: it is as it was.");
    }
  } catch (...) {
    ReportFailure();
  }
}

// ---- The edit area's text -----------------------------------------------------------------------
// Where the edit area is this editor, its line list reads and replaces the editor's text.

std::size_t TMemoStrings::TextLength() const {
  return EditorOf(memo_).Text().Length();
}

std::string TMemoStrings::Text() const {
  return EditorOf(memo_).Text().Text();
}

void TMemoStrings::UseText(const std::function<void(std::string_view)>& use) {
  use(EditorOf(memo_).Contiguous());
}

bool TMemoStrings::DoSetText(std::string text) {
  return EditorOf(memo_).SetText(std::move(text));
}

void TMemoStrings::TakeAsLoaded() {
  EditorOf(memo_).Restart();
}
