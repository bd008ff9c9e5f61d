// The edit area's accessible interface: role, state and value; the text read by ranges and by
// characters, words and lines; the caret and the selection; geometry; edits from assistive tools.
// Every query reads only the part of the buffer it answers with, so a huge document stays fast.
// Sections: offsets; items of text; the accessible edit area; the factory.
#include "MemoAccessible.h"

#include <QAccessibleWidget>
#include <QFontInfo>

#include <algorithm>
#include <climits>
#include <new>
#include <string_view>

#include "CodePage1250.h"
#include "MemoView.h"
#include "Words.h"

// ---- Offsets ------------------------------------------------------------------------------------
// A line break is two bytes (CR LF) and one character ("\n"): the offset of a position is the
// position less the line breaks before it, one per line above its own.

int AccessibleOffsetOf(const TextBuffer& buffer, std::size_t position) {
  position = buffer.Snap(std::min(position, buffer.Length()));
  return static_cast<int>(std::min<std::size_t>(position - buffer.LineOf(position), INT_MAX));
}

namespace {

// The offset where `line` starts.
std::size_t LineStartOffset(const TextBuffer& buffer, std::size_t line) {
  return buffer.LineStart(line) - line;
}

int CharacterCount(const TextBuffer& buffer) {
  return AccessibleOffsetOf(buffer, buffer.Length());
}

// The line that holds the character at `offset`: the last one starting at or before it. Line
// start offsets grow with the line, so a binary search over the line index finds it.
std::size_t LineOfOffset(const TextBuffer& buffer, std::size_t offset) {
  std::size_t low = 0;
  std::size_t high = buffer.LineCount() - 1;
  while (low < high) {
    const std::size_t middle = low + (high - low + 1) / 2;
    if (LineStartOffset(buffer, middle) <= offset)
      low = middle;
    else
      high = middle - 1;
  }
  return low;
}

std::size_t LineOfOffset(const TextBuffer& buffer, int offset) {
  return LineOfOffset(buffer, static_cast<std::size_t>(std::max(offset, 0)));
}

}  // namespace

std::size_t PositionOfAccessibleOffset(const TextBuffer& buffer, int offset) {
  const auto target = static_cast<std::size_t>(std::clamp(offset, 0, CharacterCount(buffer)));
  const std::size_t line = LineOfOffset(buffer, target);
  // The offset of a line's "\n" is the position of its CR.
  return std::min(buffer.LineStart(line) + (target - LineStartOffset(buffer, line)),
                  buffer.LineEnd(line));
}

namespace {

// ---- Items of text ------------------------------------------------------------------------------

struct Span {
  int start = -1;
  int end = -1;
};

// A line without its "\n".
Span LineSpan(const TextBuffer& buffer, std::size_t line) {
  return {AccessibleOffsetOf(buffer, buffer.LineStart(line)),
          AccessibleOffsetOf(buffer, buffer.LineEnd(line))};
}

// The word, the run of marks or the run of blanks that holds the character at `offset` (below the
// character count), as moving by words finds them; a line break is an item of its own.
Span WordSpan(const TextBuffer& buffer, int offset) {
  const std::size_t position = PositionOfAccessibleOffset(buffer, offset);
  const TextBuffer::Range word = words::WordAt(buffer, position);
  if (word.from > position || word.to <= position)  // a line break: the word before it came back
    return {offset, offset + 1};
  return {AccessibleOffsetOf(buffer, word.from), AccessibleOffsetOf(buffer, word.to)};
}

// The item of `type` that holds the character at `offset`, 0 <= offset < the character count
// (or at the count, for a line or the whole text).
Span ItemAt(const TextBuffer& buffer, int offset, QAccessible::TextBoundaryType type) {
  switch (type) {
    case QAccessible::CharBoundary:
      return {offset, offset + 1};
    case QAccessible::WordBoundary:
      return WordSpan(buffer, offset);
    case QAccessible::SentenceBoundary:  // plain text has no sentence marks to trust: a line
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
      return LineSpan(buffer, LineOfOffset(buffer, offset));
    case QAccessible::NoBoundary:
      break;
  }
  return {0, CharacterCount(buffer)};
}

bool ByLines(QAccessible::TextBoundaryType type) {
  return type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary ||
         type == QAccessible::SentenceBoundary;
}

// ---- The accessible edit area -------------------------------------------------------------------

class MemoAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
 public:
  explicit MemoAccessible(MemoView& view)
      : QAccessibleWidget(&view, QAccessible::EditableText), view_(view) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
  }

  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Value)
      return text(0, characterCount());
    return QAccessibleWidget::text(type);
  }

  // ---- Text ----

  int characterCount() const override { return CharacterCount(Buffer()); }

  // Reads the bytes of the range a piece at a time, so that no more than the answer and one piece
  // are held at once. Out of memory, the answer is empty: the document is not touched.
  QString text(int startOffset, int endOffset) const override {
    const int count = characterCount();
    startOffset = std::clamp(startOffset, 0, count);
    endOffset = endOffset < 0 ? count : std::min(endOffset, count);
    if (startOffset >= endOffset)
      return {};
    const TextBuffer& buffer = Buffer();
    std::size_t from = PositionOfAccessibleOffset(buffer, startOffset);
    const std::size_t to = PositionOfAccessibleOffset(buffer, endOffset);
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    try {
      QString chars;
      chars.reserve(endOffset - startOffset);
      while (from < to) {
        // Snapped, a piece never ends between the CR and the LF of a line break.
        const std::size_t end = to - from <= kPiece ? to : buffer.Snap(from + kPiece);
        const std::u16string piece = OutsideCharsOf(buffer.Text(from, end));
        chars.append(QStringView(piece.data(), static_cast<qsizetype>(piece.size())));
        from = end;
      }
      return chars;
    } catch (const std::bad_alloc&) {
      return {};
    }
  }

  // An offset outside the text, or an item before the first or after the last, gives -1 at both
  // ends and no text. The caret after the text is on the last line, and at no character.
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                       int* endOffset) const override {
    const int count = characterCount();
    offset = Resolved(offset);
    Span span;
    if (offset >= 0 && offset <= count)
      span = offset < count || ByLines(type) || type == QAccessible::NoBoundary
                 ? ItemAt(Buffer(), offset, type)
                 : Span{count, count};
    return Answer(span, startOffset, endOffset);
  }

  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                           int* endOffset) const override {
    return Answer(Neighbour(offset, type, false), startOffset, endOffset);
  }

  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                          int* endOffset) const override {
    return Answer(Neighbour(offset, type, true), startOffset, endOffset);
  }

  // One font and two colours for the whole text: those it is drawn in.
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = 0;
    *endOffset = characterCount();
    const QFontInfo font(view_.font());
    const auto rgb = [](const QColor& color) {
      return QStringLiteral("rgb(%1,%2,%3)").arg(color.red()).arg(color.green()).arg(color.blue());
    };
    return QStringLiteral("font-family:\"%1\";font-size:%2pt;color:%3;background-color:%4;")
        .arg(font.family())
        .arg(font.pointSizeF())
        .arg(rgb(view_.TextColour()), rgb(view_.BackgroundColour()));
  }

  // ---- Caret and selection ----

  int cursorPosition() const override { return AccessibleOffsetOf(Buffer(), view_.Caret()); }

  void setCursorPosition(int position) override {
    const std::size_t caret = PositionOf(position);
    view_.Select(caret, caret);
  }

  int selectionCount() const override { return view_.Caret() != view_.Anchor() ? 1 : 0; }

  // Both ends are 0 when there is no such selection, as Qt's interface defines.
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || selectionCount() == 0)
      return;
    const std::size_t caret = view_.Caret();
    const std::size_t anchor = view_.Anchor();
    *startOffset = AccessibleOffsetOf(Buffer(), std::min(caret, anchor));
    *endOffset = AccessibleOffsetOf(Buffer(), std::max(caret, anchor));
  }

  // One selection only: adding one replaces it.
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }

  void removeSelection(int selectionIndex) override {
    if (selectionIndex == 0)
      view_.Select(view_.Caret(), view_.Caret());
  }

  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex == 0)
      view_.Select(PositionOf(startOffset), PositionOf(endOffset));
  }

  // ---- Geometry ----

  // In screen coordinates, as the bridge expects.
  QRect characterRect(int offset) const override {
    if (offset < 0 || offset > characterCount())
      return {};
    const QRect rect = view_.CharacterRect(PositionOf(offset));
    return {view_.viewport()->mapToGlobal(rect.topLeft()), rect.size()};
  }

  int offsetAtPoint(const QPoint& point) const override {
    const QPoint inViewport = view_.viewport()->mapFromGlobal(point);
    if (!view_.viewport()->rect().contains(inViewport))
      return -1;
    return AccessibleOffsetOf(Buffer(), view_.PositionAt(inViewport));
  }

  // Brings the range into view as the caret's moves do: the caret goes to its end, selecting it.
  void scrollToSubstring(int startIndex, int endIndex) override {
    view_.Select(PositionOf(startIndex), PositionOf(endIndex));
  }

  // ---- Editing ----

  void deleteText(int startOffset, int endOffset) override {
    replaceText(startOffset, endOffset, {});
  }

  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }

  // An edit of its own in the undo history, as a paste is; the text enters as typed or pasted
  // text does: through the table, line breaks as CR LF, cut at a NUL.
  void replaceText(int startOffset, int endOffset, const QString& text) override {
    view_.Replace(PositionOf(startOffset), PositionOf(endOffset), text);
  }

 private:
  const TextBuffer& Buffer() const { return view_.Buffer(); }

  std::size_t PositionOf(int offset) const { return PositionOfAccessibleOffset(Buffer(), offset); }

  // By the convention of Qt's bridges, -2 stands for the caret and -1 for the end of the text.
  int Resolved(int offset) const {
    if (offset == -2)
      return cursorPosition();
    if (offset == -1)
      return characterCount();
    return offset;
  }

  // The item of `type` after (or before) the one that holds the character at `offset`; none
  // past either end. At the text's end nothing comes after, and the last item comes before.
  Span Neighbour(int offset, QAccessible::TextBoundaryType type, bool after) const {
    const int count = characterCount();
    offset = Resolved(offset);
    if (offset < 0 || offset > count || type == QAccessible::NoBoundary)
      return {};
    const TextBuffer& buffer = Buffer();
    if (ByLines(type)) {
      const std::size_t line = LineOfOffset(buffer, offset);
      if (after ? line + 1 >= buffer.LineCount() : line == 0)
        return {};
      return LineSpan(buffer, after ? line + 1 : line - 1);
    }
    if (after) {
      const int end = offset < count ? ItemAt(buffer, offset, type).end : count;
      return end < count ? ItemAt(buffer, end, type) : Span{};
    }
    const int start = offset < count ? ItemAt(buffer, offset, type).start : count;
    return start > 0 ? ItemAt(buffer, start - 1, type) : Span{};
  }

  // The text of `span`; -1 at both ends and no text when there is no such item.
  QString Answer(Span span, int* startOffset, int* endOffset) const {
    *startOffset = span.start;
    *endOffset = span.end;
    return span.start < 0 ? QString() : text(span.start, span.end);
  }

  MemoView& view_;
};

// ---- The factory --------------------------------------------------------------------------------

QAccessibleInterface* MemoAccessibleFactory(const QString&, QObject* object) {
  if (auto* view = dynamic_cast<MemoView*>(object))
    return new MemoAccessible(*view);
  return nullptr;
}

}  // namespace

void InstallMemoAccessibility() {
  // Qt asks the newest factory first, and each application object installs its own anew: ours
  // goes after it every time, not only in the first application of the process.
  QAccessible::removeFactory(MemoAccessibleFactory);
  QAccessible::installFactory(MemoAccessibleFactory);
}
