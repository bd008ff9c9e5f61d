// The document commands through the real buttons, shortcuts, dialogs and boxes: the bytes that
// reach the disk and the questions asked.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>

#include <memory>

#include "Driver.h"
#include "Fixture.h"

namespace {

const QString kPolish = QStringLiteral("zażółć\ngęślą jaźń");
const std::string kPolishBytes = "za\xBF\xF3\xB3\xE6\r\ng\xEA\x9Cl\xB9 ja\x9F\xF1";

}  // namespace

using DocumentTest = LumtexTest;

TEST_F(DocumentTest, SavesTypedPolishLettersAsWindows1250FirstThroughTheDialogThenDirectly) {
  const auto file = folder / "polish.txt";
  Run([&] {
    drive::Type(kPolish);
    drive::ChooseFile(QStringLiteral("Save"), file);  // unnamed: Save asks for the name
    drive::WaitUntilIdle();
    EXPECT_EQ(support::ReadBytes(file), kPolishBytes);

    TypeIntoMemo(QStringLiteral(" Żółw"));
    drive::Click(drive::Button(QStringLiteral("Save")));  // named now: no dialog
    EXPECT_TRUE(drive::WaitUntilIdle());
    EXPECT_EQ(support::ReadBytes(file), kPolishBytes + " \xAF\xF3\xB3w");
    const QWidget* main = drive::MainWindow();
    EXPECT_EQ(drive::OnGui([main] { return main->windowTitle(); }), QStringLiteral("Lumtex v0.1"));
  });
}

TEST_F(DocumentTest, OpenNormalisesLineBreaksAndTiesTheDocumentToTheFile) {
  const auto file = folder / "opened.txt";
  support::WriteBytes(file, "Ala\r\nma\nkota\r\xbf\xf3\xb3\xe6");
  Run([&] {
    drive::Type(QStringLiteral("never saved"));
    drive::ChooseFile(QStringLiteral("Open"), file);
    drive::WaitUntilIdle();
    EXPECT_EQ(drive::MemoShows(), QStringLiteral("Ala\nma\nkota\nżółć"));

    TypeIntoMemo(QStringLiteral("!"));
    drive::Press(Qt::Key_S, Qt::ControlModifier);  // tied to the opened file: no dialog
    EXPECT_TRUE(drive::WaitUntilIdle());
    EXPECT_EQ(support::ReadBytes(file), "Ala\r\nma\r\nkota\r\n\xbf\xf3\xb3\xe6!");
  });
}

TEST_F(DocumentTest, NewAsksAndClearsOnlyOnYes) {
  Run([] {
    for (const char* answer : {"No", "Yes"}) {
      SCOPED_TRACE(answer);
      TypeIntoMemo(QStringLiteral("kept"));
      drive::Click(drive::Button(QStringLiteral("New")));
      const drive::Box question = drive::WaitForBox();
      EXPECT_EQ(question.caption, QStringLiteral("New file"));
      EXPECT_EQ(question.text, QStringLiteral("Create new file?"));
      drive::PressButton(question.window, QString::fromLatin1(answer));
      drive::WaitUntilIdle();
    }
    EXPECT_EQ(drive::MemoShows(), QString());
  });
}

TEST_F(DocumentTest, SaveAsOntoAnExistingFileReplacesItOnlyWhenConfirmed) {
  const auto file = folder / "existing.txt";
  Run([&] {
    drive::Type(QStringLiteral("new"));
    for (const char* answer : {"No", "Yes"}) {
      SCOPED_TRACE(answer);
      support::WriteBytes(file, "old");
      drive::Click(drive::Button(QStringLiteral("Save As...")));
      QWidget* dialog = drive::WaitForModal<QFileDialog>();
      drive::EnterFileName(dialog, file);
      const drive::Box prompt = drive::WaitForBox();  // replace the file?
      EXPECT_TRUE(prompt.text.contains(QStringLiteral("existing.txt")))
          << prompt.text.toStdString();
      drive::PressButton(prompt.window, QString::fromLatin1(answer));
      if (QString::fromLatin1(answer) ==
          QStringLiteral("No")) {  // the dialog stays for another name
        EXPECT_EQ(drive::WaitForModal<QFileDialog>(), dialog);
        drive::PressButton(dialog, QStringLiteral("Cancel"));
      }
      drive::WaitUntilIdle();
      EXPECT_EQ(support::ReadBytes(file),
                QString::fromLatin1(answer) == QStringLiteral("Yes") ? "new" : "old");
    }
  });
}

TEST_F(DocumentTest, TheFileDialogsOfferTheTextFilterAndRememberTheirOwnNames) {
  const auto saved = folder / "saved.txt";
  const auto opened = folder / "opened.txt";
  support::WriteBytes(opened, "x");
  Run([&] {
    drive::ChooseFile(QStringLiteral("Open"), opened);
    drive::WaitUntilIdle();
    drive::ChooseFile(QStringLiteral("Save As..."), folder / "saved");  // the default extension
    drive::WaitUntilIdle();
    EXPECT_EQ(support::ReadBytes(saved), "x");

    // The next Save As starts on the name confirmed in the last one, not on the opened file.
    drive::Click(drive::Button(QStringLiteral("Save As...")));
    auto* dialog = drive::WaitForModal<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    const auto shown = drive::OnGui([dialog] {
      return std::tuple(dialog->selectedFiles().value(0), dialog->nameFilters(),
                        dialog->selectedNameFilter());
    });
    ASSERT_TRUE(shown);
    const auto& [selected, filters, filter] = *shown;
    EXPECT_EQ(selected, QString::fromStdString(saved.string()));
    EXPECT_EQ(filters,
              QStringList({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")}));
    EXPECT_EQ(filter, QStringLiteral("Text Files (*.txt)"));
    drive::PressButton(dialog, QStringLiteral("Cancel"));
    drive::WaitUntilIdle();
  });
}

// Qt reads file names as UTF-8 and passes over others: started in a folder whose name is not
// UTF-8, the file dialogs show the nearest folder above it, not the list of drives.
TEST_F(DocumentTest, FileDialogsStartAboveACurrentFolderWhoseNameIsNotUtf8) {
  const auto current = folder / "caf\xE9";
  std::filesystem::create_directory(current);
  const std::shared_ptr<void> back(nullptr, [started = std::filesystem::current_path()](void*) {
    std::filesystem::current_path(started);
  });
  std::filesystem::current_path(current);
  Run([&] {
    for (const char* button : {"Open", "Save As..."}) {
      SCOPED_TRACE(button);
      drive::Click(drive::Button(QString::fromLatin1(button)));
      auto* dialog = drive::WaitForModal<QFileDialog>();
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(drive::OnGui([dialog] { return dialog->directory().absolutePath(); }),
                QString::fromStdString(folder.Path().string()));
      drive::PressButton(dialog, QStringLiteral("Cancel"));
      drive::WaitUntilIdle();
    }
  });
}

// ---- Shortcuts ---------------------------------------------------------------------------------

class CtrlSTest : public LumtexTest, public testing::WithParamInterface<Qt::KeyboardModifiers> {};

TEST_P(CtrlSTest, SavesANamedDocumentWithoutADialog) {
  const auto file = folder / "named.txt";
  support::WriteBytes(file, "old");
  Run([&] {
    drive::ChooseFile(QStringLiteral("Open"), file);
    drive::WaitUntilIdle();
    TypeIntoMemo(QStringLiteral(" new"));
    drive::Press(Qt::Key_S, GetParam());
    EXPECT_TRUE(drive::WaitUntilIdle());
    EXPECT_EQ(support::ReadBytes(file), "old new");
  });
}

INSTANTIATE_TEST_SUITE_P(Keys, CtrlSTest,
                         testing::Values(Qt::ControlModifier,
                                         Qt::ControlModifier | Qt::ShiftModifier,
                                         Qt::ControlModifier | Qt::AltModifier),
                         [](const auto& test) {
                           std::string name = "Ctrl";
                           if (test.param & Qt::ShiftModifier)
                             name += "Shift";
                           if (test.param & Qt::AltModifier)
                             name += "Alt";
                           return name;
                         });

TEST_F(DocumentTest, CtrlOOpensTheOpenDialogAndCtrlNAsksForANewDocument) {
  Run([] {
    drive::Type(QStringLiteral("kept"));
    drive::Press(Qt::Key_O, Qt::ControlModifier);
    drive::PressButton(drive::WaitForModal<QFileDialog>(), QStringLiteral("Cancel"));
    drive::WaitUntilIdle();

    drive::Press(Qt::Key_N, Qt::ControlModifier);
    const drive::Box question = drive::WaitForBox();
    EXPECT_EQ(question.text, QStringLiteral("Create new file?"));
    drive::PressButton(question.window, QStringLiteral("No"));
    drive::WaitUntilIdle();
    EXPECT_EQ(drive::MemoShows(), QStringLiteral("kept"));
  });
}

TEST_F(DocumentTest, LettersWithoutCtrlAreTypedAndCtrlSOnAButtonDoesNothing) {
  Run([] {
    drive::Type(QStringLiteral("sonp"));
    EXPECT_TRUE(drive::WaitUntilIdle());
    drive::Click(drive::Button(QStringLiteral("BG Color")));
    drive::PressButton(drive::WaitForModalWidget("QColorDialog"), QStringLiteral("Cancel"));
    drive::WaitUntilIdle();
    EXPECT_TRUE(drive::WaitForFocus(drive::Button(QStringLiteral("BG Color"))));
    drive::Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(drive::WaitUntilIdle()) << "Ctrl+S on a button opened a dialog";
    EXPECT_EQ(drive::MemoShows(), QStringLiteral("sonp"));
  });
}

TEST_F(DocumentTest, EnterOnAFocusedButtonPressesIt) {
  Run([] {
    drive::Click(drive::Button(QStringLiteral("New")));
    drive::PressButton(drive::WaitForBox().window, QStringLiteral("No"));
    drive::WaitUntilIdle();
    drive::Press(Qt::Key_Return);
    const drive::Box question = drive::WaitForBox();
    EXPECT_EQ(question.text, QStringLiteral("Create new file?"));
    drive::PressButton(question.window, QStringLiteral("No"));
    drive::WaitUntilIdle();
  });
}
