// The edit area's view on Qt. Sections: keys of the form; glyphs of the 256 byte values; measuring
// lines (x offsets, with checkpoints along long lines); the X selection; the view's state;
// geometry and scrolling; painting; the caret and the selection; editing; the view's operations;
// keys; mouse; context menu; input methods; drops.
//
// x offsets are kept in 1/64 pixel, so that long lines add up without rounding drift; a line's x
// starts at 0 at its first byte. The vertical scroll bar counts lines, the horizontal one pixels
// (in units of several pixels when a line is wider than the bar's int range) up to the widest line
// measured so far: lines are measured as they are drawn, edited or reached by the caret, never all
// at once.
#include "MemoView.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QRawFont>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "CodePage1250.h"
#include "QtCommon.h"
#include "SysUtils.h"
#include "Words.h"

namespace {

using Fixed = std::int64_t;  // an x offset in 1/64 pixel
constexpr Fixed kUnit = 64;
constexpr int kMargin = 4;              // pixels between the frame and the text
constexpr Fixed kTabStop = 80 * kUnit;  // tab stops stand this far apart
constexpr int kCaretWidth = 1;
constexpr std::size_t kStride = 4096;       // bytes between two checkpoints of a long line
constexpr std::size_t kCachedLines = 64;    // long lines whose checkpoints are kept
constexpr std::size_t kSurrounding = 1024;  // bytes each side of the caret an input method sees
constexpr int kHorizontalStep = 20;         // pixels a click on a scroll bar arrow moves

using Range = TextBuffer::Range;
using EditKind = TextBuffer::EditKind;

Range Ordered(std::size_t a, std::size_t b) {
  return {std::min(a, b), std::max(a, b)};
}

QString ToQString(const std::u16string& chars) {
  return QString::fromUtf16(chars.data(), static_cast<qsizetype>(chars.size()));
}

std::u16string_view CharsOf(const QString& text) {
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

// ---- Keys of the form ---------------------------------------------------------------------------

// The key codes that key events carry are Windows' virtual-key codes: a letter or digit key is the
// character code of its capital, whatever the layout and the modifiers make of it. Keys that no
// handler could tell apart otherwise are mapped too; the rest are 0.
std::uint16_t VirtualKeyOf(int key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return static_cast<std::uint16_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<std::uint16_t>(0x70 + (key - Qt::Key_F1));
  static constexpr std::pair<int, std::uint16_t> kKeys[] = {
      {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},    {Qt::Key_Backtab, 0x09},
      {Qt::Key_Return, 0x0D},    {Qt::Key_Enter, 0x0D},  {Qt::Key_Shift, 0x10},
      {Qt::Key_Control, 0x11},   {Qt::Key_Alt, 0x12},    {Qt::Key_Escape, 0x1B},
      {Qt::Key_Space, 0x20},     {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22},
      {Qt::Key_End, 0x23},       {Qt::Key_Home, 0x24},   {Qt::Key_Left, 0x25},
      {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},  {Qt::Key_Down, 0x28},
      {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},
  };
  for (const auto& [qtKey, virtualKey] : kKeys)
    if (qtKey == key)
      return virtualKey;
  return 0;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers) {
  TShiftState shift;
  if (modifiers & Qt::ShiftModifier)
    shift.Include(ssShift);
  if (modifiers & Qt::AltModifier)
    shift.Include(ssAlt);
  if (modifiers & Qt::ControlModifier)
    shift.Include(ssCtrl);
  return shift;
}

// Whether a key's text is typed into the text: characters a user sees (format characters such as
// the soft hyphen included), never control characters; not with Ctrl alone, which makes
// shortcuts, but with Ctrl+Alt, which some layouts report for AltGr.
bool IsTyped(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty())
    return false;
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier))
    return false;
  const QChar first = text.front();
  return first.isPrint() || first.category() == QChar::Other_Format ||
         first.category() == QChar::Other_PrivateUse || first.isHighSurrogate();
}

// ---- Glyphs of the 256 byte values --------------------------------------------------------------

// Each byte is one character of the Windows-1250 table that the font draws as one glyph, with no
// shaping: its glyph and advance are looked up once per font.
struct Glyphs {
  QRawFont font;
  std::array<quint32, 256> index{};
  std::array<Fixed, 256> advance{};
  int ascent = 0;
  int lineHeight = 1;

  Fixed After(unsigned char byte, Fixed x) const {
    return byte == '\t' ? (x / kTabStop + 1) * kTabStop : x + advance[byte];
  }
  // x after the bytes of `piece`, starting at x.
  Fixed Across(std::string_view piece, Fixed x) const {
    for (const char byte : piece)
      x = After(static_cast<unsigned char>(byte), x);
    return x;
  }
};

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
    glyphs.advance[byte] = std::max<Fixed>(0, qRound64(advances.value(byte).x() * kUnit));
  }
  const QFontMetrics metrics(font);
  glyphs.ascent = metrics.ascent();
  glyphs.lineHeight = std::max(1, metrics.lineSpacing());
  return glyphs;
}

// ---- Measuring lines ----------------------------------------------------------------------------

// A position of a line and its x.
struct Spot {
  std::size_t position;
  Fixed x;
};

// x offsets within lines. A short line is measured from its start; a long line from the nearest
// of its checkpoints, the x at every kStride-th byte, kept for the last few long lines used. So
// drawing the visible part of a long line, or its caret, never walks the whole line; an edit keeps
// the checkpoints before it.
class LineMeasure {
 public:
  LineMeasure(const TextBuffer& text, const Glyphs& glyphs) : text_(text), glyphs_(glyphs) {}

  // The x of `position` in the line that starts at `start`.
  Fixed XOf(std::size_t start, std::size_t position) {
    const Spot from = CheckpointBefore(start, position - start);
    return Across(from.position, position, from.x);
  }

  // The position in the line [start, end) at `x`: with `nearest`, the boundary between characters
  // nearest to x; otherwise the character whose extent holds x (the line's end past its last).
  Spot At(std::size_t start, std::size_t end, Fixed x, bool nearest) {
    Spot at = CheckpointAtX(start, end, x);
    const auto [first, second] = text_.Pieces(at.position, end);
    for (const std::string_view piece : {first, second})
      for (const char byte : piece) {
        const Fixed next = glyphs_.After(static_cast<unsigned char>(byte), at.x);
        if (nearest ? x < (at.x + next) / 2 : x < next)
          return at;
        at = {at.position + 1, next};
      }
    return at;
  }

  // The text changed from `position` on: x offsets after it are no longer known.
  void Edited(std::size_t position) {
    std::erase_if(lines_, [position](const Checkpoints& line) { return line.start > position; });
    for (Checkpoints& line : lines_)
      line.xs.resize(std::min(line.xs.size(), (position - line.start) / kStride + 1));
  }

  void Clear() { lines_.clear(); }

 private:
  struct Checkpoints {
    std::size_t start;
    std::vector<Fixed> xs;  // xs[k]: the x at start + k * kStride
  };

  Fixed Across(std::size_t from, std::size_t to, Fixed x) const {
    const auto [first, second] = text_.Pieces(from, to);
    return glyphs_.Across(second, glyphs_.Across(first, x));
  }

  // The last checkpoint at or before `offset` bytes into the line, the line's start for a short
  // line or when there is no memory to keep checkpoints.
  Spot CheckpointBefore(std::size_t start, std::size_t offset) {
    if (offset < kStride)
      return {start, 0};
    try {
      std::vector<Fixed>& xs = CheckpointsOf(start);
      const std::size_t wanted = offset / kStride;
      while (xs.size() <= wanted)
        Extend(start, xs);
      return {start + wanted * kStride, xs[wanted]};
    } catch (const std::bad_alloc&) {
      Clear();
      return {start, 0};
    }
  }

  // The last checkpoint whose x is at or before `x`.
  Spot CheckpointAtX(std::size_t start, std::size_t end, Fixed x) {
    if (end - start < kStride)
      return {start, 0};
    try {
      std::vector<Fixed>& xs = CheckpointsOf(start);
      while (xs.back() <= x && start + xs.size() * kStride <= end)
        Extend(start, xs);
      const std::size_t k =
          static_cast<std::size_t>(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin());
      const std::size_t at = k == 0 ? 0 : k - 1;
      return {start + at * kStride, xs[at]};
    } catch (const std::bad_alloc&) {
      Clear();
      return {start, 0};
    }
  }

  // Adds the next checkpoint; the caller sees that it lies within the line.
  void Extend(std::size_t start, std::vector<Fixed>& xs) const {
    const std::size_t from = start + (xs.size() - 1) * kStride;
    xs.push_back(Across(from, from + kStride, xs.back()));
  }

  // The checkpoints of the line at `start`, made the most recently used.
  std::vector<Fixed>& CheckpointsOf(std::size_t start) {
    auto found = std::find_if(lines_.begin(), lines_.end(),
                              [start](const Checkpoints& line) { return line.start == start; });
    if (found == lines_.end()) {
      if (lines_.size() == kCachedLines)
        lines_.erase(lines_.begin());
      lines_.push_back({start, {0}});
    } else {
      std::rotate(found, found + 1, lines_.end());
    }
    return lines_.back().xs;
  }

  const TextBuffer& text_;
  const Glyphs& glyphs_;
  std::vector<Checkpoints> lines_;
};

// ---- The X selection ----------------------------------------------------------------------------

// What the view offers as the X primary selection: its text is made only when another program
// asks for it, so that selecting a large text copies nothing.
class SelectionOffer : public QMimeData {
 public:
  explicit SelectionOffer(std::function<QString()> text) : text_(std::move(text)) {}

  QStringList formats() const override { return {QStringLiteral("text/plain")}; }
  bool hasFormat(const QString& type) const override { return type == u"text/plain"; }

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    if (type != u"text/plain")
      return {};
    try {
      return text_();
    } catch (const std::bad_alloc&) {
      return {};
    }
  }

 private:
  std::function<QString()> text_;
};

}  // namespace

// ---- The view's state ---------------------------------------------------------------------------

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
  bool menuOpen = false;  // a popup such as the context menu took the focus for a while
  QTimer blink;
  QString preedit;                    // an input method's text being composed at the caret
  std::optional<std::size_t> dropAt;  // where dragged text would land

  // ---- Geometry and scrolling
  std::size_t TopLine() const {
    return static_cast<std::size_t>(view.verticalScrollBar()->value());
  }
  Fixed ScrollX() const { return view.horizontalScrollBar()->value() * horizontalUnit * kUnit; }
  int VisibleLines() const {
    return std::max(1, (view.viewport()->height() - 2 * kMargin) / glyphs.lineHeight);
  }
  Range LineRange(std::size_t line) const { return {buffer.LineStart(line), buffer.LineEnd(line)}; }
  Fixed XOf(std::size_t position) {
    const Range line = LineRange(buffer.LineOf(position));
    return measure.XOf(line.from, position);
  }
  // Viewport coordinates, held within int range for places far off the screen.
  static int OnScreen(std::int64_t coordinate) {
    return static_cast<int>(std::clamp<std::int64_t>(coordinate, -(1 << 30), 1 << 30));
  }
  int ViewX(Fixed x) const { return OnScreen(kMargin + (x - ScrollX()) / kUnit); }
  int ViewY(std::size_t line) const {
    const std::int64_t rows =
        static_cast<std::int64_t>(line) - static_cast<std::int64_t>(TopLine());
    return OnScreen(kMargin + rows * glyphs.lineHeight);
  }

  QRect RectOf(std::size_t position) {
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
  QRect CaretRect() { return {RectOf(caret).topLeft(), QSize(kCaretWidth, glyphs.lineHeight)}; }

  // The position nearest `point`, or with `nearest` false that of the character under it.
  std::size_t PositionAt(QPoint point, bool nearest = true) {
    const std::size_t lines = buffer.LineCount();
    const int row = (point.y() - kMargin) / glyphs.lineHeight - (point.y() < kMargin ? 1 : 0);
    const auto line = static_cast<std::size_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(TopLine()) + row, 0, static_cast<std::int64_t>(lines - 1)));
    const Range range = LineRange(line);
    const Fixed x = std::max<Fixed>(0, ScrollX() + Fixed{point.x() - kMargin} * kUnit);
    return measure.At(range.from, range.to, x, nearest).position;
  }

  void UpdateScrollBars() {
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
  bool Widen(Fixed lineWidth) {
    if (lineWidth <= widest)
      return false;
    widest = lineWidth;
    return true;
  }

  void ScrollToCaret() {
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

  // ---- The caret and the selection
  Range Selection() const { return Ordered(anchor, caret); }

  std::u16string CharsIn(Range range) const {
    return OutsideCharsOf(buffer.Text(range.from, range.to));
  }

  // Accessible offsets count characters, a line break being one "\n".
  int AccessibleOffset(std::size_t position) const {
    return static_cast<int>(position - buffer.LineOf(position));
  }

  // Selects from `newAnchor` to `newCaret`. A caret moved by anything but an edit ends the
  // typing that the next edit could join.
  void Select(std::size_t newAnchor, std::size_t newCaret, bool keepWantedX = false,
              bool byEdit = false) {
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
    if (QAccessible::isActive())
      TellCaretAndSelection(moved, selectionChanged);
  }

  void TellCaretAndSelection(bool moved, bool selectionChanged) {
    if (selectionChanged) {
      const Range selected = Selection();
      QAccessibleTextSelectionEvent event(&view, AccessibleOffset(selected.from),
                                          AccessibleOffset(selected.to));
      event.setCursorPosition(AccessibleOffset(caret));
      QAccessible::updateAccessibility(&event);
    }
    if (moved) {
      QAccessibleTextCursorEvent event(&view, AccessibleOffset(caret));
      QAccessible::updateAccessibility(&event);
    }
  }

  // Offers the selection as the X primary selection, where the system has one: the bytes
  // selected now, or, once the text has changed since, the selection as it is then.
  void OfferSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (caret == anchor || !clipboard->supportsSelection())
      return;
    const QPointer<MemoView> alive(&view);
    clipboard->setMimeData(
        new SelectionOffer([alive, this, offered = Selection(), at = edits]() -> QString {
          if (!alive)
            return {};
          return ToQString(CharsIn(edits == at ? offered : Selection()));
        }),
        QClipboard::Selection);
  }

  void RestartBlink() {
    caretShown = true;
    const int period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    if (view.hasFocus() && period > 0)
      blink.start(period);
    else
      blink.stop();
  }

  void Blink() {
    caretShown = !caretShown;
    view.viewport()->update(CaretRect());
  }

  // ---- Editing
  // Replaces `range` by `bytes` as one edit of `kind` and puts the caret after them. A failure
  // (std::bad_alloc, std::length_error) leaves everything as it was.
  void Edit(Range range, std::string_view bytes, EditKind kind) {
    range = {buffer.Snap(range.from), buffer.Snap(range.to)};
    if (range.from == range.to && bytes.empty())
      return;
    const bool tell = QAccessible::isActive();
    const std::u16string removed = tell ? CharsIn(range) : std::u16string();
    const Range placed = buffer.Replace(range, bytes, kind);
    Changed(placed);
    if (tell)
      TellEdit(placed.from, removed, bytes);
    Select(placed.to, placed.to, false, true);
  }

  // After a change that left the text at `placed` new from placed.from on.
  void Changed(Range placed) noexcept {
    ++edits;
    measure.Edited(placed.from);
    const std::size_t last = buffer.LineOf(placed.to);
    for (std::size_t line = buffer.LineOf(placed.from); line <= last; ++line) {
      const Range range = LineRange(line);
      Widen(measure.XOf(range.from, range.to));
    }
    UpdateScrollBars();
  }

  void TellEdit(std::size_t at, const std::u16string& removed, std::string_view inserted) {
    try {
      const int offset = AccessibleOffset(at);
      if (!removed.empty()) {
        QAccessibleTextRemoveEvent event(&view, offset, ToQString(removed));
        QAccessible::updateAccessibility(&event);
      }
      if (!inserted.empty()) {
        QAccessibleTextInsertEvent event(&view, offset, ToQString(OutsideCharsOf(inserted)));
        QAccessible::updateAccessibility(&event);
      }
    } catch (const std::bad_alloc&) {
      // The screen reader misses this change; the text itself is complete.
    }
  }

  void ReplaceSelection(std::string_view bytes, EditKind kind) { Edit(Selection(), bytes, kind); }

  void UndoOrRedo(bool undo) {
    if (undo ? !buffer.CanUndo() : !buffer.CanRedo())
      return;
    const Range placed = undo ? buffer.Undo() : buffer.Redo();
    Changed(placed);
    Select(placed.from, placed.to);
  }

  void Copy() const {
    if (caret != anchor)
      QGuiApplication::clipboard()->setText(ToQString(CharsIn(Selection())));
  }
  void Cut() {
    if (caret == anchor)
      return;
    Copy();
    ReplaceSelection({}, EditKind::Other);
  }
  void Paste(QClipboard::Mode mode) {
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (!text.isEmpty())
      ReplaceSelection(DocumentBytesFrom(CharsOf(text)), EditKind::Other);
  }

  // ---- Moving the caret
  void MoveTo(std::size_t position, bool extend, bool keepWantedX = false) {
    Select(extend ? anchor : position, position, keepWantedX);
  }

  // The position on the line `lines` below (above, when negative) the caret's, nearest the x the
  // caret keeps to.
  std::size_t LinesAway(std::int64_t lines) {
    if (!wantedX)
      wantedX = XOf(caret);
    const auto last = static_cast<std::int64_t>(buffer.LineCount() - 1);
    const auto line = static_cast<std::size_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(buffer.LineOf(caret)) + lines, 0, last));
    const Range range = LineRange(line);
    return measure.At(range.from, range.to, *wantedX, true).position;
  }

  // The editing keys; false for a key that the view leaves alone.
  bool Key(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const bool command = ctrl && !alt;  // Ctrl+Alt is AltGr on some layouts
    const Range selected = Selection();
    switch (event.key()) {
      case Qt::Key_Left:
        if (command)
          MoveTo(words::PreviousWordStart(buffer, caret), shift);
        else
          MoveTo(caret != anchor && !shift ? selected.from : buffer.Previous(caret), shift);
        return true;
      case Qt::Key_Right:
        if (command)
          MoveTo(words::NextWordStart(buffer, caret), shift);
        else
          MoveTo(caret != anchor && !shift ? selected.to : buffer.Next(caret), shift);
        return true;
      case Qt::Key_Up:
      case Qt::Key_Down:
        MoveTo(LinesAway(event.key() == Qt::Key_Up ? -1 : 1), shift, true);
        return true;
      case Qt::Key_PageUp:
      case Qt::Key_PageDown: {
        const int page = event.key() == Qt::Key_PageUp ? -VisibleLines() : VisibleLines();
        const std::size_t target = LinesAway(page);
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + page);
        MoveTo(target, shift, true);
        return true;
      }
      case Qt::Key_Home:
        MoveTo(command ? 0 : LineRange(buffer.LineOf(caret)).from, shift);
        return true;
      case Qt::Key_End:
        MoveTo(command ? buffer.Length() : LineRange(buffer.LineOf(caret)).to, shift);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (ctrl || alt)
          return false;
        ReplaceSelection("\r\n", caret == anchor ? EditKind::Typing : EditKind::Other);
        return true;
      case Qt::Key_Backspace:
        if (caret != anchor)
          ReplaceSelection({}, EditKind::Other);
        else if (command)
          Edit({words::PreviousWordStart(buffer, caret), caret}, {}, EditKind::Other);
        else
          Edit({buffer.Previous(caret), caret}, {}, EditKind::DeleteBack);
        return true;
      case Qt::Key_Delete:
        if (shift && !ctrl)
          Cut();
        else if (caret != anchor)
          ReplaceSelection({}, EditKind::Other);
        else if (command)
          Edit({caret, words::NextWordStart(buffer, caret)}, {}, EditKind::Other);
        else
          Edit({caret, buffer.Next(caret)}, {}, EditKind::DeleteForward);
        return true;
      case Qt::Key_Insert:
        if (command && !shift)
          Copy();
        else if (shift && !ctrl)
          Paste(QClipboard::Clipboard);
        else
          return false;
        return true;
      default:
        break;
    }
    if (command) {
      switch (event.key()) {
        case Qt::Key_A:
          Select(0, buffer.Length());
          return true;
        case Qt::Key_C:
          Copy();
          return true;
        case Qt::Key_X:
          Cut();
          return true;
        case Qt::Key_V:
          Paste(QClipboard::Clipboard);
          return true;
        case Qt::Key_Z:
          UndoOrRedo(!shift);
          return true;
        case Qt::Key_Y:
          UndoOrRedo(false);
          return true;
        default:
          return false;
      }
    }
    if (!IsTyped(event))
      return false;
    ReplaceSelection(DocumentBytesFrom(CharsOf(event.text())), EditKind::Typing);
    return true;
  }

  // ---- Painting
  void Paint(QPainter& painter, const QRect& area) {
    const QColor background = ToQColor(memo.Color());
    const QColor textColour = ToQColor(memo.Font().Color());
    painter.fillRect(area, background);
    const bool showSelection =
        caret != anchor && (view.hasFocus() || menuOpen || !memo.HideSelection);
    const Range selected = showSelection ? Selection() : Range{};
    const QPalette& palette = view.palette();
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor highlighted = palette.color(QPalette::Active, QPalette::HighlightedText);

    const Fixed scrollX = ScrollX();
    const Fixed left = std::max<Fixed>(0, scrollX + Fixed{area.left() - kMargin} * kUnit);
    const Fixed right = scrollX + Fixed{area.right() + 1 - kMargin} * kUnit;
    const int firstRow = std::max(0, (area.top() - kMargin) / glyphs.lineHeight);
    const int lastRow = std::max(0, (area.bottom() - kMargin) / glyphs.lineHeight);
    const std::size_t lines = buffer.LineCount();
    std::vector<quint32> plain, chosen;
    std::vector<QPointF> plainAt, chosenAt;
    bool grew = false;
    for (int row = firstRow; row <= lastRow; ++row) {
      const std::size_t line = TopLine() + static_cast<std::size_t>(row);
      if (line >= lines)
        break;
      const Range range = LineRange(line);
      grew = Widen(measure.XOf(range.from, range.to)) || grew;
      const int top = kMargin + row * glyphs.lineHeight;
      const qreal baseline = top + glyphs.ascent;
      Spot at = measure.At(range.from, range.to, left, false);
      const std::size_t firstShown = at.position;
      // The part of the selection on this line, and whether it goes on past the line's end.
      const std::size_t selectedFrom = std::max(selected.from, range.from);
      const std::size_t selectedTo = std::min(selected.to, range.to);
      const bool breakSelected = selected.from <= range.to && selected.to > range.to;
      Fixed fromX = left, toX = right;
      const auto note = [&] {
        if (at.position == selectedFrom)
          fromX = at.x;
        if (at.position == selectedTo)
          toX = at.x;
      };
      plain.clear();
      plainAt.clear();
      chosen.clear();
      chosenAt.clear();
      const auto [first, second] = buffer.Pieces(at.position, range.to);
      for (const std::string_view piece : {first, second})
        for (const char character : piece) {
          if (at.x >= right)
            break;
          note();
          const auto byte = static_cast<unsigned char>(character);
          if (byte != '\t') {
            const bool isSelected = at.position >= selected.from && at.position < selected.to;
            const QPointF point(kMargin + qRound64((at.x - scrollX) / qreal(kUnit)), baseline);
            (isSelected ? chosen : plain).push_back(glyphs.index[byte]);
            (isSelected ? chosenAt : plainAt).push_back(point);
          }
          at = {at.position + 1, glyphs.After(byte, at.x)};
        }
      note();
      if (breakSelected && at.position == range.to)
        toX = at.x + glyphs.advance[' '];  // a selected line break shows as a space's width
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

    const QRect caretRect = CaretRect();
    if (!preedit.isEmpty()) {
      PaintPreedit(painter, caretRect, background, textColour);
    } else if (view.hasFocus() && caretShown && caretRect.intersects(area)) {
      painter.fillRect(caretRect, textColour);
    }
    if (dropAt)
      painter.fillRect(QRect(RectOf(*dropAt).topLeft(), caretRect.size()), textColour);
  }

  void DrawGlyphs(QPainter& painter, const std::vector<quint32>& indexes,
                  const std::vector<QPointF>& positions, const QColor& colour) {
    if (indexes.empty())
      return;
    QGlyphRun run;
    run.setRawFont(glyphs.font);
    run.setRawData(indexes.data(), positions.data(), static_cast<int>(indexes.size()));
    painter.setPen(colour);
    painter.drawGlyphRun(QPointF(0, 0), run);
  }

  // The text an input method is composing, at the caret over the text, underlined.
  void PaintPreedit(QPainter& painter, const QRect& caretRect, const QColor& background,
                    const QColor& textColour) {
    const QFont font = FontFor(memo.Font());
    const QFontMetrics metrics(font);
    const QRect shown(caretRect.left(), caretRect.top(), metrics.horizontalAdvance(preedit),
                      glyphs.lineHeight);
    painter.fillRect(shown, background);
    painter.setFont(font);
    painter.setPen(textColour);
    const int baseline = shown.top() + glyphs.ascent;
    painter.drawText(QPoint(shown.left(), baseline), preedit);
    painter.drawLine(shown.left(), baseline + 2, shown.right(), baseline + 2);
    if (view.hasFocus() && caretShown)
      painter.fillRect(QRect(shown.right() + 1, shown.top(), kCaretWidth, glyphs.lineHeight),
                       textColour);
  }

  // ---- Whole text and look
  // No line has been measured yet: after a load or a change of the font.
  void ForgetWidths() {
    measure.Clear();
    widest = 0;
  }

  // The window of the caret's line that an input method sees around the caret.
  Range Surrounding() {
    const Range line = LineRange(buffer.LineOf(caret));
    return {std::max(line.from, caret > kSurrounding ? caret - kSurrounding : 0),
            std::min(line.to, caret + kSurrounding)};
  }
};

// ---- The view's operations ----------------------------------------------------------------------

MemoView::MemoView(TMemo& memo, TextBuffer& buffer, QWidget* parent)
    : QAbstractScrollArea(parent),
      buffer_(buffer),
      state_(std::make_unique<State>(*this, memo, buffer)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAcceptDrops(true);
  QObject::connect(&state_->blink, &QTimer::timeout, this, [this] { state_->Blink(); });
  LookChanged();
}

MemoView::~MemoView() = default;

std::size_t MemoView::Caret() const {
  return state_->caret;
}

std::size_t MemoView::Anchor() const {
  return state_->anchor;
}

void MemoView::Select(std::size_t anchor, std::size_t caret) {
  state_->Select(anchor, caret);
}

bool MemoView::ReplaceSelection(std::string_view bytes, TextBuffer::EditKind kind) {
  try {
    state_->ReplaceSelection(bytes, kind);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

QRect MemoView::CharacterRect(std::size_t position) const {
  return state_->RectOf(position);
}

std::size_t MemoView::PositionAt(QPoint point) const {
  return state_->PositionAt(point);
}

void MemoView::TextReplaced() {
  State& state = *state_;
  ++state.edits;
  state.caret = state.anchor = 0;
  state.wantedX.reset();
  state.preedit.clear();
  state.ForgetWidths();
  state.UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  state.RestartBlink();
  viewport()->update();
  if (QAccessible::isActive()) {
    try {
      state.TellCaretAndSelection(true, true);
    } catch (const std::bad_alloc&) {
      // The text is in place; only a screen reader misses the news.
    }
  }
}

void MemoView::LookChanged() {
  State& state = *state_;
  const QFont font = FontFor(state.memo.Font());
  if (font != this->font() || !state.glyphs.font.isValid()) {
    setFont(font);
    state.glyphs = GlyphsFor(font);
    state.ForgetWidths();
    state.UpdateScrollBars();
  }
  viewport()->update();
}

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
  buffer_.CloseUndoGroup();
  viewport()->update();
}

// ---- Keys ---------------------------------------------------------------------------------------
// A key-down reaches the form's OnKeyDown first; a key the handler set to 0 goes no further.

void MemoView::keyPressEvent(QKeyEvent* event) {
  bool swallowed = false;
  Guarded([&] {
    std::uint16_t key = VirtualKeyOf(event->key());
    const bool hadKey = key != 0;
    state_->memo.KeyDown(key, ShiftStateOf(event->modifiers()));
    swallowed = hadKey && key == 0;
  });
  if (swallowed)
    return;
  bool taken = true;
  Act([&] { taken = state_->Key(*event); });
  event->setAccepted(taken);
}

// ---- Mouse --------------------------------------------------------------------------------------

void MemoView::mousePressEvent(QMouseEvent* event) {
  Act([&] {
    State& state = *state_;
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
      state.selectingWithMouse = true;
      state.MoveTo(state.PositionAt(point), event->modifiers() & Qt::ShiftModifier);
    } else if (event->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection()) {
      // The selection's text is taken first: moving the caret may change what is offered.
      const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
      const std::size_t at = state.PositionAt(point);
      state.Select(at, at);
      if (!text.isEmpty())
        state.ReplaceSelection(DocumentBytesFrom(CharsOf(text)), EditKind::Other);
    }
  });
}

void MemoView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || !state_->selectingWithMouse)
    return;
  Act([&] { state_->MoveTo(state_->PositionAt(event->position().toPoint()), true); });
}

void MemoView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !state_->selectingWithMouse)
    return;
  state_->selectingWithMouse = false;
  Act([&] { state_->OfferSelection(); });
}

void MemoView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton)
    return;
  Act([&] {
    const Range word =
        words::WordAt(buffer_, state_->PositionAt(event->position().toPoint(), false));
    state_->Select(word.from, word.to);
  });
}

// ---- Context menu -------------------------------------------------------------------------------

void MemoView::contextMenuEvent(QContextMenuEvent* event) {
  State& state = *state_;
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool selected = state.caret != state.anchor;
  const auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled, auto action) {
    QString caption = QString::fromLatin1(text);
    const QKeySequence keys(key);
    if (!keys.isEmpty())
      caption += u'\t' + keys.toString(QKeySequence::NativeText);
    QAction* item = menu->addAction(caption);
    item->setEnabled(enabled);
    QObject::connect(item, &QAction::triggered, this, [action] { Act(action); });
  };
  add("&Undo", QKeySequence::Undo, buffer_.CanUndo(), [&state] { state.UndoOrRedo(true); });
  add("&Redo", QKeySequence::Redo, buffer_.CanRedo(), [&state] { state.UndoOrRedo(false); });
  menu->addSeparator();
  add("Cu&t", QKeySequence::Cut, selected, [&state] { state.Cut(); });
  add("&Copy", QKeySequence::Copy, selected, [&state] { state.Copy(); });
  const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
  add("&Paste", QKeySequence::Paste, clipboard && clipboard->hasText(),
      [&state] { state.Paste(QClipboard::Clipboard); });
  add("Delete", QKeySequence::UnknownKey, selected,
      [&state] { state.ReplaceSelection({}, EditKind::Other); });
  menu->addSeparator();
  add("Select All", QKeySequence::SelectAll, buffer_.Length() > 0,
      [&state] { state.Select(0, state.buffer.Length()); });
  const QPoint at = event->reason() == QContextMenuEvent::Mouse
                        ? event->globalPos()
                        : viewport()->mapToGlobal(state.CaretRect().bottomLeft());
  menu->popup(at);
}

// ---- Input methods ------------------------------------------------------------------------------
// What an input method commits enters the text as typing does; what it composes is shown at the
// caret. The surrounding text it sees is the caret's line, up to kSurrounding bytes each side.

void MemoView::inputMethodEvent(QInputMethodEvent* event) {
  Act([&] {
    State& state = *state_;
    const QString commit = event->commitString();
    if (!commit.isEmpty() || event->replacementLength() > 0) {
      if (event->replacementLength() > 0 || event->replacementStart() != 0) {
        const Range line = state.Surrounding();
        const auto from = static_cast<std::size_t>(std::clamp<std::int64_t>(
            static_cast<std::int64_t>(state.caret) + event->replacementStart(),
            static_cast<std::int64_t>(line.from), static_cast<std::int64_t>(line.to)));
        state.Select(
            from, std::min(line.to, from + static_cast<std::size_t>(event->replacementLength())));
      }
      state.ReplaceSelection(DocumentBytesFrom(CharsOf(commit)), EditKind::Typing);
    }
    state.preedit = event->preeditString();
    viewport()->update();
  });
  event->accept();
}

QVariant MemoView::inputMethodQuery(Qt::InputMethodQuery query) const {
  State& state = *state_;
  try {
    switch (query) {
      case Qt::ImEnabled:
        return true;
      case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
      case Qt::ImFont:
        return font();
      case Qt::ImCursorRectangle:
        return state.CaretRect().translated(viewport()->pos());
      case Qt::ImAnchorRectangle:
        return QRect(state.RectOf(state.anchor).topLeft(), state.CaretRect().size())
            .translated(viewport()->pos());
      case Qt::ImCursorPosition:
        return static_cast<int>(state.caret - state.Surrounding().from);
      case Qt::ImAnchorPosition: {
        const Range around = state.Surrounding();
        return static_cast<int>(std::clamp(state.anchor, around.from, around.to) - around.from);
      }
      case Qt::ImSurroundingText:
        return ToQString(state.CharsIn(state.Surrounding()));
      case Qt::ImCurrentSelection: {
        const Range around = state.Surrounding();
        const Range selected = state.Selection();
        const Range shown{std::clamp(selected.from, around.from, around.to),
                          std::clamp(selected.to, around.from, around.to)};
        return ToQString(state.CharsIn(shown));
      }
      default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
  } catch (const std::bad_alloc&) {
    return {};
  }
}

// ---- Drops --------------------------------------------------------------------------------------
// Dropped text is copied in (the source keeps it) where the mouse lets it go.

void MemoView::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasText())
    return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void MemoView::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData()->hasText())
    return event->ignore();
  state_->dropAt = state_->PositionAt(event->position().toPoint());
  viewport()->update();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void MemoView::dragLeaveEvent(QDragLeaveEvent*) {
  state_->dropAt.reset();
  viewport()->update();
}

void MemoView::dropEvent(QDropEvent* event) {
  state_->dropAt.reset();
  if (!event->mimeData()->hasText())
    return event->ignore();
  Act([&] {
    State& state = *state_;
    const std::string bytes = DocumentBytesFrom(CharsOf(event->mimeData()->text()));
    const std::size_t at = state.PositionAt(event->position().toPoint());
    state.Select(at, at);
    state.ReplaceSelection(bytes, EditKind::Other);
    state.Select(at, state.caret);
    setFocus(Qt::MouseFocusReason);
  });
  event->setDropAction(Qt::CopyAction);
  event->accept();
}
