// The edit area view's input. Sections: keys of the form; the editing keys; keys; mouse; context
// menu; input methods; drops.
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "MemoViewState.h"
#include "Words.h"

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

}  // namespace

// ---- The editing keys ---------------------------------------------------------------------------

// The position on the line `lines` below (above, when negative) the caret's, nearest the x the
// caret keeps to.
std::size_t MemoView::State::LinesAway(std::int64_t lines) {
  if (!wantedX)
    wantedX = XOf(caret);
  const auto last = static_cast<std::int64_t>(buffer.LineCount() - 1);
  const auto line = static_cast<std::size_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(buffer.LineOf(caret)) + lines, 0, last));
  const Range range = LineRange(line);
  return measure.At(range.from, range.to, *wantedX, true).position;
}

// The editing keys; false for a key that the view leaves alone.
bool MemoView::State::Key(const QKeyEvent& event) {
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
  Enter(event.text(), EditKind::Typing);
  return true;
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
        state.Enter(text, EditKind::Other);
    }
  });
}

void MemoView::mouseMoveEvent(QMouseEvent* event) {
  State& state = *state_;
  if (!(event->buttons() & Qt::LeftButton) || !state.selectingWithMouse)
    return;
  state.dragPoint = event->position().toPoint();
  if (viewport()->rect().contains(state.dragPoint))
    state.dragScroll.stop();
  else if (!state.dragScroll.isActive())
    state.dragScroll.start(kDragScrollPeriod);
  Act([&] { state.MoveTo(state.PositionAt(state.dragPoint), true); });
}

void MemoView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !state_->selectingWithMouse)
    return;
  state_->selectingWithMouse = false;
  state_->dragScroll.stop();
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
  Act([&] { OpenContextMenu(*event); });
}

// The menu deletes itself when it closes; until it opens, it is owned here.
void MemoView::OpenContextMenu(const QContextMenuEvent& event) {
  State& state = *state_;
  auto menu = std::make_unique<QMenu>(this);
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
  const QPoint at = event.reason() == QContextMenuEvent::Mouse
                        ? event.globalPos()
                        : viewport()->mapToGlobal(state.CaretRect().bottomLeft());
  menu.release()->popup(at);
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
      state.Enter(commit, EditKind::Typing);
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
  if (!OffersText(*event->mimeData()))
    return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void MemoView::dragMoveEvent(QDragMoveEvent* event) {
  if (!OffersText(*event->mimeData()))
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
  const std::optional<QString> text = OfferedText(*event->mimeData());
  if (!text)
    return event->ignore();
  Act([&] {
    State& state = *state_;
    const std::size_t at = state.PositionAt(event->position().toPoint());
    state.Select(at, at);
    state.Enter(*text, EditKind::Other);
    state.Select(at, state.caret);
    setFocus(Qt::MouseFocusReason);
  });
  event->setDropAction(Qt::CopyAction);
  event->accept();
}
