// The document commands through the real buttons, keys, dialogs and boxes, in the stories that
// only these tests tell; those that the Windows tests tell too are in tests/stories.
#include <gtest/gtest.h>

#include <QFileDialog>

#include <memory>

#include "Driver.h"
#include "Fixture.h"
#include "support/Files.h"

using DocumentTest = LumtexTest;

// The question before Save As replaces a file names the file. (Wine's file dialog, of the Windows
// tests, asks about "File" without its name.)
TEST_F(DocumentTest, TheQuestionBeforeSaveAsReplacesAFileNamesIt) {
  const auto file = folder / "existing.txt";
  support::WriteBytes(file, "old");
  Run([&] {
    drive::Click(drive::Button(QStringLiteral("Save As...")));
    drive::EnterFileName(drive::WaitForModal<QFileDialog>(), file);
    const drive::Box prompt = drive::WaitForBox();
    EXPECT_TRUE(prompt.text.contains(QStringLiteral("existing.txt"))) << prompt.text.toStdString();
    drive::PressButton(prompt.window, QStringLiteral("No"));
    drive::PressButton(drive::WaitForModal<QFileDialog>(), QStringLiteral("Cancel"));
    drive::WaitUntilIdle();
  });
  EXPECT_EQ(support::ReadBytes(file), "old");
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
