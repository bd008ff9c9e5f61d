// Files that cannot be read or written, through the real window: the notice, and every file left
// byte for byte as it was. (A read-only file and a full disk: SaveFaultTest in tests/stories.)
#include <gtest/gtest.h>

#include "Driver.h"
#include "Fixture.h"

namespace {

const QString kSaveFailed = QStringLiteral("Błąd zapisu!");

}  // namespace

using FaultTest = LumtexTest;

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
