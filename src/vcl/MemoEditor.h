// The edit area's editor, free of any platform: the document's bytes (TextBuffer) and every rule
// of editing them. It holds the caret and the other end of the selection (the anchor), the x that
// Up and Down keep to, the key commands as a table, selecting with the mouse by characters, words
// or lines, the text that enters from outside (typed, pasted, dropped, committed by an input
// method, put in by an assistive tool) through the one Windows-1250 table, cut, copy, paste, undo
// and redo, and the selection it offers to other programs. A backend's view draws it, maps its
// platform's input onto it and is told what changed through the hooks of MemoEditor::View.
//
// What a backend provides: EditorOf, the editor of an edit area (for the backends whose edit area
// is this editor), and a View for each editor it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Classes.h"
#include "LineMeasure.h"
#include "TextBuffer.h"

class TMemo;

// The virtual-key codes that key events carry (a letter key's code is its capital letter's).
namespace vk {
constexpr std::uint16_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11,
                        kAlt = 0x12, kEscape = 0x1B, kSpace = 0x20, kPageUp = 0x21,
                        kPageDown = 0x22, kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26,
                        kRight = 0x27, kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E, kApps = 0x5D,
                        kF1 = 0x70, kF10 = 0x79;
}  // namespace vk

class MemoEditor {
 public:
  using Range = TextBuffer::Range;
  using EditKind = TextBuffer::EditKind;

  // What the view does when the editor changes. The hooks run after the change, except
  // TextChanging, which runs before the bytes of `going` give way: to an edit, an undo or a redo
  // (TextChanged follows), or to a whole new text (TextReplaced follows). None may throw: a view
  // that runs out of memory for its news loses only the news.
  class View {
   public:
    // The caret or the selection moved: the view brings the caret into view and repaints.
    virtual void CaretMoved(bool moved, bool selectionChanged) noexcept = 0;
    virtual void TextChanging(Range going) noexcept = 0;
    // An edit, an undo or a redo left new bytes at `placed`.
    virtual void TextChanged(Range placed) noexcept = 0;
    // The whole text was replaced (a load, New), or loaded again as it was, without
    // TextChanging before: the view goes back to the top.
    virtual void TextReplaced() noexcept = 0;
    // The selection is there to offer to other programs (the X primary selection).
    virtual void OfferSelection() noexcept = 0;
    // The clipboard's text, and putting text on it.
    virtual std::u16string ClipboardText() = 0;
    virtual void PutOnClipboard(const std::u16string& chars) = 0;
    // The lines a page holds; moving the view by whole lines, as PgUp and PgDn do with the caret.
    virtual std::size_t PageLines() const = 0;
    virtual void ScrollLines(std::int64_t lines) = 0;
    virtual void OpenContextMenu() = 0;

   protected:
    ~View() = default;
  };

  // What a key can do. Every motion extends the selection when Shift is held.
  enum class Command {
    CharLeft,
    CharRight,
    WordLeft,
    WordRight,
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    LineStart,
    LineEnd,
    TextStart,
    TextEnd,
    NewLine,
    DeleteBack,
    DeleteWordBack,
    DeleteForward,
    DeleteWordForward,
    Cut,
    Copy,
    Paste,
    SelectAll,
    Undo,
    Redo,
    ContextMenu,
  };

  MemoEditor();

  // The view told of changes from now on; null for none.
  void SetView(View* view) { view_ = view; }

  // ---- The text ---------------------------------------------------------------------------------
  const TextBuffer& Text() const { return text_; }
  // The whole text in one piece, without a copy.
  std::string_view Contiguous() { return text_.Contiguous(); }
  // Replaces the whole text, which holds no NUL (the line list cuts it there first): the caret goes
  // to the start, the undo history starts afresh. False, with nothing changed, for a text longer
  // than MaxLength.
  bool SetText(std::string bytes);
  // The text that is there was loaded again: the caret and the history start afresh as after
  // SetText, and the bytes stay.
  void Restart();
  // The longest text: a key, paste or load past it is refused, the text as it was.
  std::size_t MaxLength() const { return maxLength_; }
  void SetMaxLength(std::size_t length) { maxLength_ = length; }

  // ---- The caret and the selection --------------------------------------------------------------
  std::size_t Caret() const { return caret_; }
  std::size_t Anchor() const { return anchor_; }
  Range Selection() const;
  bool HasSelection() const { return caret_ != anchor_; }
  // Selects from `anchor` to `caret` (both snapped, and clamped to the text).
  void Select(std::size_t anchor, std::size_t caret);
  // The characters of `range` as they leave for outside: each CR LF one "\n".
  std::u16string CharsIn(Range range) const;
  // What the selection offers to other programs: the bytes selected last, kept once an edit
  // changed them, until another selection replaces them.
  std::string OfferedBytes() const;
  // Whether there is anything on offer: not after SetText, until something is selected.
  bool Offers() const { return offeredCopy_ || offered_.from != offered_.to; }

  // ---- Measuring --------------------------------------------------------------------------------
  // The advance of each byte value, which the view takes from its font.
  void SetAdvances(const Advances& advances);
  const Advances& AdvancesOf() const { return advances_; }
  LineMeasure& Measure() { return measure_; }
  Range LineRange(std::size_t line) const { return {text_.LineStart(line), text_.LineEnd(line)}; }
  Fixed XOf(std::size_t position);

  // ---- Keys and commands ------------------------------------------------------------------------
  // Runs the command bound to `key` with exactly the modifiers of `shift` (Shift also extending a
  // motion); false when none is: the key is then the view's (a typed character, a key of the form).
  bool Key(std::uint16_t key, TShiftState shift);
  void Run(Command command, bool extend = false);
  // Characters typed at the caret, or committed by an input method: they replace the selection and
  // join the typing before them in one undo step.
  void Type(std::u16string_view chars);
  // Characters that enter as a paste does, in an undo step of their own: over the selection, or
  // over `range` (from an assistive tool).
  void Insert(std::u16string_view chars);
  void ReplaceChars(Range range, std::u16string_view chars);
  bool CanUndo() const { return text_.CanUndo(); }
  bool CanRedo() const { return text_.CanRedo(); }
  // The next edit starts an undo step of its own (the focus left the edit area).
  void CloseUndoGroup() { text_.CloseUndoGroup(); }

  // ---- The mouse --------------------------------------------------------------------------------
  // A press of the button at `position`: one click puts the caret, two select a word, three a
  // line; a single click with `extend` (Shift held) grows the selection from its anchor. Until
  // Release, DragTo extends the selection by the unit the press chose.
  void Press(std::size_t position, int clicks, bool extend);
  void DragTo(std::size_t position);
  void Release();
  bool Pressed() const { return pressed_.has_value(); }
  // A middle click: the caret goes to `position`, and `chars` (another selection) enter there.
  void PasteAt(std::size_t position, std::u16string_view chars);
  // Text dropped at `position` enters there and is selected.
  void DropAt(std::size_t position, std::u16string_view chars);
  // The selection dragged to `position`: moved there, or copied with `copy`, in one undo step, and
  // selected there. A drop inside the selection itself changes nothing.
  void MoveSelectionTo(std::size_t position, bool copy);

  // Runs what the user asked for. Running out of memory, or of the room the text may take,
  // leaves the text as it was and is told in plain words; any other failure is reported as it is.
  template <class Action>
  static void Act(Action&& action) noexcept {
    try {
      action();
    } catch (...) {
      ReportEditFailure();
    }
  }

 private:
  static void ReportEditFailure() noexcept;
  View& Hooks() const;
  std::size_t Fit(std::size_t position) const;
  void Place(std::size_t anchor, std::size_t caret, bool keepWantedX, bool byEdit);
  void OfferSelection();
  void MoveTo(std::size_t position, bool extend, bool keepWantedX = false) {
    Place(extend ? anchor_ : position, position, keepWantedX, false);
  }
  std::size_t LinesAway(std::int64_t lines);
  Range Unit(std::size_t position, int clicks) const;
  void Edit(Range range, std::string_view bytes, EditKind kind);
  Range Apply(Range going, const std::function<Range()>& change);
  void KeepOffered(Range going);
  void ShiftOffered(Range going, Range placed) noexcept;
  void UndoOrRedo(bool undo);
  void Copy();
  void Cut();
  void Paste();

  TextBuffer text_;
  Advances advances_;
  LineMeasure measure_{text_, advances_};
  View* view_ = nullptr;
  std::size_t maxLength_ = TextBuffer::kMaxLength;  // what a file may hold to be opened again
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  std::optional<Fixed> wantedX_;  // the x that Up and Down keep to
  // While the mouse button is held: the unit the press selected, and how many clicks made it.
  std::optional<Range> pressed_;
  int pressClicks_ = 1;
  // The offered selection: its range in the text, or, once an edit changed those bytes, a copy.
  Range offered_;
  std::optional<std::string> offeredCopy_;
};

// The backend's part: the editor of an edit area whose text it is.
MemoEditor& EditorOf(TMemo& memo);
