// The edit area view's state. Sections: the clipboard; glyphs; the editor's hooks; geometry and
// scrolling; the caret and the text around it.
#include "MemoViewState.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>

#include <QFontMetrics>

#include <algorithm>
#include <climits>
#include <new>

#include "AccessibleText.h"
#include "SelectionOffer.h"

namespace {

constexpr int kHorizontalStep = 20;  // pixels a click on a scroll bar arrow moves

// Viewport coordinates, held within int range for places far off the screen.
int OnScreen(std::int64_t coordinate) {
  return static_cast<int>(std::clamp<std::int64_t>(coordinate, -(1 << 30), 1 << 30));
}

}  // namespace

// ---- The clipboard ------------------------------------------------------------------------------

// The program's own text is characters already, taken as they are; another program's is what it
// offers (OfferedText).
QString TextOnClipboard(QClipboard::Mode mode) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard->mimeData(mode);
  if (!data)
    return {};
  if (mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection())
    return data->text();
  return OfferedText(*data).value_or(QString());
}

// ---- Glyphs -------------------------------------------------------------------------------------

Glyphs GlyphsFor(const QFont& font) {
  Glyphs glyphs;
  glyphs.font = QRawFont::fromFont(font);
  std::array<char, 256> bytes{};
  for (int byte = 0; byte < 256; ++byte)
    bytes[byte] = static_cast<char>(byte);
  std::array<char16_t, 256> chars{};
  WidenCp1250(std::string_view(bytes.data(), bytes.size()), chars.data());
  const QList<quint32> indexes = glyphs.font.glyphIndexesForString(
      QString::fromUtf16(chars.data(), static_cast<qsizetype>(chars.size())));
  const QList<QPointF> advances = glyphs.font.advancesForGlyphIndexes(indexes);
  for (qsizetype byte = 0; byte < std::min<qsizetype>(indexes.size(), 256); ++byte) {
    glyphs.index[byte] = indexes[byte];
    glyphs.advances.of[byte] = std::max<Fixed>(0, qRound64(advances.value(byte).x() * kUnit));
  }
  const QFontMetrics metrics(font);
  glyphs.ascent = metrics.ascent();
  glyphs.lineHeight = std::max(1, metrics.lineSpacing());
  return glyphs;
}

// ---- The editor's hooks -------------------------------------------------------------------------

void MemoView::State::CaretMoved(bool moved, bool selectionChanged) noexcept {
  ScrollToCaret();
  RestartBlink();
  view.viewport()->update();
  if (view.hasFocus())
    QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
  TellCaretAndSelection(moved, selectionChanged);
}

namespace {

// A screen reader is told the text of a change up to this many bytes of it: the news of a larger
// one (a long paste, an open) carries its start. A whole large text in one message on the
// accessibility bus would cost its size several times over in memory, and a message past D-Bus's
// limit of 128 MiB cuts the program off the bus.
constexpr std::size_t kToldBytes = std::size_t{1} << 20;

Range Told(const TextBuffer& text, Range range) {
  return {range.from, text.Snap(std::min(range.to, range.from + kToldBytes))};
}

}  // namespace

// An edit that reaches into the widest line may narrow it: the sideways range then covers the
// lines measured from then on. An edit before it moves it. Screen readers hear what went and what
// came, in characters; the text that goes is read before it goes, and only while they listen.
void MemoView::State::TextChanging(Range range) noexcept {
  const Range widestLine = editor.LineRange(text.LineOf(std::min(widestStart, text.Length())));
  widestEdited = range.from <= widestLine.to && range.to >= widestLine.from;
  goingLength = range.to - range.from;
  going.emplace();
  if (!QAccessible::isActive())
    return;
  try {
    *going = editor.CharsIn(Told(text, range));
  } catch (const std::bad_alloc&) {
    // The screen reader misses what went; the edit itself goes on.
  }
}

void MemoView::State::TextChanged(Range placed) noexcept {
  if (widestEdited)
    ForgetWidths();
  else if (placed.from < widestStart)
    widestStart += (placed.to - placed.from) - goingLength;  // modulo 2^64
  const std::size_t last = text.LineOf(placed.to);
  for (std::size_t line = text.LineOf(placed.from); line <= last; ++line)
    Widen(editor.LineRange(line));
  UpdateScrollBars();
  if (going)
    TellTextChange(*going, placed);
  going.reset();
}

// A text loaded again as it was changes no character: screen readers hear of a new text only.
void MemoView::State::TextReplaced() noexcept {
  GiveUpSelection();
  preedit.clear();
  preeditWidth = 0;
  preeditCaret = 0;
  ForgetWidths();
  UpdateScrollBars();
  view.verticalScrollBar()->setValue(0);
  view.horizontalScrollBar()->setValue(0);
  RestartBlink();
  view.viewport()->update();
  if (going)
    TellTextChange(*going, {0, text.Length()});
  going.reset();
}

// Offers the selection as the X primary selection, where the system has one. Its text is made
// when another program asks for it: what the editor offers then.
void MemoView::State::OfferSelection() noexcept {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard->supportsSelection())
    return;
  try {
    const std::weak_ptr<const bool> alive = lifetime;
    auto offer = std::make_unique<SelectionOffer>([alive, this]() -> QString {
      if (alive.expired())
        return {};
      return ToQString(OutsideCharsOf(editor.OfferedBytes()));
    });
    clipboard->setMimeData(offer.release(), QClipboard::Selection);
  } catch (const std::bad_alloc&) {
    // Another program's middle click finds the selection offered before.
  }
}

// With nothing left to offer, the X selection that this view owns goes back to no one, rather than
// offering an empty text.
void MemoView::State::GiveUpSelection() noexcept {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (editor.Offers() || !clipboard->ownsSelection() ||
      !dynamic_cast<const SelectionOffer*>(clipboard->mimeData(QClipboard::Selection)))
    return;
  clipboard->clear(QClipboard::Selection);
}

std::u16string MemoView::State::ClipboardText() {
  return std::u16string(CharsOf(TextOnClipboard(QClipboard::Clipboard)));
}

void MemoView::State::PutOnClipboard(const std::u16string& chars) {
  QGuiApplication::clipboard()->setText(ToQString(chars));
}

void MemoView::State::ScrollLines(std::int64_t lines) {
  QScrollBar* vertical = view.verticalScrollBar();
  vertical->setValue(static_cast<int>(std::clamp<std::int64_t>(
      vertical->value() + lines, vertical->minimum(), vertical->maximum())));
}

void MemoView::State::OpenContextMenu() {
  view.OpenContextMenuAt(std::nullopt);
}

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

int MemoView::State::ViewX(Fixed x) const {
  return OnScreen(kMargin + (x - ScrollX()) / kUnit);
}

int MemoView::State::ViewY(std::size_t line) const {
  const std::int64_t rows = static_cast<std::int64_t>(line) - static_cast<std::int64_t>(TopLine());
  return OnScreen(kMargin + rows * glyphs.lineHeight);
}

QRect MemoView::State::RectOf(std::size_t position) {
  position = text.Snap(position);
  const std::size_t line = text.LineOf(position);
  const Range range = editor.LineRange(line);
  const Fixed x = editor.Measure().XOf(range.from, position);
  int width = kCaretWidth;
  if (position < range.to) {
    const auto byte = static_cast<unsigned char>(text.At(position));
    width =
        std::max<int>(kCaretWidth, static_cast<int>((glyphs.advances.After(byte, x) - x) / kUnit));
  }
  return {ViewX(x), ViewY(line), width, glyphs.lineHeight};
}

// The position nearest `point`, or with `nearest` false that of the character under it.
std::size_t MemoView::State::PositionAt(QPoint point, bool nearest) {
  const std::size_t lines = text.LineCount();
  // The margin above the first row is that row's; above the view lie the lines before it.
  const int row = point.y() >= 0 ? std::max(0, point.y() - kMargin) / glyphs.lineHeight
                                 : (point.y() - kMargin) / glyphs.lineHeight - 1;
  const auto line = static_cast<std::size_t>(std::clamp<std::int64_t>(
      static_cast<std::int64_t>(TopLine()) + row, 0, static_cast<std::int64_t>(lines - 1)));
  const Range range = editor.LineRange(line);
  const Fixed x = std::max<Fixed>(0, ScrollX() + Fixed{point.x() - kMargin} * kUnit);
  return editor.Measure().At(range.from, range.to, x, nearest).position;
}

void MemoView::State::UpdateScrollBars() {
  QScrollBar* vertical = view.verticalScrollBar();
  const auto lines = static_cast<int>(std::min<std::size_t>(text.LineCount(), INT_MAX));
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

// Takes the width of `line` into the horizontal range; true when the range grew.
bool MemoView::State::Widen(Range line) {
  const Fixed width = editor.Measure().XOf(line.from, line.to);
  if (width <= widest)
    return false;
  widest = width;
  widestStart = line.from;
  return true;
}

void MemoView::State::ScrollToCaret() {
  const std::size_t line = text.LineOf(editor.Caret());
  const std::size_t top = TopLine();
  const auto visible = static_cast<std::size_t>(VisibleLines());
  QScrollBar* vertical = view.verticalScrollBar();
  if (line < top)
    vertical->setValue(static_cast<int>(line));
  else if (line >= top + visible)
    vertical->setValue(static_cast<int>(std::min<std::size_t>(line - visible + 1, INT_MAX)));
  if (Widen(editor.LineRange(line)))
    UpdateScrollBars();
  const Fixed x = editor.XOf(editor.Caret()) / kUnit;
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

// ---- The caret and the text around it ----------------------------------------------------------

// Tells screen readers where the caret and the selection are now. Like the X selection's offer,
// this is news about a change already made: running out of memory for it loses only the news,
// never the change, nor reports the change as failed.
void MemoView::State::TellCaretAndSelection(bool moved, bool selectionChanged) noexcept {
  if (!QAccessible::isActive())
    return;
  try {
    if (selectionChanged) {
      const Range selected = editor.Selection();
      QAccessibleTextSelectionEvent event(&view, accessible_text::OffsetOf(text, selected.from),
                                          accessible_text::OffsetOf(text, selected.to));
      event.setCursorPosition(accessible_text::OffsetOf(text, editor.Caret()));
      QAccessible::updateAccessibility(&event);
    }
    if (moved) {
      QAccessibleTextCursorEvent event(&view, accessible_text::OffsetOf(text, editor.Caret()));
      QAccessible::updateAccessibility(&event);
    }
  } catch (const std::bad_alloc&) {
    // Only the news is lost.
  }
}

// Tells screen readers that `removed` went and the text at `placed` came in its place.
void MemoView::State::TellTextChange(const std::u16string& removed, Range placed) noexcept {
  if (!QAccessible::isActive())
    return;
  try {
    const int offset = accessible_text::OffsetOf(text, placed.from);
    if (!removed.empty()) {
      QAccessibleTextRemoveEvent event(&view, offset, ToQString(removed));
      QAccessible::updateAccessibility(&event);
    }
    if (placed.from != placed.to) {
      QAccessibleTextInsertEvent event(&view, offset,
                                       ToQString(editor.CharsIn(Told(text, placed))));
      QAccessible::updateAccessibility(&event);
    }
  } catch (const std::bad_alloc&) {
    // The screen reader misses this change; the text itself is complete.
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

// The text an input method composes now, its width and where its cursor stands in it.
void MemoView::State::SetPreedit(const QInputMethodEvent& event) {
  preedit = event.preeditString();
  qsizetype cursor = preedit.size();
  for (const QInputMethodEvent::Attribute& attribute : event.attributes())
    if (attribute.type == QInputMethodEvent::Cursor)
      cursor = std::clamp<qsizetype>(attribute.start, 0, preedit.size());
  const QFontMetricsF metrics(view.font());
  preeditWidth = qRound64(metrics.horizontalAdvance(preedit) * kUnit);
  preeditCaret = qRound(metrics.horizontalAdvance(preedit.left(cursor)));
}

// The window of the caret's line that an input method sees around the caret.
Range MemoView::State::Surrounding() {
  const std::size_t caret = editor.Caret();
  const Range line = editor.LineRange(text.LineOf(caret));
  return {std::max(line.from, caret > kSurrounding ? caret - kSurrounding : 0),
          std::min(line.to, caret + kSurrounding)};
}
