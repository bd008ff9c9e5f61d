// Files that cannot be read or written, through the real window: the notice, and every file left
// byte for byte as it was.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <cstdlib>
#include <map>

#include "Driver.h"
#include "Fixture.h"

namespace {

// The files in `folder` and below, by path, with their bytes.
std::map<std::filesystem::path, std::string> Contents(const std::filesystem::path& folder) {
  std::map<std::filesystem::path, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    files[entry.path()] = entry.is_regular_file() ? drive::ReadBytes(entry.path()) : "<folder>";
  return files;
}

const QString kSaveFailed = QStringLiteral("Błąd zapisu!");

}  // namespace

using FaultTest = LumtexTest;

TEST_F(FaultTest, SaveOntoAReadOnlyFileFailsAndLeavesItAsItWas) {
  const auto file = folder / "read-only.txt";
  drive::WriteBytes(file, "old");
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  Run([&] {
    drive::ChooseFile(QStringLiteral("Open"), file);
    drive::WaitUntilIdle();
    TypeIntoMemo(QStringLiteral(" new"));
    const auto before = Contents(folder.Path());
    for (int attempt = 1; attempt <= 2; ++attempt) {  // Save tries the same file each time
      drive::Press(Qt::Key_S, Qt::ControlModifier);
      EXPECT_EQ(DismissNotice(), kSaveFailed);
    }
    EXPECT_EQ(Contents(folder.Path()), before);
    EXPECT_EQ(drive::MemoShows(), QStringLiteral("old new"));
  });
}

TEST_F(FaultTest, SaveAsIntoAMissingFolderFailsAndMakesNoFolder) {
  Run([&] {
    drive::Type(QStringLiteral("text"));
    drive::ChooseFile(QStringLiteral("Save As..."), folder / "missing" / "new.txt");
    EXPECT_EQ(DismissNotice(), kSaveFailed);
    EXPECT_TRUE(Contents(folder.Path()).empty());
    EXPECT_EQ(drive::MemoShows(), QStringLiteral("text"));
  });
}

TEST_F(FaultTest, SaveOntoAFullDiskFailsAndLeavesTheOldFile) {
  const char* fullDisk = std::getenv("LUMTEX_FULL_DISK");
  if (!fullDisk) {
    const char* why = std::getenv("LUMTEX_FULL_DISK_MISSING");
    GTEST_SKIP() << "no full disk: " << (why ? why : "scripts/test mounts one");
  }
  drive::TempFolder onDisk(fullDisk);
  const auto file = onDisk / "old.txt";
  drive::WriteBytes(file, "old");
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
    EXPECT_EQ(Contents(onDisk.Path()),
              (std::map<std::filesystem::path, std::string>{{file, "old"}}));
  });
}

TEST_F(FaultTest, OpenOfAMissingFileShowsItsNoticeAndKeepsTheText) {
  Run([&] {
    drive::Type(QStringLiteral("kept"));
    drive::ChooseFile(QStringLiteral("Open"), folder / "missing.txt");
    EXPECT_EQ(DismissNotice(), QStringLiteral("Plik nie istnije lub jest uszkodzony!"));
    EXPECT_EQ(drive::MemoShows(), QStringLiteral("kept"));
    EXPECT_TRUE(Contents(folder.Path()).empty());
  });
}

// A file of the system that reports a size of 0 shows what it holds; Save cannot write it.
TEST_F(FaultTest, OpenOfAFileThatReportsSize0ShowsItsTextAndSaveLeavesIt) {
  const std::filesystem::path file = "/proc/version";
  const std::string bytes = drive::ReadBytes(file);
  ASSERT_FALSE(bytes.empty());
  Run([&] {
    drive::ChooseFile(QStringLiteral("Open"), file);
    drive::WaitUntilIdle();
    EXPECT_EQ(drive::MemoShows(), QString::fromLatin1(bytes));
    TypeIntoMemo(QStringLiteral("!"));
    drive::Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(DismissNotice(), kSaveFailed);
    EXPECT_EQ(drive::ReadBytes(file), bytes);
  });
}
