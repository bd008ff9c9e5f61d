// The edit area view's input: Qt's events mapped onto the editor. Sections: keys of the form; keys;
// mouse; context menu; input methods; drops.
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "MemoViewState.h"

namespace {

constexpr int kDragScrollPeriod = 50;  // ms between the steps of scrolling by a drag-select

// ---- Keys of the form ---------------------------------------------------------------------------

// The key codes that key events carry are Windows' virtual-key codes: a letter or digit key is the
// character code of its capital, whatever the layout and the modifiers make of it. Keys that no
// handler could tell apart otherwise are mapped too; the rest are 0.
std::uint16_t VirtualKeyOf(int key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return static_cast<std::uint16_t>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<std::uint16_t>(vk::kF1 + (key - Qt::Key_F1));
  static constexpr std::pair<int, std::uint16_t> kKeys[] = {
      {Qt::Key_Backspace, vk::kBack},  {Qt::Key_Tab, vk::kTab},
      {Qt::Key_Backtab, vk::kTab},     {Qt::Key_Return, vk::kReturn},
      {Qt::Key_Enter, vk::kReturn},    {Qt::Key_Shift, vk::kShift},
      {Qt::Key_Control, vk::kControl}, {Qt::Key_Alt, vk::kAlt},
      {Qt::Key_Escape, vk::kEscape},   {Qt::Key_Space, vk::kSpace},
      {Qt::Key_PageUp, vk::kPageUp},   {Qt::Key_PageDown, vk::kPageDown},
      {Qt::Key_End, vk::kEnd},         {Qt::Key_Home, vk::kHome},
      {Qt::Key_Left, vk::kLeft},       {Qt::Key_Up, vk::kUp},
      {Qt::Key_Right, vk::kRight},     {Qt::Key_Down, vk::kDown},
      {Qt::Key_Insert, vk::kInsert},   {Qt::Key_Delete, vk::kDelete},
      {Qt::Key_Menu, vk::kApps},
  };
  for (const auto& [qtKey, virtualKey] : kKeys)
    if (qtKey == key)
      return virtualKey;
  return 0;
}

// Only Shift, Alt and Ctrl are passed on; other modifiers, such as the keypad flag, are dropped.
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
  // The first character decides for the whole text. Backspace or Escape may carry a control
  // character as text and fail here. A character beyond the 16-bit range starts with a high
  // surrogate, which isPrint() refuses when it stands alone, so it has a test of its own.
  const QChar first = text.front();
  return first.isPrint() || first.category() == QChar::Other_Format ||
         first.category() == QChar::Other_PrivateUse || first.isHighSurrogate();
}

}  // namespace

// ---- Keys ---------------------------------------------------------------------------------------
// A key-down reaches the form's OnKeyDown first; a key the handler set to 0 goes no further. Then
// the editor runs the command bound to it, or the character it makes is typed.

void MemoView::keyPressEvent(QKeyEvent* event) {
  state_->endedComposition.clear();
  Act([this] { EndComposition(); });
  std::uint16_t key = VirtualKeyOf(event->key());
  const TShiftState shift = ShiftStateOf(event->modifiers());
  bool swallowed = false;
  Guarded([&] {
    const bool hadKey = key != 0;
    state_->memo.KeyDown(key, shift);
    swallowed = hadKey && key == 0;
  });
  if (swallowed)
    return;
  bool taken = true;
  Act([&] {
    if (key != 0 && editor_.Key(key, shift))
      return;
    if (IsTyped(*event))
      editor_.Type(CharsOf(event->text()));
    else
      taken = false;
  });
  event->setAccepted(taken);
}

// ---- Mouse --------------------------------------------------------------------------------------
// A press of the left button one, two or three clicks in a row selects from the caret, by words
// or by lines; a middle click pastes the X selection there. A press inside the selection that
// moves on drags the selection (see Drops); let go where it was pressed, it puts the caret there.

void MemoView::Press(const QMouseEvent& event, int clicks) {
  EndComposition();
  State& state = *state_;
  const QPoint point = event.position().toPoint();
  if (event.button() == Qt::LeftButton) {
    const bool extend = event.modifiers() & Qt::ShiftModifier;
    const std::size_t under = state.PositionAt(point, false);
    const Range selected = editor_.Selection();
    if (clicks == 1 && !extend && under >= selected.from && under < selected.to) {
      state.dragFrom = point;
      return;
    }
    editor_.Press(state.PositionAt(point, clicks == 1), clicks, clicks == 1 && extend);
  } else if (event.button() == Qt::MiddleButton &&
             QGuiApplication::clipboard()->supportsSelection()) {
    const QString chars = TextOnClipboard(QClipboard::Selection);
    editor_.PasteAt(state.PositionAt(point), CharsOf(chars));
  }
}

// A press soon after a double click, where it was, is the third click of a triple click.
void MemoView::mousePressEvent(QMouseEvent* event) {
  State& state = *state_;
  const QStyleHints& hints = *QGuiApplication::styleHints();
  const bool third = event->button() == Qt::LeftButton && state.doubleClicked.isValid() &&
                     state.doubleClicked.elapsed() < hints.mouseDoubleClickInterval() &&
                     (event->position().toPoint() - state.doubleClickPoint).manhattanLength() <=
                         hints.startDragDistance();
  state.doubleClicked.invalidate();
  Act([&] { Press(*event, third ? 3 : 1); });
}

// Qt reports the second press of a double click here instead of as a press.
void MemoView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    state_->doubleClicked.start();
    state_->doubleClickPoint = event->position().toPoint();
  }
  Act([&] { Press(*event, 2); });
}

void MemoView::mouseMoveEvent(QMouseEvent* event) {
  State& state = *state_;
  if (state.dragFrom && (event->buttons() & Qt::LeftButton)) {
    if ((event->position().toPoint() - *state.dragFrom).manhattanLength() >=
        QGuiApplication::styleHints()->startDragDistance())
      Act([this] { DragSelection(); });
    return;
  }
  if (!(event->buttons() & Qt::LeftButton) || !editor_.Pressed())
    return;
  state.dragPoint = event->position().toPoint();
  if (viewport()->rect().contains(state.dragPoint))
    state.dragScroll.stop();
  else if (!state.dragScroll.isActive())
    state.dragScroll.start(kDragScrollPeriod);
  Act([&] { editor_.DragTo(state.PositionAt(state.dragPoint)); });
}

void MemoView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton)
    return;
  State& state = *state_;
  state.dragScroll.stop();
  Act([&] {
    if (state.dragFrom) {  // pressed inside the selection and let go without a drag
      editor_.Press(state.PositionAt(*state.dragFrom), 1, false);
      state.dragFrom.reset();
    }
    editor_.Release();
  });
}

// ---- Context menu -------------------------------------------------------------------------------

void MemoView::contextMenuEvent(QContextMenuEvent* event) {
  const std::optional<QPoint> at = event->reason() == QContextMenuEvent::Mouse
                                       ? std::optional(event->globalPos())
                                       : std::nullopt;
  Act([&] { OpenContextMenuAt(at); });
}

// The menu deletes itself when it closes; until it opens, it is owned here. Opened from the
// keyboard, it stands at the caret, or at the view's edge nearest the caret when that is out of
// sight.
void MemoView::OpenContextMenuAt(std::optional<QPoint> at) {
  auto menu = std::make_unique<QMenu>(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool selected = editor_.HasSelection();
  const auto add = [&](const char* text, QKeySequence::StandardKey key, bool enabled,
                       Command command) {
    QString caption = QString::fromLatin1(text);
    const QKeySequence keys(key);
    if (!keys.isEmpty())
      caption += u'\t' + keys.toString(QKeySequence::NativeText);
    QAction* item = menu->addAction(caption);
    item->setEnabled(enabled);
    QObject::connect(item, &QAction::triggered, this,
                     [this, command] { Act([this, command] { editor_.Run(command); }); });
  };
  add("&Undo", QKeySequence::Undo, editor_.CanUndo(), Command::Undo);
  add("&Redo", QKeySequence::Redo, editor_.CanRedo(), Command::Redo);
  menu->addSeparator();
  add("Cu&t", QKeySequence::Cut, selected, Command::Cut);
  add("&Copy", QKeySequence::Copy, selected, Command::Copy);
  const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
  add("&Paste", QKeySequence::Paste, clipboard && clipboard->hasText(), Command::Paste);
  add("&Delete", QKeySequence::UnknownKey, selected, Command::DeleteForward);
  menu->addSeparator();
  add("Select &All", QKeySequence::SelectAll, editor_.Text().Length() > 0, Command::SelectAll);
  if (!at) {
    const QRect inside = viewport()->rect();
    const QPoint caret = state_->CaretRect().bottomLeft();
    at = viewport()->mapToGlobal(QPoint(std::clamp(caret.x(), inside.left(), inside.right()),
                                        std::clamp(caret.y(), inside.top(), inside.bottom())));
  }
  menu.release()->popup(*at);
}

// ---- Input methods ------------------------------------------------------------------------------
// What an input method commits enters the text as typing does; what it composes is shown at the
// caret. The surrounding text it sees is the caret's line, up to kSurrounding bytes each side.

void MemoView::inputMethodEvent(QInputMethodEvent* event) {
  Act([&] {
    State& state = *state_;
    // The first event with text after a composition was ended: its commit again, or new text.
    const QString ended = state.endedComposition;
    if (!event->commitString().isEmpty() || !event->preeditString().isEmpty())
      state.endedComposition.clear();
    const bool again = !ended.isEmpty() && event->commitString() == ended &&
                       event->replacementLength() == 0 && event->preeditString().isEmpty();
    const QString commit = again ? QString() : event->commitString();
    if (!commit.isEmpty() || event->replacementLength() > 0) {
      if (event->replacementLength() > 0 || event->replacementStart() != 0) {
        const Range line = state.Surrounding();
        const auto from = static_cast<std::size_t>(std::clamp<std::int64_t>(
            static_cast<std::int64_t>(editor_.Caret()) + event->replacementStart(),
            static_cast<std::int64_t>(line.from), static_cast<std::int64_t>(line.to)));
        editor_.Select(
            from, std::min(line.to, from + static_cast<std::size_t>(event->replacementLength())));
      }
      editor_.Type(CharsOf(commit));
    }
    state.SetPreedit(*event);
    viewport()->update();
  });
  event->accept();
}

// Before the caret moves, what an input method is composing enters where it was typed, and the
// input method starts afresh. Some input methods (m17n's tables through ibus) commit their text
// once more as they start afresh, after the caret has moved: that one commit is dropped.
void MemoView::EndComposition() {
  State& state = *state_;
  if (state.preedit.isEmpty())
    return;
  const QString composed = std::exchange(state.preedit, QString());
  state.preeditWidth = 0;
  state.preeditCaret = 0;
  editor_.Type(CharsOf(composed));
  state.endedComposition = composed;
  QGuiApplication::inputMethod()->reset();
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
        return QRect(state.RectOf(editor_.Anchor()).topLeft(), state.CaretRect().size())
            .translated(viewport()->pos());
      case Qt::ImCursorPosition:
        return static_cast<int>(editor_.Caret() - state.Surrounding().from);
      case Qt::ImAnchorPosition: {
        const Range around = state.Surrounding();
        return static_cast<int>(std::clamp(editor_.Anchor(), around.from, around.to) - around.from);
      }
      case Qt::ImSurroundingText:
        return ToQString(editor_.CharsIn(state.Surrounding()));
      case Qt::ImCurrentSelection: {
        const Range around = state.Surrounding();
        const Range selected = editor_.Selection();
        const Range shown{std::clamp(selected.from, around.from, around.to),
                          std::clamp(selected.to, around.from, around.to)};
        return ToQString(editor_.CharsIn(shown));
      }
      default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
  } catch (const std::bad_alloc&) {
    return {};
  }
}

// ---- Drops --------------------------------------------------------------------------------------
// Text dropped from elsewhere is copied in (the source keeps it) where the mouse lets it go. The
// selection dragged within the view moves there, or is copied with Ctrl held. A list of files
// with no text is no text: it is refused.

// Drags the selection's text; the drop, when it is in this view, moves or copies it.
void MemoView::DragSelection() {
  state_->dragFrom.reset();
  auto dragged = std::make_unique<QMimeData>();
  dragged->setText(ToQString(editor_.CharsIn(editor_.Selection())));
  auto* drag = new QDrag(this);  // Qt deletes it once the drag has ended
  drag->setMimeData(dragged.release());
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

Qt::DropAction MemoView::DropActionFor(const QDropEvent& event) const {
  const bool own = event.source() == this;
  return own && !(event.modifiers() & Qt::ControlModifier) ? Qt::MoveAction : Qt::CopyAction;
}

void MemoView::dragEnterEvent(QDragEnterEvent* event) {
  if (!OffersText(*event->mimeData()))
    return event->ignore();
  event->setDropAction(DropActionFor(*event));
  event->accept();
}

void MemoView::dragMoveEvent(QDragMoveEvent* event) {
  if (!OffersText(*event->mimeData()))
    return event->ignore();
  state_->dropAt = state_->PositionAt(event->position().toPoint());
  viewport()->update();
  event->setDropAction(DropActionFor(*event));
  event->accept();
}

void MemoView::dragLeaveEvent(QDragLeaveEvent*) {
  // A drag that leaves sends no drop, so the mark has to be removed here or it would stay on the
  // screen.
  state_->dropAt.reset();
  viewport()->update();
}

void MemoView::dropEvent(QDropEvent* event) {
  state_->dropAt.reset();
  viewport()->update();
  const std::optional<QString> text = OfferedText(*event->mimeData());
  if (!text)
    return event->ignore();
  const Qt::DropAction action = DropActionFor(*event);
  const std::size_t at = state_->PositionAt(event->position().toPoint());
  Act([&] {
    if (event->source() == this)
      editor_.MoveSelectionTo(at, action == Qt::CopyAction);
    else
      editor_.DropAt(at, CharsOf(*text));
    setFocus(Qt::MouseFocusReason);
  });
  event->setDropAction(action);
  event->accept();
}
