// The edit area's accessible interface: role, state and value; the text read by ranges and by
// characters, words and lines; the caret and the selection; geometry; edits from assistive tools.
// Every query reads only the part of the text it answers with, so a huge document stays fast.
// Sections: the accessible edit area; the factory.
#include "MemoAccessible.h"

#include <QAccessibleWidget>
#include <QFontInfo>

#include <algorithm>
#include <climits>
#include <new>
#include <string_view>

#include "AccessibleText.h"
#include "CodePage1250.h"
#include "MemoView.h"
#include "QtCommon.h"

namespace {

// Qt's boundary types as the units of the accessible text.
accessible_text::Unit UnitOf(QAccessible::TextBoundaryType type) {
  switch (type) {
    case QAccessible::CharBoundary:
      return accessible_text::Unit::Character;
    case QAccessible::WordBoundary:
      return accessible_text::Unit::Word;
    case QAccessible::SentenceBoundary:
      return accessible_text::Unit::Sentence;
    case QAccessible::ParagraphBoundary:
      return accessible_text::Unit::Paragraph;
    case QAccessible::LineBoundary:
      return accessible_text::Unit::Line;
    case QAccessible::NoBoundary:
      break;
  }
  return accessible_text::Unit::WholeText;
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

  int characterCount() const override { return accessible_text::CharacterCount(Buffer()); }

  // Reads the bytes of the range a piece at a time, so that no more than the answer and one piece
  // are held at once. Out of memory, the answer is empty: the document is not touched.
  QString text(int startOffset, int endOffset) const override {
    const int count = characterCount();
    startOffset = std::clamp(startOffset, 0, count);
    endOffset = endOffset < 0 ? count : std::min(endOffset, count);
    if (startOffset >= endOffset)
      return {};
    const TextBuffer& buffer = Buffer();
    std::size_t from = accessible_text::PositionOf(buffer, startOffset);
    const std::size_t to = accessible_text::PositionOf(buffer, endOffset);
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
    return Answer(accessible_text::ItemAt(Buffer(), Resolved(offset), UnitOf(type)), startOffset,
                  endOffset);
  }

  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                           int* endOffset) const override {
    return Answer(accessible_text::ItemBefore(Buffer(), Resolved(offset), UnitOf(type)),
                  startOffset, endOffset);
  }

  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                          int* endOffset) const override {
    return Answer(accessible_text::ItemAfter(Buffer(), Resolved(offset), UnitOf(type)), startOffset,
                  endOffset);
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

  int cursorPosition() const override {
    return accessible_text::OffsetOf(Buffer(), Editor().Caret());
  }

  void setCursorPosition(int position) override {
    const std::size_t caret = PositionOf(position);
    MemoEditor::Act([&] { Editor().Select(caret, caret); });
  }

  int selectionCount() const override { return Editor().HasSelection() ? 1 : 0; }

  // Both ends are 0 when there is no such selection, as Qt's interface defines.
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || selectionCount() == 0)
      return;
    const MemoEditor::Range selected = Editor().Selection();
    *startOffset = accessible_text::OffsetOf(Buffer(), selected.from);
    *endOffset = accessible_text::OffsetOf(Buffer(), selected.to);
  }

  // One selection only: adding one replaces it.
  void addSelection(int startOffset, int endOffset) override {
    setSelection(0, startOffset, endOffset);
  }

  void removeSelection(int selectionIndex) override {
    if (selectionIndex == 0)
      MemoEditor::Act([&] { Editor().Select(Editor().Caret(), Editor().Caret()); });
  }

  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex == 0)
      MemoEditor::Act([&] { Editor().Select(PositionOf(startOffset), PositionOf(endOffset)); });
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
    return accessible_text::OffsetOf(Buffer(), view_.PositionAt(inViewport));
  }

  // Brings the range into view as the caret's moves do: the caret goes to its end, selecting it.
  void scrollToSubstring(int startIndex, int endIndex) override {
    MemoEditor::Act([&] { Editor().Select(PositionOf(startIndex), PositionOf(endIndex)); });
  }

  // ---- Editing ----

  void deleteText(int startOffset, int endOffset) override {
    replaceText(startOffset, endOffset, {});
  }

  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }

  // An edit of its own in the undo history, as a paste is; the text enters as typed or pasted
  // text does: through the table, line breaks as CR LF, cut at a NUL.
  void replaceText(int startOffset, int endOffset, const QString& text) override {
    MemoEditor::Act([&] {
      Editor().ReplaceChars({PositionOf(startOffset), PositionOf(endOffset)}, CharsOf(text));
    });
  }

 private:
  MemoEditor& Editor() const { return view_.Editor(); }
  const TextBuffer& Buffer() const { return Editor().Text(); }

  std::size_t PositionOf(int offset) const { return accessible_text::PositionOf(Buffer(), offset); }

  // By the convention of Qt's bridges, -2 stands for the caret and -1 for the end of the text.
  int Resolved(int offset) const {
    if (offset == -2)
      return cursorPosition();
    if (offset == -1)
      return characterCount();
    return offset;
  }

  // The text of `span`; -1 at both ends and no text when there is no such item.
  QString Answer(accessible_text::Span span, int* startOffset, int* endOffset) const {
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
