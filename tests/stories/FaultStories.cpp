// Saves that fail, through the real window: the notice, the edit area's text kept, and every file
// left byte for byte as it was.
#include <gtest/gtest.h>

#include "Story.h"
#include "support/Environment.h"
#include "support/Files.h"

using stories::Answer;

namespace {

const std::string kSaveFailed = "Błąd zapisu!";

// The notice that is up: its caption checked, dismissed; gives its text.
std::string DismissNotice(stories::User& user) {
  const stories::Box notice = user.WaitForBox();
  EXPECT_EQ(notice.caption, "Lumtex");
  user.Press(notice.window, Answer::OK);
  user.WaitUntilIdle();
  return notice.text;
}

}  // namespace

using SaveFaultTest = LumtexTest;

// Save tries the read-only file each time, and writes it once it may.
STORY(SaveFaultTest, SaveOntoAReadOnlyFileFailsEachTimeAndLeavesIt) {
  const auto file = folder / "read-only.txt";
  support::WriteBytes(file, "old");
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  user.ChooseFile("Open", file);
  user.WaitUntilIdle();
  user.TypeIntoEditArea(" new");
  const auto before = support::FolderContents(folder);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    user.Press(stories::Key::S, stories::kCtrl);
    EXPECT_EQ(DismissNotice(user), kSaveFailed);
    EXPECT_EQ(support::FolderContents(folder), before);
    EXPECT_EQ(user.EditAreaText(), "old new");
  }

  std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  user.Press(stories::Key::S, stories::kCtrl);
  user.WaitUntilIdle();
  EXPECT_TRUE(user.NoDialogIsOpen());
  EXPECT_EQ(support::ReadBytes(file), "old new");
}

// On a disk without room for the new file beside the old one, Save and Save As fail and leave
// the old file alone, with nothing beside it; Save As ties the document to the new name all the
// same, so that Save writes there once there is room.
STORY(SaveFaultTest, SaveAndSaveAsOntoAFullDiskKeepTheOldFile) {
  const auto fullDisk =
      support::FromEnvironment("LUMTEX_FULL_DISK", "LUMTEX_FULL_DISK_MISSING", "no full disk");
  if (!fullDisk.value)
    GTEST_SKIP() << fullDisk.whyMissing;
  const support::TempFolder disk(user.FromLinuxPath(*fullDisk.value));
  // 40000 of the disk's 64 KiB: a second copy of them beside the first cannot fit.
  std::string oldBytes;
  while (oldBytes.size() < 40000)
    oldBytes += "Ala ma kota, a kot ma Al\xea.\r\n";
  const auto oldFile = disk / "old.txt", copy = disk / "copy.txt";
  support::WriteBytes(oldFile, oldBytes);
  user.ChooseFile("Open", oldFile);
  user.WaitUntilIdle();
  user.TypeIntoEditArea("!");
  const auto before = support::FolderContents(disk.Path());

  user.Click("Save");
  EXPECT_EQ(DismissNotice(user), kSaveFailed);
  EXPECT_EQ(support::FolderContents(disk.Path()), before);
  user.ChooseFile("Save As...", copy);
  EXPECT_EQ(DismissNotice(user), kSaveFailed);
  EXPECT_EQ(support::FolderContents(disk.Path()), before);

  std::filesystem::remove(oldFile);
  user.Click("Save");
  user.WaitUntilIdle();
  EXPECT_TRUE(user.NoDialogIsOpen());
  EXPECT_EQ(support::ReadBytes(copy), oldBytes + "!");
}
