// The edit area view's state and the operations on it that keys, the mouse and the other edges
// share. Sections: constants and helpers; the state (geometry and scrolling, the caret and the
// selection, editing, the editing keys, painting, the whole text).
#pragma once

#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage1250.h"
#include "LineMeasure.h"
#include "MemoView.h"
#include "QtCommon.h"
#include "SysUtils.h"

// ---- Constants and helpers ----------------------------------------------------------------------

constexpr int kMargin = 4;  // pixels between the frame and the text
constexpr int kCaretWidth = 1;
constexpr std::size_t kSurrounding = 1024;  // bytes each side of the caret an input method sees

using Range = TextBuffer::Range;
using EditKind = TextBuffer::EditKind;

inline Range Ordered(std::size_t a, std::size_t b) {
  return {std::min(a, b), std::max(a, b)};
}

inline QString ToQString(const std::u16string& chars) {
  return QString::fromUtf16(chars.data(), static_cast<qsizetype>(chars.size()));
}

inline std::u16string_view CharsOf(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Runs what the user asked for. Running out of memory, or of the room the text may take, leaves
// the text as it was and is told in plain words; any other failure is shown as it is.
template <class Action>
void Act(Action&& action) noexcept {
  Guarded([&] {
    try {
      action();
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory("Not enough memory for this: the text is as it was.");
    } catch (const std::length_error&) {
      throw EOutOfMemory("The text cannot grow any longer: it is as it was.");
    }
  });
}

// ---- The view's state ---------------------------------------------------------------------------
// The vertical scroll bar counts lines, the horizontal one pixels (in units of several pixels when
// a line is wider than the bar's int range) up to the widest line measured so far: lines are
// measured as they are drawn, edited or reached by the caret, never all at once.

struct MemoView::State {
  State(MemoView& owner, TMemo& edited, TextBuffer& text)
      : view(owner), memo(edited), buffer(text), measure(text, glyphs) {}

  MemoView& view;
  TMemo& memo;
  TextBuffer& buffer;
  Glyphs glyphs;
  LineMeasure measure;
  std::size_t caret = 0;
  std::size_t anchor = 0;
  std::optional<Fixed> wantedX;  // the x that Up and Down keep to
  // The widest line measured since the text was replaced, which the horizontal range covers. A
  // line is measured when it is drawn, edited or reached by the caret: opening a large file costs
  // no pass over its text, and the range grows as wider lines come into view.
  Fixed widest = 0;
  Fixed horizontalUnit = 1;  // pixels per step of the horizontal scroll bar
  std::uint64_t edits = 0;   // counts the changes of the text
  bool caretShown = true;
  bool selectingWithMouse = false;
  QTimer dragScroll;      // while a drag-select is held outside the view: scrolls it on
  QPoint dragPoint;       // where that mouse is, in the viewport
  bool menuOpen = false;  // a popup such as the context menu took the focus for a while
  QTimer blink;
  QString preedit;                    // an input method's text being composed at the caret
  std::optional<std::size_t> dropAt;  // where dragged text would land
  // Ends with this state, before the view's QObject: the X selection's offer, which may outlive
  // both, reads the text only while it lasts.
  std::shared_ptr<const bool> lifetime = std::make_shared<const bool>();

  // ---- Geometry and scrolling
  std::size_t TopLine() const;
  Fixed ScrollX() const;
  int VisibleLines() const;
  Range LineRange(std::size_t line) const { return {buffer.LineStart(line), buffer.LineEnd(line)}; }
  Fixed XOf(std::size_t position);
  int ViewX(Fixed x) const;
  int ViewY(std::size_t line) const;
  QRect RectOf(std::size_t position);
  QRect CaretRect() { return {RectOf(caret).topLeft(), QSize(kCaretWidth, glyphs.lineHeight)}; }
  // The position nearest `point`, or with `nearest` false that of the character under it.
  std::size_t PositionAt(QPoint point, bool nearest = true);
  void UpdateScrollBars();
  bool Widen(Fixed lineWidth);
  void ScrollToCaret();

  // ---- The caret and the selection
  Range Selection() const { return Ordered(anchor, caret); }
  std::u16string CharsIn(Range range) const {
    return OutsideCharsOf(buffer.Text(range.from, range.to));
  }
  void Select(std::size_t newAnchor, std::size_t newCaret, bool keepWantedX = false,
              bool byEdit = false);
  void TellCaretAndSelection(bool moved, bool selectionChanged) noexcept;
  void OfferSelection() noexcept;
  void RestartBlink();
  void Blink();

  // ---- Editing
  void Edit(Range range, std::string_view bytes, EditKind kind);
  void Changed(Range placed) noexcept;
  Range Apply(Range range, const std::function<Range()>& change);
  void ReplaceSelection(std::string_view bytes, EditKind kind) { Edit(Selection(), bytes, kind); }
  // Characters entering from outside (a key, the clipboard, a drop, an input method, an assistive
  // tool) replace the selection through the table: line breaks as CR LF, cut at a NUL.
  void Enter(const QString& chars, EditKind kind) {
    ReplaceSelection(DocumentBytesFrom(CharsOf(chars)), kind);
  }
  void UndoOrRedo(bool undo);
  void Copy() const;
  void Cut();
  void Paste(QClipboard::Mode mode);

  // ---- The editing keys
  void MoveTo(std::size_t position, bool extend, bool keepWantedX = false) {
    Select(extend ? anchor : position, position, keepWantedX);
  }
  std::size_t LinesAway(std::int64_t lines);
  bool Key(const QKeyEvent& event);

  // ---- Painting
  void Paint(QPainter& painter, const QRect& area);
  void DrawGlyphs(QPainter& painter, const std::vector<quint32>& indexes,
                  const std::vector<QPointF>& positions, const QColor& colour);
  void PaintPreedit(QPainter& painter, const QRect& caretRect, const QColor& background,
                    const QColor& textColour);

  // ---- Whole text and look
  // No line has been measured yet: after a load or a change of the font.
  void ForgetWidths() {
    measure.Clear();
    widest = 0;
  }
  Range Surrounding();
};
