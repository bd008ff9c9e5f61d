// Editing in the edit area through the real window: keys, mouse, clipboard, the X selection, the
// context menu, input methods and a long line, each on a small text; and what is left when memory
// runs out. Texts are written with markers: "|" is the caret and "^" the other end of the
// selection (none: no selection).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <variant>
#include <vector>

#include "Driver.h"
#include "Fixture.h"
#include "MemoView.h"
#include "QtCommon.h"
#include "Unit1.h"
#include "support/MarkedText.h"

namespace {

// The edit area's view; in the program's thread only.
MemoView* View() {
  // The cast is unchecked, so it holds only as long as the peer's widget really is a MemoView. The
  // pointer is looked up afresh on each call rather than kept.
  return static_cast<MemoView*>(PeerOf(*Form1->Memo1)->widget.data());
}

// The edit area's text with its markers put in.
std::string ShownMarked() {
  return drive::OnGui([] {
           const MemoEditor& editor = View()->Editor();
           return support::Mark(editor.Text().Text(), editor.Anchor(), editor.Caret());
         })
      .value_or("<program ended>");
}

void Start(const support::MarkedText& start) {
  ASSERT_TRUE(drive::RunOnGui([start] {
    Form1->Memo1->Lines().SetText(start.text);
    View()->Editor().Select(start.anchor, start.caret);
    View()->setFocus();
  }));
}

// A point just inside the left edge of the character at `position`, in the view's viewport.
QPoint PointAt(std::size_t position) {
  // One pixel in from the left edge is nearer to this character's start than to its end, so a
  // click there puts the caret before it. The point holds for the current scroll position only, so
  // ask for it again after anything that scrolls.
  return drive::OnGui([position] {
           const QRect rect = View()->CharacterRect(position);
           return QPoint(rect.left() + 1, rect.center().y());
         })
      .value_or(QPoint());
}

void SetClipboard(const QString& text) {
  // The clipboard belongs to the program's thread, so the text is copied into the lambda and set
  // there.
  ASSERT_TRUE(drive::RunOnGui([text] { QGuiApplication::clipboard()->setText(text); }));
}

// ---- The table of actions

struct Key {
  int key;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
struct Text {
  QString typed;
};
struct Mouse {
  enum { Click, ShiftClick, DoubleClick, TripleClick, Drag, Middle } kind;
  // `to` is read for a Drag only; the other kinds use `at` alone. Both are offsets into the text
  // as it stands when the action runs.
  std::size_t at, to = 0;
};
struct Clipboard {
  QString text;
};
using Action = std::variant<Key, Text, Mouse, Clipboard>;

void Do(const Action& action) {
  if (const auto* key = std::get_if<Key>(&action))
    return drive::Press(key->key, key->modifiers);
  if (const auto* text = std::get_if<Text>(&action))
    return drive::Type(text->typed);
  if (const auto* clipboard = std::get_if<Clipboard>(&action))
    return SetClipboard(clipboard->text);
  const Mouse& mouse = std::get<Mouse>(action);
  QWidget* viewport = drive::OnGui([] { return View()->viewport(); }).value_or(nullptr);
  switch (mouse.kind) {
    case Mouse::Click:
      return drive::ClickAt(viewport, PointAt(mouse.at));
    case Mouse::ShiftClick:
      return drive::ClickAt(viewport, PointAt(mouse.at), Qt::LeftButton, Qt::ShiftModifier);
    case Mouse::DoubleClick:
      return drive::DoubleClickAt(viewport, PointAt(mouse.at));
    case Mouse::TripleClick:
      drive::DoubleClickAt(viewport, PointAt(mouse.at));
      return drive::ClickAt(viewport, PointAt(mouse.at));
    case Mouse::Drag:
      return drive::Drag(viewport, PointAt(mouse.at), PointAt(mouse.to));
    case Mouse::Middle:
      return drive::ClickAt(viewport, PointAt(mouse.at), Qt::MiddleButton);
  }
}

// One row: `start` is set up, `actions` run in order, and the outcome must equal `expected` as a
// marked string, which checks text, caret and anchor in a single comparison.
struct EditCase {
  const char* name;
  const char* start;
  std::vector<Action> actions;
  const char* expected;
};

constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kAlt = Qt::AltModifier;

// The editor's own rules run on the headless backend (tests/unit/MemoEditorTest.cpp); these rows
// show that Qt's keys, typed text, clipboard and mouse reach them.
const EditCase kEditCases[] = {
    {"typing", "ab|", {Text{"cd"}}, "abcd|"},
    {"typing over a selection", "a^bc|d", {Text{"x"}}, "ax|d"},
    {"no-break space and soft hyphen typed",
     "a|",
     {Text{QStringLiteral("\u00A0\u00AD")}},
     "a\xA0\xAD|"},
    {"Enter", "ab|cd", {Key{Qt::Key_Return}}, "ab\r\n|cd"},
    {"Shift+Enter breaks the line with CR LF",
     "ab|",
     {Key{Qt::Key_Return, kShift}, Text{"cd"}},
     "ab\r\ncd|"},
    {"Ctrl+Enter breaks the line", "ab|", {Key{Qt::Key_Return, kCtrl}}, "ab\r\n|"},
    {"keypad Enter", "ab|", {Key{Qt::Key_Enter, Qt::KeypadModifier}}, "ab\r\n|"},
    {"Shift+keypad Enter", "ab|", {Key{Qt::Key_Enter, Qt::KeypadModifier | kShift}}, "ab\r\n|"},
    {"Backspace takes a CR LF at once", "ab\r\n|cd", {Key{Qt::Key_Backspace}}, "ab|cd"},
    {"Alt with a letter types it", "ab|", {Key{Qt::Key_Q, kAlt}}, "abq|"},
    {"Alt+Backspace undoes", "ab|", {Text{"cd"}, Key{Qt::Key_Backspace, kAlt}}, "ab|"},
    {"Delete on a selection", "a|bc^d", {Key{Qt::Key_Delete}}, "a|d"},
    {"Up and Down keep the column",
     "abcd\r\nx\r\nabc|d",
     {Key{Qt::Key_Up}, Key{Qt::Key_Up}},
     "abc|d\r\nx\r\nabcd"},
    {"PgDn", "|a\r\nb\r\nc", {Key{Qt::Key_PageDown}}, "a\r\nb\r\n|c"},
    {"Shift+Ctrl+Right selects a word", "|ab cd", {Key{Qt::Key_Right, kCtrl | kShift}}, "^ab |cd"},
    {"Ctrl+A", "a|b\r\nc", {Key{Qt::Key_A, kCtrl}}, "^ab\r\nc|"},
    {"Ctrl+X and Ctrl+V",
     "a^bc|d",
     {Key{Qt::Key_X, kCtrl}, Key{Qt::Key_End}, Key{Qt::Key_V, kCtrl}},
     "adbc|"},
    {"Shift+Delete cuts, Shift+Insert pastes",
     "^ab|c",
     {Key{Qt::Key_Delete, kShift}, Key{Qt::Key_End}, Key{Qt::Key_Insert, kShift}},
     "cab|"},
    {"a pasted NUL ends the text",
     "x|",
     {Clipboard{QString::fromUtf16(u"A\0B", 3)}, Key{Qt::Key_V, kCtrl}},
     "xA|"},
    {"a pasted emoji or CJK character becomes ?",
     "|",
     {Clipboard{QStringLiteral("x😀中\u00A0y")}, Key{Qt::Key_V, kCtrl}},
     "x??\xA0y|"},
    {"Ctrl+Z takes typing back as one step", "ab|", {Text{"cd"}, Key{Qt::Key_Z, kCtrl}}, "ab|"},
    {"Ctrl+Shift+Z does it again",
     "ab|",
     {Text{"cd"}, Key{Qt::Key_Z, kCtrl}, Key{Qt::Key_Z, kCtrl | kShift}},
     "ab^cd|"},
    {"a click puts the caret", "abc\r\ndef|", {Mouse{Mouse::Click, 1}}, "a|bc\r\ndef"},
    {"a click on the second line", "|abc\r\ndef", {Mouse{Mouse::Click, 6}}, "abc\r\nd|ef"},
    {"Shift+click selects", "a|bc\r\ndef", {Mouse{Mouse::ShiftClick, 6}}, "a^bc\r\nd|ef"},
    {"a drag selects", "|abc\r\ndef", {Mouse{Mouse::Drag, 1, 6}}, "a^bc\r\nd|ef"},
    {"a double click selects a word",
     "ab c\xB3\xF3w, d|",
     {Mouse{Mouse::DoubleClick, 4}},
     "ab ^c\xB3\xF3w|, d"},
    {"a triple click selects a line",
     "ab\r\ncd\r\nef|",
     {Mouse{Mouse::TripleClick, 5}},
     "ab\r\n^cd\r\n|ef"},
    {"a middle click pastes the selection", "a^bc|d", {Mouse{Mouse::Middle, 4}}, "abcdbc|"},
};

using EditTest = LumtexTest;

TEST_F(EditTest, KeysAndMouseEditAsADesktopEditAreaDoes) {
  Run([] {
    for (const EditCase& row : kEditCases) {
      SCOPED_TRACE(row.name);
      Start(support::Unmark(row.start));
      for (const Action& action : row.actions)
        Do(action);
      EXPECT_EQ(ShownMarked(), row.expected);
    }
  });
}

// ---- Clipboard and X selection round trips

TEST_F(EditTest, EveryByteSurvivesTheClipboardAndTheXSelection) {
  const auto file = folder / "bytes.txt";
  // Twice the bytes with a line break between them, so the last byte of the first run is also
  // tried directly before a CR LF.
  const std::string text = drive::EveryByte() + "\r\n" + drive::EveryByte();
  Run([&] {
    // Given as a Marked directly, because Unmark would take a "|" or "^" among the bytes for a
    // marker.
    Start({text, 0, 0});
    drive::Press(Qt::Key_A, kCtrl);
    drive::Press(Qt::Key_X, kCtrl);
    // With the area shown to be empty, the text that comes back can only be from the paste.
    EXPECT_EQ(ShownMarked(), "|");
    drive::Press(Qt::Key_V, kCtrl);
    // Selected by the keys, the text is offered as the X selection; a middle click pastes it.
    drive::Press(Qt::Key_Home, kCtrl | kShift);
    // Drops the selection in the view and brings the end into sight for the click. The X selection
    // has to outlive this, or the middle click would have nothing to paste.
    drive::Press(Qt::Key_End, kCtrl);
    // The offset is one past the last character, so the paste is appended.
    Do(Mouse{Mouse::Middle, text.size()});
    drive::Press(Qt::Key_S, kCtrl);
    drive::EnterFileName(drive::WaitForModal<QFileDialog>(), file);
    // The save has to be finished before the file is read back.
    drive::WaitUntilIdle();
    // One copy came through the clipboard and the second through the X selection, so any byte
    // changed on either way shows up here.
    EXPECT_EQ(support::ReadBytes(file), text + text);
  });
}

// The X primary selection keeps what was selected last, as other X editors do: a middle click that
// pastes it, or typing over it, leaves it on offer; a text replaced as a whole offers nothing.
TEST_F(EditTest, TheXSelectionKeepsWhatWasSelectedLastUntilTheTextIsReplaced) {
  const auto offered = [] {
    return drive::OnGui([] {
             return QGuiApplication::clipboard()->text(QClipboard::Selection).toStdString();
           })
        .value_or("<program ended>");
  };
  Run([&] {
    Start(support::Unmark("a^bc|d"));
    Do(Mouse{Mouse::Middle, 4});
    EXPECT_EQ(ShownMarked(), "abcdbc|");
    EXPECT_EQ(offered(), "bc") << "a middle click on its own selection";
    Start(support::Unmark("a^bc|d"));
    drive::Type(QStringLiteral("x"));
    EXPECT_EQ(ShownMarked(), "ax|d");
    EXPECT_EQ(offered(), "bc") << "typing over the selection";
    ASSERT_TRUE(drive::RunOnGui([] { Form1->Memo1->Lines().SetText("new text"); }));
    EXPECT_FALSE(
        drive::OnGui([] { return QGuiApplication::clipboard()->ownsSelection(); }).value_or(true))
        << "a replaced text still holds the X selection";
  });
}

// Text that another program offers (xclip here) enters with every character it has: a byte order
// mark at its start becomes "?", as any character outside the table does.
TEST_F(EditTest, AByteOrderMarkPastedFromAnotherProgramBecomesAQuestionMark) {
  // Offers "\uFEFF" + `text` from xclip under one X target, until another owner takes over.
  const auto offer = [](const char* selection, const char* target, const char* text) {
    const std::string command = std::string("printf '\\357\\273\\277") + text +
                                "' | xclip -selection " + selection + " -t '" + target +
                                "' -i >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto mode =
        std::string_view(selection) == "primary" ? QClipboard::Selection : QClipboard::Clipboard;
    EXPECT_TRUE(drive::WaitUntil([mode, text] {
      return QGuiApplication::clipboard()->text(mode).endsWith(QLatin1String(text));
    }));
  };
  Run([&] {
    for (const char* target : {"text/plain;charset=utf-8", "text/plain"}) {
      SCOPED_TRACE(target);
      Start(support::Unmark("x|"));
      offer("clipboard", target, "ab");
      drive::Press(Qt::Key_V, kCtrl);
      EXPECT_EQ(ShownMarked(), "x?ab|") << "Ctrl+V";
      offer("primary", target, "cd");
      Do(Mouse{Mouse::Middle, 0});
      EXPECT_EQ(ShownMarked(), "?cd|x?ab") << "a middle click";
    }
    // The offers end as the clipboard and the selection go back to this program.
    ASSERT_TRUE(drive::RunOnGui([] {
      QGuiApplication::clipboard()->setText(QString(), QClipboard::Clipboard);
      QGuiApplication::clipboard()->setText(QString(), QClipboard::Selection);
    }));
  });
}

// ---- Scrolling and drops

TEST_F(EditTest, TheWheelTheScrollBarsAndADropWorkOnTheView) {
  // The first line of 500 characters is wider than the view, and the 299 lines after it make the
  // text taller, so both scroll bars are needed.
  std::string text(500, 'w');
  for (int line = 1; line < 300; ++line)
    text += "\r\nline " + std::to_string(line);
  Run([&] {
    Start({text, 0, 0});
    // Gives the horizontal and the vertical position as a pair, read together in the program's
    // thread.
    const auto bars = [] {
      return drive::OnGui([] {
        const MemoView* view = View();
        return std::make_pair(view->horizontalScrollBar()->value(),
                              view->verticalScrollBar()->value());
      });
    };
    EXPECT_TRUE(drive::OnGui([] {
                  return View()->horizontalScrollBar()->isVisible() &&
                         View()->verticalScrollBar()->isVisible();
                }).value_or(false));

    drive::Press(Qt::Key_End);
    EXPECT_GT(bars()->first, 0) << "End on a long line scrolls sideways";
    drive::Press(Qt::Key_Home);
    // An empty optional never equals a pair, so this also fails if the program has ended.
    EXPECT_EQ(bars(), std::make_pair(0, 0));

    ASSERT_TRUE(drive::RunOnGui([] {
      QWidget* viewport = View()->viewport();
      const QPointF at(100, 100);
      // Qt counts wheel turns in eighths of a degree, so -120 is one notch of 15 degrees towards
      // the user, which scrolls down.
      QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(viewport, &wheel);
    }));
    const int wheeled = bars()->second;
    // One notch moves the bar by the desktop's number of lines, so the bar's value has to count
    // text lines and not pixels.
    EXPECT_EQ(wheeled, QApplication::wheelScrollLines());
    QWidget* vertical = drive::OnGui([] {
                          return static_cast<QWidget*>(View()->verticalScrollBar());
                        }).value_or(nullptr);
    // Subtracting the corners turns the form's coordinates into the bar's own. For a bar 400
    // pixels high this gives (0, 399), and with the offset (5, 359): near the bottom, yet far
    // enough up to miss an arrow button at the end.
    drive::ClickAt(vertical, drive::RectInForm(vertical).bottomLeft() -
                                 drive::RectInForm(vertical).topLeft() + QPoint(5, -40));
    // The margin of 10 lines tells a page from the single step an arrow button would give.
    EXPECT_GT(bars()->second, wheeled + 10) << "a click below the handle goes down a page";
    EXPECT_EQ(ShownMarked().find('|'), 0u) << "scrolling moved the caret";

    // Text dropped from another program lands where the mouse lets it go, as typed text would.
    ASSERT_TRUE(drive::RunOnGui([] {
      // Back to the top, so that the character used as the target below is in view.
      View()->verticalScrollBar()->setValue(0);
      QWidget* viewport = View()->viewport();
      const QRect target = View()->CharacterRect(3);
      // The three events only point to this object, so it must outlive them. It does, as sendEvent
      // returns after the event has been handled.
      QMimeData data;
      data.setText(QStringLiteral("dropped\u00A0中\n"));
      // Enter, move and drop are sent in the order a real drag brings them.
      QDragEnterEvent enter(target.topLeft(), Qt::CopyAction | Qt::MoveAction, &data,
                            Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(viewport, &enter);
      QDragMoveEvent move(target.topLeft(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
      QCoreApplication::sendEvent(viewport, &move);
      QDropEvent drop(target.topLeft(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                      Qt::NoModifier);
      QCoreApplication::sendEvent(viewport, &drop);
    }));
    // Dropped before offset 3, the text comes after "www" and stays selected. The line feed has
    // become CR LF and the character without a byte of its own a "?", just as in a paste. Only
    // this beginning is compared, since hundreds of lines follow.
    const std::string dropped = "www^dropped\xA0?\r\n|ww";
    EXPECT_EQ(ShownMarked().substr(0, dropped.size()), dropped);

    // A drag-select held below the view scrolls it on, selecting as it goes.
    const auto mouse = [](QEvent::Type type, QPoint at) {
      ASSERT_TRUE(drive::RunOnGui([type, at] {
        QWidget* viewport = View()->viewport();
        QWindow* window = viewport->window()->windowHandle();
        const QPoint point = viewport->mapTo(viewport->window(), at);
        if (type == QEvent::MouseButtonPress)
          QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, point);
        else if (type == QEvent::MouseMove)
          QTest::mouseMove(window, point);
        else
          QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, point);
      }));
    };
    // 20 pixels below the viewport's last row, where a held drag has to scroll.
    const QPoint below = drive::OnGui([] {
                           return View()->viewport()->rect().bottomLeft() + QPoint(10, 20);
                         }).value_or(QPoint());
    mouse(QEvent::MouseButtonPress, PointAt(0));
    mouse(QEvent::MouseMove, below);
    // Only one move was sent, so going beyond 50 lines means that the view keeps scrolling by
    // itself while the mouse rests.
    EXPECT_TRUE(drive::WaitUntil([] { return View()->verticalScrollBar()->value() > 50; }));
    mouse(QEvent::MouseButtonRelease, below);
    // The anchor is still at offset 0, where the button went down, although that line has long
    // been scrolled out of view.
    EXPECT_EQ(ShownMarked().front(), '^');
  });
}

// The margin above the first visible line is that line's: a click there neither goes to the line
// above nor scrolls.
TEST_F(EditTest, AClickInTheTopMarginGoesToTheFirstVisibleLine) {
  std::string text = "line 0";
  for (int line = 1; line < 100; ++line)
    text += "\r\nline " + std::to_string(line);
  Run([&] {
    Start({text, 0, 0});
    ASSERT_TRUE(drive::RunOnGui([] { View()->verticalScrollBar()->setValue(10); }));
    const std::size_t line10 = text.find("line 10");
    QWidget* viewport = drive::OnGui([] { return View()->viewport(); }).value_or(nullptr);
    for (const int y : {0, 3}) {
      SCOPED_TRACE(y);
      drive::ClickAt(viewport, QPoint(PointAt(line10 + 2).x(), y));
      EXPECT_EQ(drive::OnGui([] { return View()->Editor().Caret(); }), line10 + 2);
      EXPECT_EQ(drive::OnGui([] { return View()->verticalScrollBar()->value(); }), 10);
    }
  });
}

// The sideways range follows the text: it comes down when the widest line is edited shorter,
// to the widest line measured since, and is gone for an emptied or replaced text.
TEST_F(EditTest, TheSidewaysRangeFollowsTheText) {
  const std::string wide(600, 'w'), narrower(300, 'w');
  const auto range = [] {
    return drive::OnGui([] { return View()->horizontalScrollBar()->maximum(); }).value_or(-1);
  };
  Run([&] {
    Start({wide + "\r\n" + narrower + "\r\nx", 0, 0});
    drive::Press(Qt::Key_End);
    drive::WaitUntilIdle();
    const int full = range();
    EXPECT_GT(full, 0);
    drive::Press(Qt::Key_Home, kShift);
    drive::Press(Qt::Key_Delete);
    drive::WaitUntilIdle();
    const int shorter = range();
    EXPECT_GT(shorter, 0) << "the line of 300 is still there";
    EXPECT_LT(shorter, full) << "the widest line was emptied";
    drive::Press(Qt::Key_A, kCtrl);
    drive::Press(Qt::Key_Delete);
    EXPECT_EQ(range(), 0) << "an emptied text";
    Start({wide, 0, 0});
    drive::Press(Qt::Key_End);
    EXPECT_GT(range(), 0);
    Start({"short", 0, 0});
    EXPECT_EQ(range(), 0) << "a replaced text";
  });
}

// Sends a drag's enter, move and drop of `data` at `position` to the view, as from another
// program; gives whether the drop was taken.
bool DropFromOutside(const QMimeData& data, std::size_t position) {
  return drive::OnGui([&data, position] {
           QWidget* viewport = View()->viewport();
           const QPoint at = View()->CharacterRect(position).topLeft();
           const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
           QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
           QCoreApplication::sendEvent(viewport, &enter);
           QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
           QCoreApplication::sendEvent(viewport, &move);
           QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
           QCoreApplication::sendEvent(viewport, &drop);
           return drop.isAccepted();
         })
      .value_or(false);
}

// Drags with the real X pointer (xdotool): from the character at `from` to the one at `to`, with
// Ctrl held at the drop when `copy`.
void DragWithThePointer(std::size_t from, std::size_t to, bool copy) {
  const auto global = [](std::size_t position) {
    return drive::OnGui([position] {
             const QRect rect = View()->CharacterRect(position);
             return View()->viewport()->mapToGlobal(QPoint(rect.left() + 1, rect.center().y()));
           })
        .value_or(QPoint());
  };
  const QPoint start = global(from), end = global(to);
  const std::string command =
      "xdotool mousemove " + std::to_string(start.x()) + " " + std::to_string(start.y()) +
      " mousedown 1 sleep 0.2 mousemove " + std::to_string(start.x() + 10) + " " +
      std::to_string(start.y()) + " sleep 0.2 mousemove " + std::to_string(end.x()) + " " +
      std::to_string(end.y()) + " sleep 0.3" + (copy ? " keydown ctrl sleep 0.2" : "") +
      " mouseup 1 sleep 0.2" + (copy ? " keyup ctrl" : "");
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A double click held and dragged selects by words; a press inside the selection let go where it
// was puts the caret there; the selection dragged with the mouse moves, with Ctrl is copied; a
// dropped list of files is no text and is refused.
TEST_F(EditTest, TheMouseSelectsByWordsAndDragsTheSelection) {
  Run([&] {
    Start(support::Unmark("a^bcd|e"));
    Do(Mouse{Mouse::Click, 2});
    EXPECT_EQ(ShownMarked(), "ab|cde") << "a click inside the selection";

    Start(support::Unmark("|ab cd ef"));
    ASSERT_TRUE(drive::RunOnGui([] {
      QWidget* viewport = View()->viewport();
      QWindow* window = viewport->window()->windowHandle();
      const auto at = [viewport](std::size_t position) {
        const QRect rect = View()->CharacterRect(position);
        return viewport->mapTo(viewport->window(), QPoint(rect.left() + 1, rect.center().y()));
      };
      QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(3));
      QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(3));
      QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;  // the next press is the second
      QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(3));
      QTest::mouseMove(window, at(7));
      QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(7));
    }));
    EXPECT_EQ(ShownMarked(), "ab ^cd ef|") << "a double click and drag";

    Start(support::Unmark("^ab| cd ef"));
    DragWithThePointer(0, 6, false);
    drive::WaitUntil([] { return View()->Editor().Text().Text() == " cd abef"; });
    EXPECT_EQ(ShownMarked(), " cd ^ab|ef") << "the selection dragged";
    Start(support::Unmark("^ab| cd ef"));
    DragWithThePointer(0, 6, true);
    drive::WaitUntil([] { return View()->Editor().Text().Text() == "ab cd abef"; });
    EXPECT_EQ(ShownMarked(), "ab cd ^ab|ef") << "the selection dragged with Ctrl";

    Start(support::Unmark("ab|c"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    EXPECT_FALSE(DropFromOutside(files, 0));
    EXPECT_EQ(ShownMarked(), "ab|c") << "a dropped file list";
  });
}

TEST_F(EditTest, TheSelectionHidesWhileTheEditAreaLacksTheFocus) {
  const auto selectionShown = [] {
    return drive::OnGui([] {
             const MemoView* view = View();
             const QImage shown = view->viewport()
                                      ->grab(view->CharacterRect(0).united(view->CharacterRect(2)))
                                      .toImage();
             const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
             for (int y = 0; y < shown.height(); ++y)
               for (int x = 0; x < shown.width(); ++x)
                 if (shown.pixelColor(x, y) == highlight)
                   return true;
             return false;
           })
        .value_or(false);
  };
  Run([&] {
    Start(support::Unmark("^abc|"));
    EXPECT_TRUE(selectionShown());
    drive::Press(Qt::Key_Tab);
    EXPECT_FALSE(selectionShown());
    drive::Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(selectionShown());
  });
}

// ---- Context menu

TEST_F(EditTest, TheContextMenuOffersWhatAppliesAndRunsIt) {
  // Opens the menu with a right click at `at`, chooses `item`, and gives the enabled items.
  const auto choose = [](const QString& item, std::size_t at) -> QStringList {
    QWidget* viewport = drive::OnGui([] { return View()->viewport(); }).value_or(nullptr);
    drive::ClickAt(viewport, PointAt(at), Qt::RightButton);
    EXPECT_TRUE(drive::WaitUntil(
        [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    const auto found = drive::OnGui([item] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QStringList enabled;
      QPoint point;
      for (QAction* action : menu->actions()) {
        const QString caption = action->text().section(u'\t', 0, 0).remove(u'&');
        if (action->isEnabled() && !action->isSeparator())
          enabled << caption;
        if (caption == item)
          point = menu->actionGeometry(action).center();
      }
      return std::make_pair(enabled, point);
    });
    if (!found || found->second.isNull())
      return {QStringLiteral("<no menu or no such item>")};
    QWidget* menu =
        drive::OnGui([] { return QApplication::activePopupWidget(); }).value_or(nullptr);
    drive::ClickAt(menu, found->second);
    return found->first;
  };
  Run([&] {
    SetClipboard(QStringLiteral("pasted "));
    Start(support::Unmark("ab|c"));
    EXPECT_EQ(choose(QStringLiteral("Paste"), 1),
              (QStringList{QStringLiteral("Paste"), QStringLiteral("Select All")}));
    EXPECT_EQ(ShownMarked(), "abpasted |c");
    EXPECT_EQ(choose(QStringLiteral("Undo"), 1),
              (QStringList{QStringLiteral("Undo"), QStringLiteral("Paste"),
                           QStringLiteral("Select All")}));
    EXPECT_EQ(ShownMarked(), "ab|c");
    drive::Press(Qt::Key_Left, kShift);
    EXPECT_EQ(choose(QStringLiteral("Delete"), 1),
              (QStringList{QStringLiteral("Redo"), QStringLiteral("Cut"), QStringLiteral("Copy"),
                           QStringLiteral("Paste"), QStringLiteral("Delete"),
                           QStringLiteral("Select All")}));
    EXPECT_EQ(ShownMarked(), "a|c");
  });
}

// Shift+F10 and the Menu key open the menu at the caret, inside the window even with the caret
// scrolled out of view; each item's letter chooses it.
TEST_F(EditTest, TheKeyboardOpensTheContextMenuAtTheCaretAndItsLettersChoose) {
  const auto openMenu = [](int key, Qt::KeyboardModifiers modifiers) -> std::optional<QRect> {
    drive::Press(key, modifiers);
    if (!drive::WaitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }))
      return std::nullopt;
    return drive::OnGui([] { return QApplication::activePopupWidget()->geometry(); });
  };
  const auto window = [] {
    return drive::OnGui([] { return View()->window()->geometry(); }).value_or(QRect());
  };
  const auto closed = [] {
    return drive::WaitUntil([] { return QApplication::activePopupWidget() == nullptr; });
  };
  std::string text = "a";
  for (int line = 1; line < 200; ++line)
    text += "\r\nline " + std::to_string(line);
  Run([&] {
    Start(support::Unmark("a^bc|d"));
    for (const auto& [key, modifiers] : {std::pair{int{Qt::Key_F10}, Qt::KeyboardModifiers{kShift}},
                                         std::pair{int{Qt::Key_Menu}, Qt::KeyboardModifiers{}}}) {
      SCOPED_TRACE(key);
      const std::optional<QRect> menu = openMenu(key, modifiers);
      ASSERT_TRUE(menu.has_value()) << "no menu opened";
      const QRect caret =
          drive::OnGui([] {
            const QRect rect = View()->CharacterRect(View()->Editor().Caret());
            return QRect(View()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
          }).value_or(QRect());
      EXPECT_LE(std::abs(menu->top() - caret.bottom()), 2) << "not at the caret";
      drive::Press(Qt::Key_Escape);
      EXPECT_TRUE(closed());
    }
    ASSERT_TRUE(openMenu(Qt::Key_Menu, {}));
    drive::PressLetter('d');
    EXPECT_TRUE(closed());
    EXPECT_EQ(ShownMarked(), "a|d") << "D chooses Delete";
    ASSERT_TRUE(openMenu(Qt::Key_Menu, {}));
    drive::PressLetter('a');
    EXPECT_TRUE(closed());
    EXPECT_EQ(ShownMarked(), "^ad|") << "A chooses Select All";

    Start({text, 0, 0});
    ASSERT_TRUE(drive::RunOnGui(
        [] { View()->verticalScrollBar()->setValue(View()->verticalScrollBar()->maximum()); }));
    const std::optional<QRect> menu = openMenu(Qt::Key_Menu, {});
    ASSERT_TRUE(menu.has_value());
    EXPECT_TRUE(window().contains(menu->topLeft()))
        << "the menu stands outside the window, at " << menu->top() << " above " << window().top();
    drive::Press(Qt::Key_Escape);
    EXPECT_TRUE(closed());
  });
}

// ---- Input methods

// Sends an input method's event to the widget with the focus, as Qt delivers one.
void SendInputMethod(const QString& preedit, const QString& commit) {
  ASSERT_TRUE(drive::RunOnGui([preedit, commit] {
    // The attribute puts a visible cursor behind the last pre-edit character; a length of 0 would
    // hide it.
    QInputMethodEvent event(
        preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor,
                                               static_cast<int>(preedit.size()), 1, QVariant())});
    event.setCommitString(commit);
    // Goes to whatever has the focus, so Start must have run first.
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);
  }));
}

// What an input method learns from the widget with the focus, asked as Qt asks it.
QVariant AskInputMethod(Qt::InputMethodQuery query) {
  // Runs in the thread of its caller, unlike SendInputMethod, so call it from within OnGui.
  QInputMethodQueryEvent event(query);
  QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);
  return event.value(query);
}

TEST_F(EditTest, AnInputMethodComposesAtTheCaretAndCommitsThroughTheTable) {
  const auto caretArea = [] {
    return drive::OnGui([] {
      MemoView* view = View();
      const QRect rect = view->CharacterRect(view->Editor().Caret()).adjusted(0, 0, 40, 0);
      return view->viewport()->grab(rect).toImage();
    });
  };
  Run([&] {
    Start(support::Unmark("ab|\r\ncd"));
    const auto before = caretArea();
    SendInputMethod(QStringLiteral("zż"), QString());
    EXPECT_EQ(ShownMarked(), "ab|\r\ncd") << "the pre-edit entered the text";
    EXPECT_NE(caretArea(), before) << "the pre-edit is not shown at the caret";
    EXPECT_EQ(drive::OnGui([] { return AskInputMethod(Qt::ImSurroundingText).toString(); }),
              QStringLiteral("ab"));
    SendInputMethod(QString(), QStringLiteral("żó€中"));
    EXPECT_EQ(ShownMarked(), "ab\xBF\xF3\x80?|\r\ncd");
    EXPECT_EQ(drive::OnGui([] { return AskInputMethod(Qt::ImCursorPosition).toInt(); }), 6);
  });
}

// What an input method composes pushes the characters after the caret right, and the caret that
// the input method is told of stands at the cursor of the composition; a key or a click that
// moves the caret first puts the composed text where it was typed.
TEST_F(EditTest, TheComposedTextPushesTheLineRightAndEntersBeforeTheCaretMoves) {
  const auto grab = [](QRect rect) {
    return drive::OnGui([rect] { return View()->viewport()->grab(rect).toImage(); })
        .value_or(QImage());
  };
  const auto caretX = [] {
    return drive::OnGui([] { return AskInputMethod(Qt::ImCursorRectangle).toRect().x(); })
        .value_or(-1);
  };
  Run([&] {
    Start(support::Unmark("ab|cd"));
    const QRect d = drive::OnGui([] { return View()->CharacterRect(3); }).value_or(QRect());
    const QImage before = grab(d);
    const int caretBefore = caretX();
    SendInputMethod(QStringLiteral("xy"), QString());
    const int width = drive::OnGui([] {
                        return QFontMetrics(View()->font()).horizontalAdvance(u"xy"_qs);
                      }).value_or(0);
    EXPECT_GT(width, 0);
    EXPECT_NEAR(caretX() - caretBefore, width, 1) << "the caret is not after the composed text";
    bool pushed = false;
    for (int shift = width - 1; shift <= width + 1; ++shift)
      pushed = pushed || grab(d.translated(shift, 0)) == before;
    EXPECT_TRUE(pushed) << "the character after the caret was not pushed right";

    drive::Press(Qt::Key_Right);
    EXPECT_EQ(ShownMarked(), "abxyc|d") << "a key";
    Start(support::Unmark("ab|cd"));
    SendInputMethod(QStringLiteral("xy"), QString());
    Do(Mouse{Mouse::Click, 0});
    EXPECT_EQ(ShownMarked(), "|abxycd") << "a click";
  });
}

// A real input method (ibus with an m17n table, as tests/qt/with-ibus starts it): the letter it
// holds as composed text stands at the caret, the mark after it makes "ł", and a click while it
// composes enters the letter where it was typed.
TEST_F(EditTest, ARealInputMethodComposesAtTheCaretAndCommitsWhereItWasTyped) {
  if (qEnvironmentVariable("QT_IM_MODULE") != u"ibus")
    GTEST_SKIP() << "no ibus input method here (tests/qt/with-ibus runs this test with one)";
  const auto press = [](const std::string& keys) {
    const std::string command = "xdotool key --delay 50 " + keys;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  };
  const auto caretX = [] { return AskInputMethod(Qt::ImCursorRectangle).toRect().x(); };
  const auto shows = [](const std::string& text) {
    drive::WaitUntil([text] { return View()->Editor().Text().Text() == text; });
  };
  Run([&] {
    Start(support::Unmark("ab|cd"));
    const int before = drive::OnGui(caretX).value_or(-1);
    press("l");
    EXPECT_TRUE(drive::WaitUntil([&] { return caretX() > before; })) << "nothing is composed";
    EXPECT_EQ(ShownMarked(), "ab|cd");
    press("slash l");  // the mark makes the letter; the next letter commits it and is composed
    shows(
        "ab\xB3"
        "cd");
    EXPECT_EQ(ShownMarked(), "ab\xB3|cd");
    Do(Mouse{Mouse::Click, 0});
    EXPECT_EQ(ShownMarked(), "|ab\xB3lcd") << "the composed letter";
    press("1");  // typed after anything the input method still sends
    shows("1ab\xB3lcd");
    EXPECT_EQ(ShownMarked(), "1|ab\xB3lcd");
  });
}

// ---- A long line

TEST_F(EditTest, ALineOf16MiBOpensAndTakesAKeyAtItsEnd) {
  const auto file = folder / "long-line.txt";
  std::string line(16 << 20, 'x');
  for (std::size_t at = 0; at < line.size(); at += 97)
    line[at] = ' ';
  support::WriteBytes(file, line);
  Run([&] {
    drive::ChooseFile(QStringLiteral("Open"), file);
    drive::WaitUntilIdle();
    drive::Click(drive::Memo());
    drive::Press(Qt::Key_End, kCtrl);
    drive::Type(QStringLiteral("!"));
    EXPECT_TRUE(drive::OnGui([] {
                  const QScrollBar* bar = View()->horizontalScrollBar();
                  return bar->isVisible() && bar->value() == bar->maximum() && bar->maximum() > 0 &&
                         View()->viewport()->rect().contains(
                             View()->CharacterRect(View()->Editor().Caret()));
                }).value_or(false));
    drive::Press(Qt::Key_S, kCtrl);
    EXPECT_TRUE(drive::WaitUntilIdle());
    EXPECT_EQ(support::ReadBytes(file), line + "!");
  });
}

// ---- Out of memory

// Limits the address space of this process, the program's, to its use now plus `room`, until
// the object goes.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(std::size_t room) {
    getrlimit(RLIMIT_AS, &saved_);
    std::size_t pages = 0;
    // The first number in statm is the total size of the address space in pages. With pages of
    // 4096 bytes, 100,000 of them and a room of 50,331,648 bytes give a limit of 459,931,648.
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limited = saved_;
    // Only the soft limit is lowered. The hard one stays, so the destructor can raise the soft one
    // again without privileges.
    limited.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + room;
    setrlimit(RLIMIT_AS, &limited);
  }
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
  // A copy would lift the limit as soon as the first of the two objects went.
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

 private:
  rlimit saved_{};
};

TEST_F(EditTest, WithoutMemoryForAFileOrAPasteTheTextStaysAndTheUserIsTold) {
  const auto file = folder / "large.txt";
  constexpr std::size_t kRoom = 48 << 20;
  support::WriteBytes(file, std::string(3 * kRoom, 'x'));
  Run([&] {
    Start(support::Unmark("kept|"));
    drive::Click(drive::Button(QStringLiteral("Open")));
    QWidget* dialog = drive::WaitForModal<QFileDialog>();
    {
      const AddressSpaceLimit limit(kRoom);
      drive::EnterFileName(dialog, file);
      const drive::Box notice = drive::WaitForBox();
      EXPECT_EQ(notice.text, QStringLiteral("Plik nie istnije lub jest uszkodzony!"));
      drive::PressButton(notice.window, QStringLiteral("OK"));
      drive::WaitUntilIdle();
    }
    EXPECT_EQ(drive::MemoShows(), QStringLiteral("kept"));

    SetClipboard(QString(static_cast<qsizetype>(kRoom), QLatin1Char('y')));
    drive::Click(drive::Memo());
    {
      const AddressSpaceLimit limit(kRoom / 2);
      drive::Press(Qt::Key_V, kCtrl);
      const drive::Box failure = drive::WaitForBox();
      EXPECT_TRUE(failure.text.startsWith(QStringLiteral("Not enough memory")))
          << failure.text.toStdString();
      drive::PressButton(failure.window, QStringLiteral("OK"));
      drive::WaitUntilIdle();
    }
    EXPECT_EQ(drive::MemoShows(), QStringLiteral("kept"));
    SetClipboard(QString());
  });
}

}  // namespace
