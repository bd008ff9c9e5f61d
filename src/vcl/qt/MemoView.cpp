// The edit area's view on Qt: what it is made of and how it draws. Sections: the view's operations;
// painting. Its state and the operations on it are in MemoViewState.cpp, the glyphs and line
// measuring in LineMeasure.cpp, and the handlers of keys, the mouse, the context menu, input
// methods and drops in MemoViewInput.cpp.
#include "MemoView.h"

#include <QAccessible>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>

#include <memory>
#include <new>

#include "MemoViewState.h"

// ---- The view's operations ----------------------------------------------------------------------

MemoView::MemoView(TMemo& memo, MemoEditor& editor, QWidget* parent)
    : QAbstractScrollArea(parent),
      editor_(editor),
      state_(std::make_unique<State>(*this, memo, editor)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAcceptDrops(true);
  QObject::connect(&state_->blink, &QTimer::timeout, this, [this] { state_->Blink(); });
  QObject::connect(&state_->dragScroll, &QTimer::timeout, this, [this] {
    // The same point outside lies further on each time the view has scrolled towards it.
    Act([this] { editor_.DragTo(state_->PositionAt(state_->dragPoint)); });
  });
  LookChanged();
  editor_.SetView(state_.get());
}

MemoView::~MemoView() {
  editor_.SetView(nullptr);
}

QRect MemoView::CharacterRect(std::size_t position) const {
  return state_->RectOf(position);
}

std::size_t MemoView::PositionAt(QPoint point) const {
  return state_->PositionAt(point);
}

QColor MemoView::BackgroundColour() const {
  return ToQColor(state_->memo.Color());
}

QColor MemoView::TextColour() const {
  return ToQColor(state_->memo.Font().Color());
}

void MemoView::LookChanged() {
  State& state = *state_;
  const QFont font = FontFor(state.memo.Font());
  if (font != this->font() || !state.glyphs.font.isValid()) {
    setFont(font);
    state.glyphs = GlyphsFor(font);
    editor_.SetAdvances(state.glyphs.advances);
    state.ForgetWidths();
    state.UpdateScrollBars();
  }
  viewport()->update();
}

// Running out of memory is caught here because an exception must not pass through Qt's event
// handling.
void MemoView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  try {
    state_->Paint(painter, event->rect());
  } catch (const std::bad_alloc&) {
    // This frame stays unfinished; the next repaint draws it again.
  }
}

void MemoView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  state_->UpdateScrollBars();
}

// The distances are not used to shift the picture: the vertical bar counts lines, not pixels, and
// Paint works out everything from the current scroll position.
void MemoView::scrollContentsBy(int, int) {
  viewport()->update();
}

void MemoView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  state_->menuOpen = false;
  state_->RestartBlink();
  viewport()->update();
}

void MemoView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  state_->menuOpen = event->reason() == Qt::PopupFocusReason;
  state_->blink.stop();
  editor_.CloseUndoGroup();
  viewport()->update();
}

// ---- Painting -----------------------------------------------------------------------------------

void MemoView::State::Paint(QPainter& painter, const QRect& area) {
  const QColor background = view.BackgroundColour();
  const QColor textColour = view.TextColour();
  painter.fillRect(area, background);
  const bool showSelection =
      editor.HasSelection() && (view.hasFocus() || menuOpen || !memo.HideSelection);
  const Range selected = showSelection ? editor.Selection() : Range{};
  const Advances& advances = glyphs.advances;
  const QPalette& palette = view.palette();
  const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
  const QColor highlighted = palette.color(QPalette::Active, QPalette::HighlightedText);

  const Fixed scrollX = ScrollX();
  const Fixed left = std::max<Fixed>(0, scrollX + Fixed{area.left() - kMargin} * kUnit);
  const Fixed right = scrollX + Fixed{area.right() + 1 - kMargin} * kUnit;
  const int firstRow = std::max(0, (area.top() - kMargin) / glyphs.lineHeight);
  const int lastRow = std::max(0, (area.bottom() - kMargin) / glyphs.lineHeight);
  const std::size_t lines = text.LineCount();
  const std::size_t caretLine = text.LineOf(editor.Caret());
  std::vector<quint32> plain, chosen;
  std::vector<QPointF> plainAt, chosenAt;
  bool grew = false;
  for (int row = firstRow; row <= lastRow; ++row) {
    const std::size_t line = TopLine() + static_cast<std::size_t>(row);
    if (line >= lines)
      break;
    const Range range = editor.LineRange(line);
    grew = Widen(range) || grew;
    const int top = kMargin + row * glyphs.lineHeight;
    const qreal baseline = top + glyphs.ascent;
    // On the caret's line, the text an input method is composing stands at the caret and pushes
    // the characters after it right.
    const bool composing = !preedit.isEmpty() && line == caretLine;
    const std::size_t pushedFrom = composing ? editor.Caret() : SIZE_MAX;
    const auto shownX = [&](Spot spot) {
      return spot.position >= pushedFrom ? spot.x + preeditWidth : spot.x;
    };
    Spot at = editor.Measure().At(
        range.from, range.to, composing ? std::max<Fixed>(0, left - preeditWidth) : left, false);
    const std::size_t firstShown = at.position;
    // The part of the selection on this line, and whether it goes on past the line's end.
    const std::size_t selectedFrom = std::max(selected.from, range.from);
    const std::size_t selectedTo = std::min(selected.to, range.to);
    const bool breakSelected = selected.from <= range.to && selected.to > range.to;
    Fixed fromX = left, toX = right;
    const auto note = [&] {
      if (at.position == selectedFrom)
        fromX = shownX(at);
      if (at.position == selectedTo)
        toX = shownX(at);
    };
    plain.clear();
    plainAt.clear();
    chosen.clear();
    chosenAt.clear();
    const auto [first, second] = text.Pieces(at.position, range.to);
    for (const std::string_view piece : {first, second})
      for (const char character : piece) {
        if (shownX(at) >= right)
          break;
        note();
        const auto byte = static_cast<unsigned char>(character);
        if (byte != '\t') {
          const bool isSelected = at.position >= selected.from && at.position < selected.to;
          const QPointF point(kMargin + qRound64((shownX(at) - scrollX) / qreal(kUnit)), baseline);
          (isSelected ? chosen : plain).push_back(glyphs.index[byte]);
          (isSelected ? chosenAt : plainAt).push_back(point);
        }
        at = {at.position + 1, advances.After(byte, at.x)};
      }
    note();
    if (breakSelected && at.position == range.to)
      toX = shownX(at) + advances.of[' '];  // a selected line break shows as a space's width
    const bool selectionShown = (selectedFrom < selectedTo || breakSelected) &&
                                selectedTo >= firstShown && selectedFrom <= at.position;
    if (selectionShown && toX > fromX)
      painter.fillRect(
          QRect(ViewX(fromX), top, static_cast<int>((toX - fromX) / kUnit), glyphs.lineHeight),
          highlight);
    DrawGlyphs(painter, plain, plainAt, textColour);
    DrawGlyphs(painter, chosen, chosenAt, highlighted);
  }

  if (grew)  // the scroll bars change after this paint, not inside it
    QTimer::singleShot(0, &view, [this] { UpdateScrollBars(); });

  if (!preedit.isEmpty())
    PaintPreedit(painter, textColour);
  const QRect caretRect = CaretRect();
  if (view.hasFocus() && caretShown && caretRect.intersects(area))
    painter.fillRect(caretRect, textColour);
  if (dropAt)
    painter.fillRect(QRect(RectOf(*dropAt).topLeft(), caretRect.size()), textColour);
}

void MemoView::State::DrawGlyphs(QPainter& painter, const std::vector<quint32>& indexes,
                                 const std::vector<QPointF>& positions, const QColor& colour) {
  if (indexes.empty())
    return;
  // setRawData keeps pointers and copies nothing, so both vectors must stay unchanged until the
  // run is drawn. The positions already are viewport points on the baseline, which is why the run
  // is drawn at (0, 0).
  QGlyphRun run;
  run.setRawFont(glyphs.font);
  run.setRawData(indexes.data(), positions.data(), static_cast<int>(indexes.size()));
  painter.setPen(colour);
  painter.drawGlyphRun(QPointF(0, 0), run);
}

// The text an input method is composing, at the caret in the room made for it, underlined.
void MemoView::State::PaintPreedit(QPainter& painter, const QColor& textColour) {
  const QPoint start = RectOf(editor.Caret()).topLeft();
  const int width = static_cast<int>(preeditWidth / kUnit);
  painter.setFont(view.font());
  painter.setPen(textColour);
  const int baseline = start.y() + glyphs.ascent;
  painter.drawText(QPoint(start.x(), baseline), preedit);
  painter.drawLine(start.x(), baseline + 2, start.x() + width, baseline + 2);
}
