// The edit area view's state: what Qt's surface keeps beside the editor (the glyphs, the scroll
// bars' range, the caret's blink, an input method's composition, a drop's place), and the hooks
// through which the editor tells it what changed. Sections: constants and helpers; glyphs; the
// state (the editor's hooks, geometry and scrolling, the caret, painting).
#pragma once

#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QPainter>
#include <QPoint>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <QTimer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage1250.h"
#include "LineMeasure.h"
#include "MemoEditor.h"
#include "MemoView.h"
#include "QtCommon.h"

// ---- Constants and helpers ----------------------------------------------------------------------

constexpr int kMargin = 4;  // pixels between the frame and the text
constexpr int kCaretWidth = 1;
constexpr std::size_t kSurrounding = 1024;  // bytes each side of the caret an input method sees

using Range = MemoEditor::Range;
using Command = MemoEditor::Command;

// Runs what the user asked of the editor; see MemoEditor::Act.
template <class Action>
void Act(Action&& action) noexcept {
  MemoEditor::Act(std::forward<Action>(action));
}

// The text on the clipboard or in the X selection, every character as it came.
QString TextOnClipboard(QClipboard::Mode mode);

// ---- Glyphs -------------------------------------------------------------------------------------
// Each byte is one character of the Windows-1250 table that the font draws as one glyph, with no
// shaping: its glyph and advance are looked up once per font.

struct Glyphs {
  QRawFont font;
  std::array<quint32, 256> index{};
  Advances advances;
  int ascent = 0;
  int lineHeight = 1;
};

Glyphs GlyphsFor(const QFont& font);

// ---- The view's state ---------------------------------------------------------------------------
// The vertical scroll bar counts lines, the horizontal one pixels (in units of several pixels when
// a line is wider than the bar's int range) up to the widest line measured so far: lines are
// measured as they are drawn, edited or reached by the caret, never all at once.

struct MemoView::State final : MemoEditor::View {
  State(MemoView& owner, TMemo& edited, MemoEditor& model)
      : view(owner), memo(edited), editor(model), text(model.Text()) {}

  MemoView& view;
  TMemo& memo;
  MemoEditor& editor;
  const TextBuffer& text;
  Glyphs glyphs;
  // The widest line measured since the text was replaced or that line was edited, which the
  // horizontal range covers. A line is measured when it is drawn, edited or reached by the caret:
  // opening a large file costs no pass over its text, and the range grows as wider lines come
  // into view.
  Fixed widest = 0;
  std::size_t widestStart = 0;  // where that line starts
  bool widestEdited = false;    // the edit under way reaches into it
  std::size_t goingLength = 0;  // the bytes the edit under way takes away
  Fixed horizontalUnit = 1;     // pixels per step of the horizontal scroll bar
  bool caretShown = true;
  QElapsedTimer doubleClicked;  // since the last double click, which a third click may follow
  QPoint doubleClickPoint;
  QTimer dragScroll;  // while a drag-select is held outside the view: scrolls it on
  QPoint dragPoint;   // where that mouse is, in the viewport
  // A press inside the selection, which becomes a drag of it once the mouse moves far enough.
  std::optional<QPoint> dragFrom;
  bool menuOpen = false;  // a popup such as the context menu took the focus for a while
  QTimer blink;
  QString preedit;  // an input method's text being composed at the caret
  Fixed preeditWidth = 0;
  int preeditCaret = 0;  // pixels from its start to the input method's cursor in it
  // Composed text that a key or a click entered, which the input method may commit once more.
  QString endedComposition;
  std::optional<std::size_t> dropAt;  // where dragged text would land
  // Between TextChanging and the hook after it: the text that goes, for screen readers (read
  // only while they listen).
  std::optional<std::u16string> going;
  // Ends with this state, before the view's QObject: the X selection's offer, which may outlive
  // both, reads the text only while it lasts.
  std::shared_ptr<const bool> lifetime = std::make_shared<const bool>();

  // ---- The editor's hooks
  void CaretMoved(bool moved, bool selectionChanged) noexcept override;
  void TextChanging(Range range) noexcept override;
  void TextChanged(Range placed) noexcept override;
  void TextReplaced() noexcept override;
  void OfferSelection() noexcept override;
  void GiveUpSelection() noexcept;
  std::u16string ClipboardText() override;
  void PutOnClipboard(const std::u16string& chars) override;
  std::size_t PageLines() const override { return static_cast<std::size_t>(VisibleLines()); }
  void ScrollLines(std::int64_t lines) override;
  void OpenContextMenu() override;

  // ---- Geometry and scrolling
  std::size_t TopLine() const;
  Fixed ScrollX() const;
  int VisibleLines() const;
  int ViewX(Fixed x) const;
  int ViewY(std::size_t line) const;
  QRect RectOf(std::size_t position);
  // Where the caret is drawn: at the input method's cursor while it composes.
  QRect CaretRect() {
    return {RectOf(editor.Caret()).topLeft() + QPoint(preeditCaret, 0),
            QSize(kCaretWidth, glyphs.lineHeight)};
  }
  // The position nearest `point`, or with `nearest` false that of the character under it.
  std::size_t PositionAt(QPoint point, bool nearest = true);
  void UpdateScrollBars();
  bool Widen(Range line);
  void ScrollToCaret();

  // ---- The caret and the text around it
  void TellCaretAndSelection(bool moved, bool selectionChanged) noexcept;
  void TellTextChange(const std::u16string& removed, Range placed) noexcept;
  void RestartBlink();
  void Blink();
  Range Surrounding();

  // ---- Painting
  void Paint(QPainter& painter, const QRect& area);
  void DrawGlyphs(QPainter& painter, const std::vector<quint32>& indexes,
                  const std::vector<QPointF>& positions, const QColor& colour);
  void PaintPreedit(QPainter& painter, const QColor& textColour);
  void SetPreedit(const QInputMethodEvent& event);

  // No line has been measured yet: after a load or a change of the font.
  void ForgetWidths() {
    widest = 0;
    widestStart = 0;
  }
};
