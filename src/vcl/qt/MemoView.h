// The edit area on Qt: a view of our own over the document's bytes (TextBuffer). It draws only the
// visible lines, and of a long line only the visible part, one glyph per byte through the
// Windows-1250 table; it edits the buffer on the keys, mouse, clipboard, drops and input methods
// of a desktop edit area.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QRect>
#include <QString>

#include <cstddef>
#include <memory>

#include "StdCtrls.h"
#include "TextBuffer.h"

class MemoView : public QAbstractScrollArea {
 public:
  MemoView(TMemo& memo, TextBuffer& buffer, QWidget* parent);
  ~MemoView() override;

  TextBuffer& Buffer() const { return buffer_; }

  // The caret, and the other end of the selection (the anchor); the selection is the bytes between
  // them, empty when they are equal.
  std::size_t Caret() const;
  std::size_t Anchor() const;
  // Selects from `anchor` to `caret` (both snapped), scrolls the caret into view and repaints.
  void Select(std::size_t anchor, std::size_t caret);
  // Replaces the bytes from `from` to `to` (both snapped) by `chars` entering from outside, as a
  // paste does: an edit of its own, the caret after it. A failure is told to the user as any
  // edit's is, with the text as it was.
  void Replace(std::size_t from, std::size_t to, const QString& chars);

  // The rectangle of the character at `position` in the viewport's coordinates (at the text's
  // end or a line's end: a caret-wide rectangle there), and the position nearest a viewport point.
  QRect CharacterRect(std::size_t position) const;
  std::size_t PositionAt(QPoint point) const;

  // The colours the text is drawn in: the edit area's Color and its font's.
  QColor BackgroundColour() const;
  QColor TextColour() const;

  // The whole text changed (a load, New): the caret goes to the start, the view to the top.
  void TextReplaced();
  // The edit area's font or colours changed: measures and repaints the text again.
  void LookChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct State;
  void OpenContextMenu(const QContextMenuEvent& event);
  TextBuffer& buffer_;
  std::unique_ptr<State> state_;
};
