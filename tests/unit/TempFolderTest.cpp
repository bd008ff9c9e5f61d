// The temporary folder of every kind of test goes with all it holds, whatever a test left
// read-only: on Windows that is the read-only attribute, which blocks removal.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Files.h"

TEST(TempFolder, GoesWithReadOnlyFilesAndFolders) {
  using std::filesystem::perms;
  std::filesystem::path path;
  {
    const support::TempFolder folder;
    path = folder.Path();
    const auto inner = folder / "read-only folder";
    std::filesystem::create_directory(inner);
    support::WriteBytes(inner / "read-only.txt", "inner");
    support::WriteBytes(folder / "read-only.txt", "outer");
    for (const auto& readOnly : {inner / "read-only.txt", folder / "read-only.txt", inner})
      std::filesystem::permissions(readOnly, perms::owner_read | perms::owner_exec);
    ASSERT_EQ(support::FolderContents(folder.Path()),
              (support::Contents{{"read-only folder", "(folder)"}, {"read-only.txt", "outer"}}));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}
