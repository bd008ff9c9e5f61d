// The edit area on Qt: a surface of our own over the editor (MemoEditor) and its document bytes. It
// draws only the visible lines, and of a long line only the visible part, one glyph per byte
// through the Windows-1250 table; it maps Qt's keys, mouse, clipboard, drops and input methods
// onto the editor's commands, keeps the scroll bars, and speaks to accessibility.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QRect>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>

#include "MemoEditor.h"
#include "StdCtrls.h"

class MemoView : public QAbstractScrollArea {
 public:
  MemoView(TMemo& memo, MemoEditor& editor, QWidget* parent);
  ~MemoView() override;

  MemoEditor& Editor() const { return editor_; }

  // The rectangle of the character at `position` in the viewport's coordinates (at the text's
  // end or a line's end: a caret-wide rectangle there), and the position nearest a viewport point.
  QRect CharacterRect(std::size_t position) const;
  std::size_t PositionAt(QPoint point) const;

  // The colours the text is drawn in: the edit area's Color and its font's.
  QColor BackgroundColour() const;
  QColor TextColour() const;

  // The edit area's font or colours changed: measures and repaints the text again.
  void LookChanged();

  // Opens the context menu at a global point, or, for none, at the caret (within the view).
  void OpenContextMenuAt(std::optional<QPoint> at);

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
  void Press(const QMouseEvent& event, int clicks);
  void DragSelection();
  void EndComposition();
  Qt::DropAction DropActionFor(const QDropEvent& event) const;
  MemoEditor& editor_;
  std::unique_ptr<State> state_;
};
