// The edit area view's state. Sections: geometry and scrolling; the caret and the selection;
// editing; the whole text.
#include "MemoViewState.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QScrollBar>
#include <QStyleHints>

#include <climits>

#include "MemoAccessible.h"
#include "SelectionOffer.h"

namespace {

constexpr int kHorizontalStep = 20;  // pixels a click on a scroll bar arrow moves

// Viewport coordinates, held within int range for places far off the screen.
int OnScreen(std::int64_t coordinate) {
  return static_cast<int>(std::clamp<std::int64_t>(coordinate, -(1 << 30), 1 << 30));
}

}  // namespace

// ---- Geometry and scrolling ---------------------------------------------------------------------

std::size_t MemoView::State::TopLine() const {
  return static_cast<std::size_t>(view.verticalScrollBar()->value());
}

Fixed MemoView::State::ScrollX() const {
  return view.horizontalScrollBar()->value() * horizontalUnit * kUnit;
}

int MemoView::State::VisibleLines() const {
  return std::max(1, (view.viewport()->height() - 2 * kMargin) / glyphs.lineHeight);
}

Fixed MemoView::State::XOf(std::size_t position) {
  const Range line = LineRange(buffer.LineOf(position));
  return measure.XOf(line.from, position);
}

int MemoView::State::ViewX(Fixed x) const {
  return OnScreen(kMargin + (x - ScrollX()) / kUnit);
}

int MemoView::State::ViewY(std::size_t line) const {
  const std::int64_t rows = static_cast<std::int64_t>(line) - static_cast<std::int64_t>(TopLine());
  return OnScreen(kMargin + rows * glyphs.lineHeight);
}

QRect MemoView::State::RectOf(std::size_t position) {
  position = buffer.Snap(position);
  const std::size_t line = buffer.LineOf(position);
  const Range range = LineRange(line);
  const Fixed x = measure.XOf(range.from, position);
  int width = kCaretWidth;
  if (position < range.to) {
    const auto byte = static_cast<unsigned char>(buffer.At(position));
    width = std::max<int>(kCaretWidth, static_cast<int>((glyphs.After(byte, x) - x) / kUnit));
  }
  return {ViewX(x), ViewY(line), width, glyphs.lineHeight};
}

// The position nearest `point`, or with `nearest` false that of the character under it.
std::size_t MemoView::State::PositionAt(QPoint point, bool nearest) {
  const std::size_t lines = buffer.LineCount();
  const int row = (point.y() - kMargin) / glyphs.lineHeight - (point.y() < kMargin ? 1 : 0);
  const auto line = static_cast<std::size_t>(std::clamp<std::int64_t>(
      static_cast<std::int64_t>(TopLine()) + row, 0, static_cast<std::int64_t>(lines - 1)));
  const Range range = LineRange(line);
  const Fixed x = std::max<Fixed>(0, ScrollX() + Fixed{point.x() - kMargin} * kUnit);
  return measure.At(range.from, range.to, x, nearest).position;
}

void MemoView::State::UpdateScrollBars() {
  QScrollBar* vertical = view.verticalScrollBar();
  const auto lines = static_cast<int>(std::min<std::size_t>(buffer.LineCount(), INT_MAX));
  vertical->setRange(0, std::max(0, lines - VisibleLines()));
  vertical->setPageStep(VisibleLines());
  vertical->setSingleStep(1);
  const int viewWidth = view.viewport()->width();
  const Fixed over = std::max<Fixed>(0, widest / kUnit + 2 * kMargin + kCaretWidth - viewWidth);
  horizontalUnit = over / INT_MAX + 1;
  QScrollBar* horizontal = view.horizontalScrollBar();
  horizontal->setRange(0, static_cast<int>(over / horizontalUnit));
  horizontal->setPageStep(std::max(1, static_cast<int>(viewWidth / horizontalUnit)));
  horizontal->setSingleStep(std::max(1, static_cast<int>(kHorizontalStep / horizontalUnit)));
}

// Takes a line's width into the horizontal range; true when the range grew.
bool MemoView::State::Widen(Fixed lineWidth) {
  if (lineWidth <= widest)
    return false;
  widest = lineWidth;
  return true;
}

void MemoView::State::ScrollToCaret() {
  const std::size_t line = buffer.LineOf(caret);
  const std::size_t top = TopLine();
  const auto visible = static_cast<std::size_t>(VisibleLines());
  QScrollBar* vertical = view.verticalScrollBar();
  if (line < top)
    vertical->setValue(static_cast<int>(line));
  else if (line >= top + visible)
    vertical->setValue(static_cast<int>(std::min<std::size_t>(line - visible + 1, INT_MAX)));
  const Range caretLine = LineRange(line);
  if (Widen(measure.XOf(caretLine.from, caretLine.to)))
    UpdateScrollBars();
  const Fixed x = XOf(caret) / kUnit;
  const Fixed room = view.viewport()->width() - 2 * kMargin - kCaretWidth;
  const Fixed scrolled = ScrollX() / kUnit;
  Fixed wanted = scrolled;
  if (x < scrolled)
    wanted = x;
  else if (x > scrolled + room)
    wanted = x - room;
  if (wanted != scrolled)
    view.horizontalScrollBar()->setValue(
        static_cast<int>((wanted + horizontalUnit - 1) / horizontalUnit));
}

// ---- The caret and the selection ----------------------------------------------------------------

// Selects from `newAnchor` to `newCaret`. A caret moved by anything but an edit ends the
// typing that the next edit could join.
void MemoView::State::Select(std::size_t newAnchor, std::size_t newCaret, bool keepWantedX,
                             bool byEdit) {
  newAnchor = buffer.Snap(std::min(newAnchor, buffer.Length()));
  newCaret = buffer.Snap(std::min(newCaret, buffer.Length()));
  const bool moved = newCaret != caret;
  const bool selectionChanged = Ordered(newAnchor, newCaret) != Selection();
  anchor = newAnchor;
  caret = newCaret;
  if (!keepWantedX)
    wantedX.reset();
  if (moved && !byEdit)
    buffer.CloseUndoGroup();
  ScrollToCaret();
  RestartBlink();
  view.viewport()->update();
  if (view.hasFocus())
    QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
  if (selectionChanged && anchor != caret && !selectingWithMouse)
    OfferSelection();
  TellCaretAndSelection(moved, selectionChanged);
}

// Tells screen readers where the caret and the selection are now. Like the X selection's offer,
// this is news about a change already made: running out of memory for it loses only the news,
// never the change, nor reports the change as failed.
void MemoView::State::TellCaretAndSelection(bool moved, bool selectionChanged) noexcept {
  if (!QAccessible::isActive())
    return;
  try {
    if (selectionChanged) {
      const Range selected = Selection();
      QAccessibleTextSelectionEvent event(&view, AccessibleOffsetOf(buffer, selected.from),
                                          AccessibleOffsetOf(buffer, selected.to));
      event.setCursorPosition(AccessibleOffsetOf(buffer, caret));
      QAccessible::updateAccessibility(&event);
    }
    if (moved) {
      QAccessibleTextCursorEvent event(&view, AccessibleOffsetOf(buffer, caret));
      QAccessible::updateAccessibility(&event);
    }
  } catch (const std::bad_alloc&) {
    // Only the news is lost.
  }
}

// Offers the selection as the X primary selection, where the system has one: the bytes
// selected now, or, once the text has changed since, the selection as it is then.
void MemoView::State::OfferSelection() noexcept {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (caret == anchor || !clipboard->supportsSelection())
    return;
  try {
    const std::weak_ptr<const bool> alive = lifetime;
    auto offer = std::make_unique<SelectionOffer>(
        [alive, this, offered = Selection(), at = edits]() -> QString {
          if (alive.expired())
            return {};
          return ToQString(CharsIn(edits == at ? offered : Selection()));
        });
    clipboard->setMimeData(offer.release(), QClipboard::Selection);
  } catch (const std::bad_alloc&) {
    // Another program's middle click finds the selection offered before.
  }
}

void MemoView::State::RestartBlink() {
  caretShown = true;
  const int period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
  if (view.hasFocus() && period > 0)
    blink.start(period);
  else
    blink.stop();
}

void MemoView::State::Blink() {
  caretShown = !caretShown;
  view.viewport()->update(CaretRect());
}

// ---- Editing ----------------------------------------------------------------------------------

// Replaces `range` by `bytes` as one edit of `kind` and puts the caret after them. A failure
// (std::bad_alloc, std::length_error) leaves everything as it was.
void MemoView::State::Edit(Range range, std::string_view bytes, EditKind kind) {
  range = {buffer.Snap(range.from), buffer.Snap(range.to)};
  if (range.from == range.to && bytes.empty())
    return;
  const Range placed = Apply(range, [&] { return buffer.Replace(range, bytes, kind); });
  Select(placed.to, placed.to, false, true);
}

// Replaces the bytes of `range` by what `change` puts there (an edit, an undo, a redo) and gives
// where those are now. Screen readers hear what went and what came, in characters; the text that
// goes is read before it goes, and only while they listen.
Range MemoView::State::Apply(Range range, const std::function<Range()>& change) {
  const bool tell = QAccessible::isActive();
  const std::u16string removed = tell ? CharsIn(range) : std::u16string();
  const Range placed = change();
  Changed(placed);
  if (!tell)
    return placed;
  try {
    const int offset = AccessibleOffsetOf(buffer, placed.from);
    if (!removed.empty()) {
      QAccessibleTextRemoveEvent event(&view, offset, ToQString(removed));
      QAccessible::updateAccessibility(&event);
    }
    if (placed.from != placed.to) {
      QAccessibleTextInsertEvent event(&view, offset, ToQString(CharsIn(placed)));
      QAccessible::updateAccessibility(&event);
    }
  } catch (const std::bad_alloc&) {
    // The screen reader misses this change; the text itself is complete.
  }
  return placed;
}

// After a change that left the text at `placed` new from placed.from on.
void MemoView::State::Changed(Range placed) noexcept {
  ++edits;
  measure.Edited(placed.from);
  const std::size_t last = buffer.LineOf(placed.to);
  for (std::size_t line = buffer.LineOf(placed.from); line <= last; ++line) {
    const Range range = LineRange(line);
    Widen(measure.XOf(range.from, range.to));
  }
  UpdateScrollBars();
}

void MemoView::State::UndoOrRedo(bool undo) {
  if (undo ? !buffer.CanUndo() : !buffer.CanRedo())
    return;
  const Range placed = Apply(undo ? buffer.UndoRange() : buffer.RedoRange(),
                             [&] { return undo ? buffer.Undo() : buffer.Redo(); });
  Select(placed.from, placed.to);
}

void MemoView::State::Copy() const {
  if (caret != anchor)
    QGuiApplication::clipboard()->setText(ToQString(CharsIn(Selection())));
}

void MemoView::State::Cut() {
  if (caret == anchor)
    return;
  Copy();
  ReplaceSelection({}, EditKind::Other);
}

void MemoView::State::Paste(QClipboard::Mode mode) {
  const QString text = QGuiApplication::clipboard()->text(mode);
  if (!text.isEmpty())
    Enter(text, EditKind::Other);
}

// ---- The whole text -----------------------------------------------------------------------------

// The window of the caret's line that an input method sees around the caret.
Range MemoView::State::Surrounding() {
  const Range line = LineRange(buffer.LineOf(caret));
  return {std::max(line.from, caret > kSurrounding ? caret - kSurrounding : 0),
          std::min(line.to, caret + kSurrounding)};
}
