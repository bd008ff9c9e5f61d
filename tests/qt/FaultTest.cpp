// Files that cannot be read or written, through the real window: the notice, and every file left
// byte for byte as it was.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <cstdlib>

#include "Driver.h"
#include "Fixture.h"

namespace {

const QString kSaveFailed = QStringLiteral("Błąd zapisu!");

}  // namespace

using FaultTest = LumtexTest;

TEST_F(FaultTest, SaveOntoAReadOnlyFileFailsAndLeavesItAsItWas) {
  const auto file = folder / "read-only.txt";
  support::WriteBytes(file, "old");
  // Replaces all permission bits, so nobody keeps the right to write.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  Run([&] {
    drive::ChooseFile(QStringLiteral("Open"), file);
    drive::WaitUntilIdle();
    TypeIntoMemo(QStringLiteral(" new"));
    // Taken after the typing and before the first save, so a changed byte or a file left behind by
    // an attempt shows in the comparison below.
    const auto before = support::FolderContents(folder.Path());
    for (int attempt = 1; attempt <= 2; ++attempt) {  // Save tries the same file each time
      drive::Press(Qt::Key_S, Qt::ControlModifier);
      EXPECT_EQ(DismissNotice(), kSaveFailed);
    }
    EXPECT_EQ(support::FolderContents(folder.Path()), before);
    EXPECT_EQ(drive::MemoShows(), QStringLiteral("old new"));
  });
}

TEST_F(FaultTest, SaveAsIntoAMissingFolderFailsAndMakesNoFolder) {
  Run([&] {
    drive::Type(QStringLiteral("text"));
    drive::ChooseFile(QStringLiteral("Save As..."), folder / "missing" / "new.txt");
    EXPECT_EQ(DismissNotice(), kSaveFailed);
    // Empty means that neither the folder "missing" nor a file under another name was made.
    EXPECT_TRUE(support::FolderContents(folder.Path()).empty());
    EXPECT_EQ(drive::MemoShows(), QStringLiteral("text"));
  });
}

TEST_F(FaultTest, SaveOntoAFullDiskFailsAndLeavesTheOldFile) {
  // Names a folder on a small disk mounted beforehand. Without it the test is skipped, not failed,
  // and gives the reason.
  const char* fullDisk = std::getenv("LUMTEX_FULL_DISK");
  if (!fullDisk) {
    const char* why = std::getenv("LUMTEX_FULL_DISK_MISSING");
    GTEST_SKIP() << "no full disk: " << (why ? why : "scripts/test mounts one");
  }
  // The old file must lie on the small disk itself, so the fixture's own folder is not used.
  support::TempFolder onDisk(fullDisk);
  const auto file = onDisk / "old.txt";
  support::WriteBytes(file, "old");
  Run([&] {
    drive::ChooseFile(QStringLiteral("Open"), file);
    drive::WaitUntilIdle();
    ASSERT_TRUE(drive::RunOnGui([] {  // more than the disk holds
      QGuiApplication::clipboard()->setText(QString(100'000, QLatin1Char('x')));
    }));
    drive::Click(drive::Memo());
    drive::Press(Qt::Key_V, Qt::ControlModifier);
    drive::Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(DismissNotice(), kSaveFailed);
    // The whole folder is compared: "old.txt" must be neither cut short nor joined by a partly
    // written file.
    EXPECT_EQ(support::FolderContents(onDisk.Path()), (support::Contents{{"old.txt", "old"}}));
  });
}

TEST_F(FaultTest, OpenOfAMissingFileShowsItsNoticeAndKeepsTheText) {
  Run([&] {
    drive::Type(QStringLiteral("kept"));
    drive::ChooseFile(QStringLiteral("Open"), folder / "missing.txt");
    // The notice has to be closed before the text can be checked, and the failed open must not
    // have cleared it.
    EXPECT_EQ(DismissNotice(), QStringLiteral("Plik nie istnije lub jest uszkodzony!"));
    EXPECT_EQ(drive::MemoShows(), QStringLiteral("kept"));
    EXPECT_TRUE(support::FolderContents(folder.Path()).empty());
  });
}

// A file of the system that reports a size of 0 shows what it holds; Save cannot write it.
TEST_F(FaultTest, OpenOfAFileThatReportsSize0ShowsItsTextAndSaveLeavesIt) {
  // The kernel makes this text as it is read and gives its size as 0, so a reader that trusts the
  // size would show nothing.
  const std::filesystem::path file = "/proc/version";
  const std::string bytes = support::ReadBytes(file);
  // With nothing to read, the comparisons below would prove nothing.
  ASSERT_FALSE(bytes.empty());
  Run([&] {
    drive::ChooseFile(QStringLiteral("Open"), file);
    drive::WaitUntilIdle();
    EXPECT_EQ(drive::MemoShows(), QString::fromLatin1(bytes));
    TypeIntoMemo(QStringLiteral("!"));
    drive::Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(DismissNotice(), kSaveFailed);
    // Still the bytes read at the start, so the failed save changed nothing.
    EXPECT_EQ(support::ReadBytes(file), bytes);
  });
}
