// The edit area's editor (MemoEditor, on the headless backend's view) against a plain model: a
// byte string with a caret and an anchor, its undo history as whole snapshots, written from the
// editor's documented behaviour and the word rules, not from its code. The input is a sequence of
// commands: keys with modifiers, every command, typed, pasted, dropped and replaced characters
// (CR, LF, NUL, characters outside the Windows-1250 table, surrogates), selections, mouse presses
// of one to three clicks with drags, moves and copies of the selection, undo and redo, whole new
// texts (some with long lines), with a longest length that refuses edits past it. After each
// command the text, the caret, the anchor, the x of the caret, the undo state, the clipboard and
// the offered selection, and the width of the caret's line are checked against the model, in time
// linear in the text.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage1250.h"
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "HeadlessScript.h"
#include "MemoEditor.h"

namespace {

using Range = MemoEditor::Range;
using Command = MemoEditor::Command;

class Input : public FuzzInput {
 public:
  using FuzzInput::FuzzInput;

  // Characters from outside: most from a set of the interesting ones, some any 16-bit unit.
  FUZZ_ORACLE std::u16string Chars() {
    static constexpr char16_t kChars[] = {
        u'a',      u'b',      u'Z',      u'7',      u'_',      u' ',      u'\t',     u'\u00A0',
        u',',      u'.',      u'\r',     u'\n',     u'\0',     u'\u0105', u'\u0142', u'\u20AC',
        u'\u00D7', u'\u4E2D', u'\u2028', u'\u2029', u'\uFEFF', 0xD83D,    0xDE00,    0xD800,
        0xDC00,    u'\u00AD', u'\u02D9', u'\u0081', u'-',      u'x',      u'\r',     u'\n'};
    std::u16string chars;
    for (unsigned count = Byte() % 12; count > 0; --count) {
      const unsigned pick = Byte();
      chars += pick < 224 ? kChars[pick % std::size(kChars)] : static_cast<char16_t>(Word());
    }
    return chars;
  }
};

// ---- The Windows-1250 table at the edges
// ---------------------------------------------------------

// The table both ways, looked up once: the conversions themselves are code under test, which
// libFuzzer watches.
struct Table {
  std::array<char16_t, 256> widened;
  std::array<char, 0x10000> narrowed;
};

FUZZ_ORACLE const Table& TheTable() {
  static const Table table = [] {
    Table made;
    for (unsigned byte = 0; byte < 256; ++byte) {
      const char c = static_cast<char>(byte);
      WidenCp1250Reference(std::string_view(&c, 1), &made.widened[byte]);
    }
    for (unsigned unit = 0; unit < 0x10000; ++unit) {
      const auto c = static_cast<char16_t>(unit);
      NarrowCp1250Reference(std::u16string_view(&c, 1), &made.narrowed[unit]);
    }
    return made;
  }();
  return table;
}

// Characters entering the text: every kind of line break one CR LF, the end at a NUL, a
// surrogate pair or a character outside the table one '?'.
FUZZ_ORACLE std::string BytesOf(std::u16string_view text) {
  const char16_t* chars = text.data();  // std's accessors are code that libFuzzer watches
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = chars[i];
    if (c == u'\0')
      break;
    if (c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029') {
      bytes += "\r\n";
      if (c == u'\r' && i + 1 < text.size() && chars[i + 1] == u'\n')
        ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      bytes += '?';
      if (c <= 0xDBFF && i + 1 < text.size() && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF)
        ++i;
    } else {
      bytes += TheTable().narrowed[c];
    }
  }
  return bytes;
}

// Bytes leaving the text: each CR LF one "\n".
FUZZ_ORACLE std::u16string CharsOf(std::string_view text) {
  const char* bytes = text.data();
  std::u16string chars;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < text.size() && bytes[i + 1] == '\n')
      continue;
    chars += TheTable().widened[static_cast<unsigned char>(bytes[i])];
  }
  return chars;
}

// ---- Words --------------------------------------------------------------------------------------
// Letters and digits (and the underscore) make words; blanks separate; CR and LF are breaks; any
// other byte is a mark, and a run of marks is a word too.

enum class Kind { Word, Blank, Break, Mark };

FUZZ_ORACLE Kind KindOf(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte == ' ' || byte == '\t' || byte == 0xA0)
    return Kind::Blank;
  if (byte == '\r' || byte == '\n')
    return Kind::Break;
  if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
      (byte >= 'a' && byte <= 'z') || byte == '_')
    return Kind::Word;
  // The letters of Windows-1250 above ASCII: S, T, Z and L with their marks, A and S with ogonek
  // and cedilla, the micro sign, and 0xC0 to 0xFE but for the multiplication and division signs.
  static constexpr std::string_view kHighLetters =
      "\x8A\x8C\x8D\x8E\x8F\x9A\x9C\x9D\x9E\x9F\xA3\xA5\xAA\xAF\xB3\xB5\xB9\xBA\xBC\xBE\xBF";
  for (const char letter : kHighLetters)
    if (letter == c)
      return Kind::Word;
  if ((byte >= 0xC0 && byte <= 0xFE && byte != 0xD7 && byte != 0xF7))
    return Kind::Word;
  return Kind::Mark;
}

// ---- The model ----------------------------------------------------------------------------------

struct Snapshot {
  std::string text;
  Range range;  // where the step's text lies in this text
};

// One undo step: the text before it, and where the step took bytes away and put new ones.
struct Step {
  std::string before;
  std::size_t at;
  std::size_t removed;
  std::size_t inserted;
  TextBuffer::EditKind kind;
};

class Model {
 public:
  std::string text;
  std::size_t caret = 0;
  std::size_t anchor = 0;
  std::size_t maxLength = 0;
  std::u16string clipboard;
  std::string offered;
  int contextMenus = 0;

  // ---- Positions
  FUZZ_ORACLE std::size_t Snap(std::size_t at) const {
    at = std::min(at, text.size());
    return at > 0 && at < text.size() && text[at - 1] == '\r' && text[at] == '\n' ? at - 1 : at;
  }
  FUZZ_ORACLE std::size_t Next(std::size_t at) const {
    if (at >= text.size())
      return text.size();
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
  }
  FUZZ_ORACLE std::size_t Previous(std::size_t at) const {
    if (at == 0)
      return 0;
    return at >= 2 && text[at - 2] == '\r' && text[at - 1] == '\n' ? at - 2 : at - 1;
  }
  // The model's own searches: the library's would tell libFuzzer of every byte compared. The
  // bytes are read through a pointer: std::string's own accessors are code that libFuzzer watches.
  FUZZ_ORACLE std::size_t LineFeedFrom(std::size_t at) const {
    const char* bytes = text.data();
    while (at < text.size() && bytes[at] != '\n')
      ++at;
    return at < text.size() ? at : std::string::npos;
  }
  FUZZ_ORACLE std::size_t LineStart(std::size_t at) const {
    const char* bytes = text.data();
    while (at > 0 && bytes[at - 1] != '\n')
      --at;
    return at;
  }
  FUZZ_ORACLE std::size_t LineEnd(std::size_t at) const {
    const std::size_t lineFeed = LineFeedFrom(at);
    if (lineFeed == std::string::npos)
      return text.size();
    return lineFeed > 0 && text[lineFeed - 1] == '\r' ? lineFeed - 1 : lineFeed;
  }
  // The start of the line `lines` away from the one at `at`, the first or last line at most.
  FUZZ_ORACLE std::size_t LineAway(std::size_t at, std::int64_t lines) const {
    std::size_t start = LineStart(at);
    for (; lines < 0 && start > 0; ++lines)
      start = LineStart(start - 1);
    for (; lines > 0; --lines) {
      const std::size_t lineFeed = LineFeedFrom(start);
      if (lineFeed == std::string::npos)
        break;
      start = lineFeed + 1;
    }
    return start;
  }
  // x in pixels: every byte one pixel wide, a tab to the next stop of 80.
  FUZZ_ORACLE std::int64_t XOf(std::size_t at) const { return XAfter(LineStart(at), 0, at); }
  // The x at `to` on a line where `from` stands at `x`.
  FUZZ_ORACLE std::int64_t XAfter(std::size_t from, std::int64_t x, std::size_t to) const {
    const char* bytes = text.data();
    for (std::size_t i = from; i < to; ++i)
      x = bytes[i] == '\t' ? (x / 80 + 1) * 80 : x + 1;
    return x;
  }
  // The boundary nearest `x` on the line that starts at `start`.
  FUZZ_ORACLE std::size_t AtX(std::size_t start, std::int64_t x) const {
    const std::size_t end = LineEnd(start);
    const char* bytes = text.data();
    std::int64_t left = 0;
    for (std::size_t i = start; i < end; ++i) {
      const std::int64_t right = bytes[i] == '\t' ? (left / 80 + 1) * 80 : left + 1;
      if (2 * x < left + right)
        return i;
      left = right;
    }
    return end;
  }

  // ---- Words
  FUZZ_ORACLE Kind KindAt(std::size_t at) const { return KindOf(text.data()[at]); }
  FUZZ_ORACLE std::size_t NextWordStart(std::size_t at) const {
    at = Snap(at);
    if (at == text.size())
      return at;
    const Kind kind = KindAt(at);
    if (kind == Kind::Break)
      return Next(at);
    while (kind != Kind::Blank && at < text.size() && KindAt(at) == kind)
      ++at;
    while (at < text.size() && KindAt(at) == Kind::Blank)
      ++at;
    return at;
  }
  FUZZ_ORACLE std::size_t PreviousWordStart(std::size_t from) const {
    from = Snap(from);
    std::size_t at = from;
    while (at > 0 && KindAt(at - 1) == Kind::Blank)
      --at;
    if (at == 0)
      return 0;
    const Kind kind = KindAt(at - 1);
    if (kind == Kind::Break)  // from a line's start, before the break; else stop after it
      return at == from ? Previous(at) : at;
    while (at > 0 && KindAt(at - 1) == kind)
      --at;
    return at;
  }
  FUZZ_ORACLE Range WordAt(std::size_t at) const {
    at = Snap(at);
    if (at == text.size() || KindAt(at) == Kind::Break) {
      if (at == 0 || KindAt(at - 1) == Kind::Break)
        return {at, at};
      --at;
    }
    Range word{at, at + 1};
    while (word.from > 0 && KindAt(word.from - 1) == KindAt(at))
      --word.from;
    while (word.to < text.size() && KindAt(word.to) == KindAt(at))
      ++word.to;
    return word;
  }
  // What a press of `clicks` selects at `at`: a caret, a word, or a line with its break.
  FUZZ_ORACLE Range Unit(std::size_t at, int clicks) const {
    at = Snap(at);
    if (clicks == 2)
      return WordAt(at);
    if (clicks == 3) {
      const std::size_t lineFeed = LineFeedFrom(at);
      return {LineStart(at), lineFeed == std::string::npos ? text.size() : lineFeed + 1};
    }
    return {at, at};
  }

  // ---- The caret and the selection
  FUZZ_ORACLE Range Selection() const { return {std::min(anchor, caret), std::max(anchor, caret)}; }
  FUZZ_ORACLE bool HasSelection() const { return anchor != caret; }

  // A caret moved by anything but an edit ends the typing that the next edit could join; a new
  // selection is offered (`renewed`: an undo's or a redo's selection is new even where it stands
  // where the last one stood).
  FUZZ_ORACLE void Place(std::size_t newAnchor, std::size_t newCaret, bool byEdit = false,
                         bool keepX = false, bool renewed = false) {
    newAnchor = Snap(newAnchor);
    newCaret = Snap(newCaret);
    const Range before = Selection();
    if (newCaret != caret && !byEdit)
      groupOpen_ = false;
    anchor = newAnchor;
    caret = newCaret;
    if (!keepX)
      wantedX_.reset();
    if (HasSelection() && (renewed || Selection() != before))
      offered = text.substr(Selection().from, Selection().to - Selection().from);
  }
  FUZZ_ORACLE void MoveTo(std::size_t at, bool extend, bool keepX = false) {
    Place(extend ? anchor : at, at, false, keepX);
  }
  FUZZ_ORACLE void Select(std::size_t from, std::size_t to) { Place(from, to); }

  // ---- Editing
  // Replaces [from, to) by `bytes`; false, with nothing changed, past the longest length.
  FUZZ_ORACLE bool Edit(Range range, const std::string& bytes, TextBuffer::EditKind kind) {
    using K = TextBuffer::EditKind;
    const std::size_t from = Snap(range.from), to = Snap(range.to);
    if (from == to && bytes.empty())
      return true;
    if (text.size() - (to - from) + bytes.size() > maxLength)
      return false;
    Step* last =
        groupOpen_ && !undo_.empty() && undo_.back().kind == kind ? &undo_.back() : nullptr;
    if (last && kind == K::Typing && from == to && from == last->at + last->inserted) {
      last->inserted += bytes.size();
    } else if (last && kind == K::DeleteBack && bytes.empty() && to == last->at) {
      last->at = from;
      last->removed += to - from;
    } else if (last && kind == K::DeleteForward && bytes.empty() && from == last->at) {
      last->removed += to - from;
    } else {
      undo_.push_back({text, from, to - from, bytes.size(), kind});
    }
    redo_.clear();
    groupOpen_ = kind != K::Other;
    text.replace(from, to - from, bytes);
    Place(from + bytes.size(), from + bytes.size(), true);
    return true;
  }
  FUZZ_ORACLE bool Delete(Range range, TextBuffer::EditKind kind) {
    return Edit(HasSelection() ? Selection() : range, {},
                HasSelection() ? TextBuffer::EditKind::Other : kind);
  }

  FUZZ_ORACLE void Undo() {
    if (undo_.empty())
      return;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    std::swap(step.before, text);  // the step keeps the text to redo now
    redo_.push_back(std::move(step));
    groupOpen_ = false;
    // The text put back is selected, but after Backspace or Delete the caret goes back where the
    // keys found it.
    const Step& back = redo_.back();
    const std::size_t end = back.at + back.removed;
    if (back.kind == TextBuffer::EditKind::DeleteBack)
      Place(end, end);
    else if (back.kind == TextBuffer::EditKind::DeleteForward)
      Place(back.at, back.at);
    else
      Place(back.at, end, false, false, true);
  }
  FUZZ_ORACLE void Redo() {
    if (redo_.empty())
      return;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    std::swap(step.before, text);
    undo_.push_back(std::move(step));
    groupOpen_ = false;
    const Step& back = undo_.back();
    Place(back.at, back.at + back.inserted, false, false, true);
  }
  FUZZ_ORACLE bool CanUndo() const { return !undo_.empty(); }
  FUZZ_ORACLE bool CanRedo() const { return !redo_.empty(); }
  FUZZ_ORACLE void CloseUndoGroup() { groupOpen_ = false; }

  // False when refused, the text as it was.
  FUZZ_ORACLE bool SetText(std::string bytes) {
    std::size_t end = 0;
    while (end < bytes.size() && bytes[end] != '\0')
      ++end;
    bytes.resize(end);
    if (bytes.size() > maxLength)
      return false;
    text = std::move(bytes);
    offered.clear();
    Restart();
    return true;
  }
  FUZZ_ORACLE void Restart() {
    undo_.clear();
    redo_.clear();
    groupOpen_ = false;
    pressed_.reset();
    caret = anchor = 0;
    wantedX_.reset();
  }

  // ---- Commands: false when the longest length refused the edit.
  FUZZ_ORACLE bool Run(Command command, bool extend) {
    using K = TextBuffer::EditKind;
    const Range selected = Selection();
    switch (command) {
      case Command::CharLeft:
        MoveTo(HasSelection() && !extend ? selected.from : Previous(caret), extend);
        return true;
      case Command::CharRight:
        MoveTo(HasSelection() && !extend ? selected.to : Next(caret), extend);
        return true;
      case Command::WordLeft:
        MoveTo(PreviousWordStart(caret), extend);
        return true;
      case Command::WordRight:
        MoveTo(NextWordStart(caret), extend);
        return true;
      case Command::LineUp:
      case Command::LineDown:
        MoveLines(command == Command::LineUp ? -1 : 1, extend);
        return true;
      case Command::PageUp:
      case Command::PageDown: {
        const auto page = static_cast<std::int64_t>(HeadlessMemoView::kPageLines);
        MoveLines(command == Command::PageUp ? -page : page, extend);
        return true;
      }
      case Command::LineStart:
        MoveTo(LineStart(caret), extend);
        return true;
      case Command::LineEnd:
        MoveTo(LineEnd(caret), extend);
        return true;
      case Command::TextStart:
        MoveTo(0, extend);
        return true;
      case Command::TextEnd:
        MoveTo(text.size(), extend);
        return true;
      case Command::NewLine:
        return Edit(selected, "\r\n", HasSelection() ? K::Other : K::Typing);
      case Command::DeleteBack:
        return Delete({Previous(caret), caret}, K::DeleteBack);
      case Command::DeleteWordBack:
        return Delete({PreviousWordStart(caret), caret}, K::Other);
      case Command::DeleteForward:
        return Delete({caret, Next(caret)}, K::DeleteForward);
      case Command::DeleteWordForward:
        return Delete({caret, NextWordStart(caret)}, K::Other);
      case Command::Cut:
        if (!HasSelection())
          return true;
        clipboard = CharsOf(text.substr(selected.from, selected.to - selected.from));
        return Edit(selected, {}, K::Other);
      case Command::Copy:
        if (HasSelection())
          clipboard = CharsOf(text.substr(selected.from, selected.to - selected.from));
        return true;
      case Command::Paste:
        return clipboard.empty() || Insert(clipboard);
      case Command::SelectAll:
        Select(0, text.size());
        return true;
      case Command::Undo:
        Undo();
        return true;
      case Command::Redo:
        Redo();
        return true;
      case Command::ContextMenu:
        ++contextMenus;
        return true;
    }
    return true;
  }

  FUZZ_ORACLE void MoveLines(std::int64_t lines, bool extend) {
    if (!wantedX_)
      wantedX_ = XOf(caret);
    MoveTo(AtX(LineAway(caret, lines), *wantedX_), extend, true);
  }

  FUZZ_ORACLE bool Type(std::u16string_view chars) {
    return Edit(Selection(), BytesOf(chars), TextBuffer::EditKind::Typing);
  }
  FUZZ_ORACLE bool Insert(std::u16string_view chars) {
    return Edit(Selection(), BytesOf(chars), TextBuffer::EditKind::Other);
  }

  // ---- The mouse
  FUZZ_ORACLE void Press(std::size_t at, int clicks, bool extend) {
    clicks_ = clicks;
    if (extend && clicks == 1) {
      pressed_ = Range{anchor, anchor};
      return DragTo(at);
    }
    pressed_ = Unit(at, clicks);
    Place(pressed_->from, pressed_->to);
  }
  // The selection covers the pressed unit and the unit at `at`, its anchor at the pressed unit's
  // far end.
  FUZZ_ORACLE void DragTo(std::size_t at) {
    if (!pressed_)
      return;
    const Range unit = Unit(at, clicks_);
    if (unit.from < pressed_->from)
      Place(pressed_->to, unit.from);
    else
      Place(pressed_->from, std::max(unit.to, pressed_->to));
  }
  FUZZ_ORACLE void Release() { pressed_.reset(); }
  FUZZ_ORACLE bool Pressed() const { return pressed_.has_value(); }

  FUZZ_ORACLE bool PasteAt(std::size_t at, std::u16string_view chars) {
    Select(at, at);
    return chars.empty() || Insert(chars);
  }
  FUZZ_ORACLE bool DropAt(std::size_t at, std::u16string_view chars) {
    Select(at, at);
    const std::size_t start = caret;
    if (!Insert(chars))
      return false;
    Select(start, caret);
    return true;
  }
  // The selection moved (or copied) to `at`, as one step over the span between, and selected.
  FUZZ_ORACLE bool MoveSelectionTo(std::size_t at, bool copy) {
    const Range selected = Selection();
    at = Snap(at);
    if (!HasSelection() || (at >= selected.from && at <= selected.to))
      return true;
    const std::string moved = text.substr(selected.from, selected.to - selected.from);
    const auto between = [&](std::size_t from, std::size_t to) {
      return text.substr(from, to - from);
    };
    if (copy) {
      if (!Edit({at, at}, moved, TextBuffer::EditKind::Other))
        return false;
      Select(at, at + moved.size());
    } else if (at < selected.from) {
      if (!Edit({at, selected.to}, moved + between(at, selected.from), TextBuffer::EditKind::Other))
        return false;
      Select(at, at + moved.size());
    } else {
      if (!Edit({selected.from, at}, between(selected.to, at) + moved, TextBuffer::EditKind::Other))
        return false;
      Select(at - moved.size(), at);
    }
    return true;
  }

 private:
  std::vector<Step> undo_;
  std::vector<Step> redo_;
  bool groupOpen_ = false;
  std::optional<std::int64_t> wantedX_;
  std::optional<Range> pressed_;
  int clicks_ = 1;
};

// ---- Keys ---------------------------------------------------------------------------------------

// The keys a fuzz input presses: every key bound to a command and a few that are not.
constexpr std::uint16_t kKeys[] = {
    vk::kLeft, vk::kRight,  vk::kUp,    vk::kDown,   vk::kPageUp, vk::kPageDown, vk::kHome,
    vk::kEnd,  vk::kReturn, vk::kBack,  vk::kDelete, vk::kInsert, vk::kF10,      vk::kApps,
    'A',       'C',         'X',        'V',         'Z',         'Y',           'B',
    vk::kTab,  vk::kEscape, vk::kSpace, vk::kF1,     vk::kShift,  vk::kControl,  vk::kAlt,
};

// What a key does with exactly these modifiers (Shift added to a motion extends it); nothing with
// Ctrl and Alt together, which is AltGr on some layouts.
struct Bound {
  Command command;
  bool extend;
};

FUZZ_ORACLE std::optional<Bound> CommandOf(std::uint16_t key, bool shift, bool ctrl, bool alt) {
  if (ctrl && alt)
    return std::nullopt;
  const auto motion = [&](Command plain, std::optional<Command> withCtrl) -> std::optional<Bound> {
    if (alt || (ctrl && !withCtrl))
      return std::nullopt;
    return Bound{ctrl ? *withCtrl : plain, shift};
  };
  const auto only = [&](bool wantShift, bool wantCtrl, bool wantAlt, Command command) {
    return shift == wantShift && ctrl == wantCtrl && alt == wantAlt
               ? std::optional(Bound{command, false})
               : std::nullopt;
  };
  const auto first = [](std::initializer_list<std::optional<Bound>> bounds) {
    for (const auto& bound : bounds)
      if (bound)
        return bound;
    return std::optional<Bound>();
  };
  switch (key) {
    case vk::kLeft:
      return motion(Command::CharLeft, Command::WordLeft);
    case vk::kRight:
      return motion(Command::CharRight, Command::WordRight);
    case vk::kUp:
      return motion(Command::LineUp, std::nullopt);
    case vk::kDown:
      return motion(Command::LineDown, std::nullopt);
    case vk::kPageUp:
      return motion(Command::PageUp, std::nullopt);
    case vk::kPageDown:
      return motion(Command::PageDown, std::nullopt);
    case vk::kHome:
      return motion(Command::LineStart, Command::TextStart);
    case vk::kEnd:
      return motion(Command::LineEnd, Command::TextEnd);
    case vk::kReturn:  // with Shift or with Ctrl too, never both
      return alt || (shift && ctrl) ? std::nullopt : std::optional(Bound{Command::NewLine, false});
    case vk::kBack:
      return first({only(false, false, false, Command::DeleteBack),
                    only(true, false, false, Command::DeleteBack),
                    only(false, true, false, Command::DeleteWordBack),
                    only(false, false, true, Command::Undo)});
    case vk::kDelete:
      return first({only(false, false, false, Command::DeleteForward),
                    only(false, true, false, Command::DeleteWordForward),
                    only(true, false, false, Command::Cut)});
    case vk::kInsert:
      return first(
          {only(false, true, false, Command::Copy), only(true, false, false, Command::Paste)});
    case vk::kF10:
      return only(true, false, false, Command::ContextMenu);
    case vk::kApps:
      return only(false, false, false, Command::ContextMenu);
    case 'A':
      return only(false, true, false, Command::SelectAll);
    case 'C':
      return only(false, true, false, Command::Copy);
    case 'X':
      return only(false, true, false, Command::Cut);
    case 'V':
      return only(false, true, false, Command::Paste);
    case 'Z':
      return first(
          {only(false, true, false, Command::Undo), only(true, true, false, Command::Redo)});
    case 'Y':
      return only(false, true, false, Command::Redo);
    default:
      return std::nullopt;
  }
}

// ---- Checks -------------------------------------------------------------------------------------

// memcmp tells libFuzzer nothing of buffers that are equal, and compares fast under ASan.
template <class Char>
FUZZ_ORACLE bool Same(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Char)) == 0);
}

FUZZ_ORACLE void CheckSame(MemoEditor& editor, const HeadlessMemoView& view, const Model& model) {
  const std::string& text = model.text;
  const TextBuffer& buffer = editor.Text();
  FUZZ_CHECK(buffer.Length() == text.size());
  const auto [first, second] = buffer.Pieces(0, text.size());
  FUZZ_CHECK(Same(std::string_view(text).substr(0, first.size()), first));
  FUZZ_CHECK(Same(std::string_view(text).substr(first.size()), second));
  FUZZ_CHECK(editor.Caret() == model.caret);
  FUZZ_CHECK(editor.Anchor() == model.anchor);
  const std::int64_t caretX = model.XOf(model.caret);
  FUZZ_CHECK(editor.XOf(editor.Caret()) == caretX * kUnit);
  const Range line = editor.LineRange(buffer.LineOf(model.caret));  // its width, as a view keeps it
  FUZZ_CHECK(line.to == model.LineEnd(model.caret));
  FUZZ_CHECK(editor.Measure().XOf(line.from, line.to) ==
             model.XAfter(model.caret, caretX, line.to) * kUnit);
  FUZZ_CHECK(editor.CanUndo() == model.CanUndo());
  FUZZ_CHECK(editor.CanRedo() == model.CanRedo());
  FUZZ_CHECK(editor.Pressed() == model.Pressed());
  FUZZ_CHECK(Same<char16_t>(view.clipboard, model.clipboard));
  FUZZ_CHECK(view.contextMenus == model.contextMenus);
  FUZZ_CHECK(Same<char>(editor.OfferedBytes(), model.offered));
}

// Runs `action` on the editor; a refusal past the longest length must be what the model expects.
template <class Action>
FUZZ_ORACLE void Expect(bool accepted, Action&& action) {
  bool refused = false;
  try {
    action();
  } catch (const std::length_error&) {
    refused = true;
  }
  FUZZ_CHECK(refused == !accepted);
}

constexpr std::size_t kLongestClipboard = 1024;

// A text of its own for SetText: bytes from the input (NUL included), or a short piece of them
// repeated into long lines, past the checkpoints of line measuring.
FUZZ_ORACLE std::string NewText(Input& input) {
  const unsigned choice = input.Byte();
  std::string piece = input.Bytes(choice % 64);
  if (choice < 224 || piece.empty())
    return piece;
  std::string text;
  for (std::size_t length = 4096 + input.Word() % 4096; text.size() < length;)
    text += piece;
  return text;
}

}  // namespace

extern "C" FUZZ_ORACLE int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  MemoEditor editor;
  HeadlessMemoView view;
  Advances bytesWide;
  bytesWide.of.fill(kUnit);
  editor.SetAdvances(bytesWide);
  editor.SetView(&view);
  Model model;
  // A short longest length, or one of 8 KiB: long enough for lines with checkpoints, short
  // enough that pastes upon pastes keep each check quick.
  const unsigned longest = input.Byte();
  model.maxLength = longest >= 128 ? longest - 128 : 8192;
  editor.SetMaxLength(model.maxLength);
  while (!input.Empty()) {
    const unsigned op = input.Byte();
    const auto position = [&] { return input.Word() % (model.text.size() + 2); };
    switch (op % 16) {
      case 0:
      case 1:
      case 2: {  // a key with modifiers
        const std::uint16_t key = kKeys[input.Byte() % std::size(kKeys)];
        const bool shift = op & 0x10, ctrl = op & 0x20, alt = op & 0x40;
        TShiftState state;
        if (shift)
          state.Include(ssShift);
        if (ctrl)
          state.Include(ssCtrl);
        if (alt)
          state.Include(ssAlt);
        const std::optional<Bound> bound = CommandOf(key, shift, ctrl, alt);
        bool taken = true;  // a refused edit was a key taken
        Expect(!bound || model.Run(bound->command, bound->extend),
               [&] { taken = editor.Key(key, state); });
        FUZZ_CHECK(taken == bound.has_value());
        break;
      }
      case 3: {  // a command as a menu or a view runs it
        const auto command = static_cast<Command>(input.Byte() % 24);
        const bool extend = op & 0x10;
        Expect(model.Run(command, extend), [&] { editor.Run(command, extend); });
        break;
      }
      case 4: {
        const std::u16string chars = input.Chars();
        Expect(model.Type(chars), [&] { editor.Type(chars); });
        break;
      }
      case 5: {
        const std::u16string chars = input.Chars();
        if (op & 0x10) {  // onto the clipboard, for the next paste
          view.clipboard = model.clipboard = chars;
          break;
        }
        Expect(model.Insert(chars), [&] { editor.Insert(chars); });
        break;
      }
      case 6: {
        const std::size_t from = position(), to = position();
        const std::u16string chars = input.Chars();
        model.Select(from, to);
        Expect(model.Insert(chars), [&] { editor.ReplaceChars({from, to}, chars); });
        break;
      }
      case 7: {
        const std::size_t anchor = position(), caret = position();
        editor.Select(anchor, caret);
        model.Select(anchor, caret);
        break;
      }
      case 8: {  // a press of one to three clicks; one may extend the selection
        const std::size_t at = position();
        const int clicks = 1 + static_cast<int>(op >> 4) % 3;
        const bool extend = clicks == 1 && (op & 0x80);
        editor.Press(at, clicks, extend);
        model.Press(at, clicks, extend);
        break;
      }
      case 9: {
        const std::size_t at = position();
        editor.DragTo(at);
        model.DragTo(at);
        break;
      }
      case 10:
        editor.Release();
        model.Release();
        break;
      case 11: {
        const std::size_t at = position();
        const bool copy = op & 0x10;
        Expect(model.MoveSelectionTo(at, copy), [&] { editor.MoveSelectionTo(at, copy); });
        break;
      }
      case 12: {
        const std::size_t at = position();
        const std::u16string chars = input.Chars();
        if (op & 0x10)
          Expect(model.DropAt(at, chars), [&] { editor.DropAt(at, chars); });
        else
          Expect(model.PasteAt(at, chars), [&] { editor.PasteAt(at, chars); });
        break;
      }
      case 13: {
        std::string text = NewText(input);
        const bool accepted = model.SetText(text);
        // The editor is given the text as the edit area's line list gives it: cut at a NUL.
        if (const void* nul = std::memchr(text.data(), '\0', text.size()))
          text.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
        FUZZ_CHECK(editor.SetText(std::move(text)) == accepted);
        break;
      }
      case 14:
        if (op & 0x10) {
          editor.Restart();
          model.Restart();
        } else {
          editor.CloseUndoGroup();
          model.CloseUndoGroup();
        }
        break;
      default:  // undo or redo, as the keys do
        Expect(true, [&] { editor.Run(op & 0x10 ? Command::Redo : Command::Undo); });
        model.Run(op & 0x10 ? Command::Redo : Command::Undo, false);
        break;
    }
    CheckSame(editor, view, model);
    // Another program takes over a long clipboard: each paste converts all of it again, and long
    // texts come in faster by moves and new texts.
    if (view.clipboard.size() > kLongestClipboard) {
      view.clipboard.resize(kLongestClipboard);
      model.clipboard.resize(kLongestClipboard);
    }
  }
  return 0;
}
