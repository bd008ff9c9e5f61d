// The edit area as assistive tools read it through Qt's accessibility interfaces, on the real
// window: its role and states, its text with one "\n" for each line break, the caret and the
// selection that keys make, lines and words, character geometry, and edits made through the
// interface, which reach the document's bytes; and what screen readers hear of edits, undo and
// redo.
#include <gtest/gtest.h>

#include <QAccessible>

#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Driver.h"
#include "Fixture.h"
#include "Unit1.h"

namespace {

// A file of three line breaks and an empty line, with Polish letters, and the characters that a
// screen reader gets for it.
const std::string kFileBytes = "Za\xBF\xF3\xB3\xE6 ab\r\ng\xEA\x9Cl\xB9\r\n\r\nja\x9F\xF1";
const QString kText = QStringLiteral("Zażółć ab\ngęślą\n\njaźń");

// Runs `query` on the edit area's accessible interface and its text interface, in the program's
// thread, where Qt's accessibility runs.
template <class Query>
auto OnMemoText(Query query) {
  QWidget* memo = drive::Memo();
  return drive::OnGui([memo, query] {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(memo);
    return query(*accessible, *accessible->textInterface());
  });
}

// What an item query answers: the text and where it lies.
struct Item {
  QString text;
  int start, end;
  bool operator==(const Item&) const = default;
};

void PrintTo(const Item& item, std::ostream* out) {
  *out << '"' << item.text.toStdString() << "\" " << item.start << ".." << item.end;
}

const Item kNone{QString(), -1, -1};

// A change of the text as a screen reader hears of it: '-' for removed, '+' for inserted text.
struct Heard {
  char change;
  int offset;
  QString text;
  bool operator==(const Heard&) const = default;
};

void PrintTo(const Heard& heard, std::ostream* out) {
  *out << heard.change << heard.offset << " \"" << heard.text.toStdString() << '"';
}

// What the edit area told of its text changes, while the handler below is installed.
std::vector<Heard> heard;

void Listen(QAccessibleEvent* event) {
  if (event->type() == QAccessible::TextRemoved) {
    const auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
    heard.push_back({'-', removed->changePosition(), removed->textRemoved()});
  } else if (event->type() == QAccessible::TextInserted) {
    const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
    heard.push_back({'+', inserted->changePosition(), inserted->textInserted()});
  }
}

}  // namespace

class EditAccessibilityTest : public LumtexTest {
 protected:
  // Opens the sample file and puts the focus in the edit area.
  void OpenSample() {
    const auto file = folder / "sample.txt";
    support::WriteBytes(file, kFileBytes);
    drive::ChooseFile(QStringLiteral("Open"), file);
    drive::WaitUntilIdle();
    drive::Click(drive::Memo());
    ASSERT_TRUE(drive::WaitForFocus(drive::Memo()));
  }
};

TEST_F(EditAccessibilityTest, IsAFocusedEditableMultiLineTextHoldingTheWholeDocument) {
  Run([this] {
    OpenSample();
    const auto shown =
        OnMemoText([](QAccessibleInterface& accessible, QAccessibleTextInterface& text) {
          const QAccessible::State state = accessible.state();
          EXPECT_EQ(accessible.role(), QAccessible::EditableText);
          EXPECT_TRUE(state.editable && state.multiLine && state.focusable && state.focused);
          EXPECT_NE(accessible.editableTextInterface(), nullptr);
          EXPECT_EQ(text.characterCount(), kText.size());
          EXPECT_EQ(text.text(0, text.characterCount()), kText);
          EXPECT_EQ(text.text(7, 13), QStringLiteral("ab\ngęś"));  // across a line break
          return accessible.text(QAccessible::Value);
        });
    EXPECT_EQ(shown, kText);
  });
}

// Each application object installs Qt's own factory of widget interfaces anew, and Qt asks the
// newest first: a second run of the program in one process must still give the edit area ours.
TEST_F(EditAccessibilityTest, IsTheEditableTextInEachRunOfTheProgramInAProcess) {
  for (const char* run : {"first", "second"}) {
    SCOPED_TRACE(run);
    Run([] {
      QWidget* memo = drive::Memo();
      EXPECT_EQ(drive::OnGui([memo] {
                  return QAccessible::queryAccessibleInterface(memo)->textInterface() != nullptr;
                }),
                true);
    });
  }
}

TEST_F(EditAccessibilityTest, TheCaretAndTheSelectionFollowTheKeys) {
  Run([this] {
    OpenSample();
    const auto caretAndSelection = [] {
      return OnMemoText([](QAccessibleInterface&, QAccessibleTextInterface& text) {
        int start = -1, end = -1;
        text.selection(0, &start, &end);
        return std::tuple(text.cursorPosition(), text.selectionCount(), start, end);
      });
    };
    drive::Press(Qt::Key_Home, Qt::ControlModifier);
    drive::Press(Qt::Key_Down);
    drive::Press(Qt::Key_End);
    EXPECT_EQ(caretAndSelection(), std::tuple(15, 0, 0, 0));  // after "gęślą"
    drive::Press(Qt::Key_Left, Qt::ShiftModifier);
    drive::Press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(caretAndSelection(), std::tuple(13, 1, 13, 15));
    drive::Press(Qt::Key_Down, Qt::ShiftModifier);  // over the CR LF to the empty line
    EXPECT_EQ(caretAndSelection(), std::tuple(16, 1, 15, 16));

    // And back: a caret set through the interface is where typing goes.
    ASSERT_TRUE(drive::RunOnGui([memo = drive::Memo()] {
      QAccessible::queryAccessibleInterface(memo)->textInterface()->setCursorPosition(17);
    }));
    drive::Type(QStringLiteral("ż"));
    EXPECT_EQ(drive::OnGui([] { return Form1->Memo1->Lines().Text(); }),
              "Za\xBF\xF3\xB3\xE6 ab\r\ng\xEA\x9Cl\xB9\r\n\r\n\xBFja\x9F\xF1");
  });
}

TEST_F(EditAccessibilityTest, ReadsByLinesWordsAndCharacters) {
  struct Case {
    QAccessible::TextBoundaryType type;
    int offset;
    Item before, at, after;
  };
  // A line runs to the start of the next, its line break included; a word to the start of the
  // next word, the blanks and line breaks after it included: what AT-SPI's LINE_START and
  // WORD_START mean.
  const Item first{QStringLiteral("Zażółć ab\n"), 0, 10}, second{QStringLiteral("gęślą\n"), 10, 16},
      empty{QStringLiteral("\n"), 16, 17}, last{QStringLiteral("jaźń"), 17, 21};
  const Case cases[] = {
      {QAccessible::LineBoundary, 0, kNone, first, second},
      {QAccessible::LineBoundary, 9, kNone, first, second},  // its line break
      {QAccessible::LineBoundary, 10, first, second, empty},
      {QAccessible::LineBoundary, 16, second, empty, last},
      {QAccessible::LineBoundary, 21, empty, last, kNone},  // the end of the text
      {QAccessible::ParagraphBoundary, 12, first, second, empty},
      {QAccessible::WordBoundary,
       2,
       kNone,
       {QStringLiteral("Zażółć "), 0, 7},
       {QStringLiteral("ab\n"), 7, 10}},
      {QAccessible::WordBoundary,
       10,
       {QStringLiteral("ab\n"), 7, 10},
       {QStringLiteral("gęślą\n\n"), 10, 17},
       last},
      {QAccessible::CharBoundary, 9, {"b", 8, 9}, {"\n", 9, 10}, {"g", 10, 11}},
      {QAccessible::CharBoundary, 21, {QStringLiteral("ń"), 20, 21}, {QString(), 21, 21}, kNone},
  };
  Run([&] {
    OpenSample();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "boundary " << c.type << " at " << c.offset);
      const auto items = OnMemoText([&c](QAccessibleInterface&, QAccessibleTextInterface& text) {
        Item before, at, after;
        before.text = text.textBeforeOffset(c.offset, c.type, &before.start, &before.end);
        at.text = text.textAtOffset(c.offset, c.type, &at.start, &at.end);
        after.text = text.textAfterOffset(c.offset, c.type, &after.start, &after.end);
        return std::tuple(before, at, after);
      });
      EXPECT_EQ(items, std::tuple(c.before, c.at, c.after));
    }
  });
}

TEST_F(EditAccessibilityTest, CharacterRectanglesLieInTheEditAreaAndPointBackToTheirCharacters) {
  Run([this] {
    OpenSample();
    QWidget* memo = drive::Memo();
    const QRect area = drive::OnGui([memo] {
                         return QRect(memo->mapToGlobal(QPoint()), memo->size());
                       }).value_or(QRect());
    const auto rectAndBack = [](int offset) {
      return OnMemoText([offset](QAccessibleInterface&, QAccessibleTextInterface& text) {
        const QRect rect = text.characterRect(offset);
        return std::pair(rect, text.offsetAtPoint(rect.center()));
      });
    };
    const std::pair noAnswer(QRect(), -1);
    const auto [z, zBack] = rectAndBack(0).value_or(noAnswer);
    const auto [a, aBack] = rectAndBack(1).value_or(noAnswer);
    const auto [g, gBack] = rectAndBack(10).value_or(noAnswer);
    for (const QRect& rect : {z, a, g})
      EXPECT_TRUE(!rect.isEmpty() && area.contains(rect)) << rect.x() << "," << rect.y();
    EXPECT_EQ(std::tuple(zBack, aBack, gBack), std::tuple(0, 1, 10));
    EXPECT_GT(a.left(), z.left());
    EXPECT_GE(g.top(), z.bottom());
  });
}

TEST_F(EditAccessibilityTest, EditsThroughTheInterfaceReachTheDocumentAsOneUndoStepEach) {
  struct Edit {
    const char* what;
    std::function<void(QAccessibleEditableTextInterface&)> edit;
    std::string bytes;
  };
  const Edit edits[] = {
      {"insert a line", [](auto& text) { text.insertText(10, QStringLiteral("Ą\n")); },
       "Za\xBF\xF3\xB3\xE6 ab\r\n\xA5\r\ng\xEA\x9Cl\xB9\r\n\r\nja\x9F\xF1"},
      {"replace across a line break",
       [](auto& text) { text.replaceText(7, 12, QStringLiteral("ź\r\n😀")); },
       "Za\xBF\xF3\xB3\xE6 \x9F\r\n?g\xEA\x9Cl\xB9\r\n\r\nja\x9F\xF1"},
      {"delete", [](auto& text) { text.deleteText(0, 7); },
       "\x9F\r\n?g\xEA\x9Cl\xB9\r\n\r\nja\x9F\xF1"},
  };
  Run([&] {
    OpenSample();
    QWidget* memo = drive::Memo();
    const auto documentBytes = [] {
      return drive::OnGui([] { return Form1->Memo1->Lines().Text(); });
    };
    for (const Edit& edit : edits) {
      SCOPED_TRACE(edit.what);
      ASSERT_TRUE(drive::RunOnGui([memo, &edit] {
        edit.edit(*QAccessible::queryAccessibleInterface(memo)->editableTextInterface());
      }));
      EXPECT_EQ(documentBytes(), edit.bytes);
    }
    for (auto step = std::rbegin(edits) + 1; step != std::rend(edits); ++step) {
      drive::Press(Qt::Key_Z, Qt::ControlModifier);
      EXPECT_EQ(documentBytes(), step->bytes) << "after undoing the edit after " << step->what;
    }
    drive::Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(documentBytes(), kFileBytes);
  });
}

TEST_F(EditAccessibilityTest, UndoAndRedoTellScreenReadersWhatWentAndWhatCame) {
  // Qt tells of changes only while a screen reader may listen: on an accessibility bus.
  if (!qEnvironmentVariableIsSet("LUMTEX_ATSPI_SESSION"))
    GTEST_SKIP() << "no accessibility bus; the test AccessibilityEventsOnABus gives it one";
  const QString firstLine = QStringLiteral("Zażółć ab\n");
  const auto heardAfter = [](const std::function<void()>& act) {
    EXPECT_TRUE(drive::RunOnGui([] { heard.clear(); }));
    act();
    return drive::OnGui([] { return heard; }).value_or(std::vector<Heard>());
  };
  const auto typeQ = [] { drive::Type(QStringLiteral("Q")); };
  const auto undo = [] { drive::Press(Qt::Key_Z, Qt::ControlModifier); };
  const auto redo = [] { drive::Press(Qt::Key_Y, Qt::ControlModifier); };
  Run([&] {
    OpenSample();
    ASSERT_TRUE(drive::WaitUntil([] { return QAccessible::isActive(); }))
        << "accessibility stayed off on the bus";
    QAccessible::UpdateHandler previous = nullptr;
    ASSERT_TRUE(
        drive::RunOnGui([&previous] { previous = QAccessible::installUpdateHandler(Listen); }));
    drive::Press(Qt::Key_Home, Qt::ControlModifier);
    drive::Press(Qt::Key_Down, Qt::ShiftModifier);  // the first line and its line break
    EXPECT_EQ(heardAfter(typeQ),
              (std::vector<Heard>{{'-', 0, firstLine}, {'+', 0, QStringLiteral("Q")}}));
    EXPECT_EQ(heardAfter(undo),
              (std::vector<Heard>{{'-', 0, QStringLiteral("Q")}, {'+', 0, firstLine}}));
    EXPECT_EQ(heardAfter(redo),
              (std::vector<Heard>{{'-', 0, firstLine}, {'+', 0, QStringLiteral("Q")}}));
    ASSERT_TRUE(drive::RunOnGui([previous] { QAccessible::installUpdateHandler(previous); }));
  });
}
