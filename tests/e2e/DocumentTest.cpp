// The document commands through the real buttons, dialogs and boxes, in the stories that only
// these tests tell; those that the Qt tests tell too are in tests/stories. Files that cannot be
// read or written: FaultTest.cpp.
#include <gtest/gtest.h>

#include "Driver.h"
#include "Fixture.h"

using DocumentTest = LumtexTest;

// A file with a second name (a hard link) keeps it: both names show the saved text.
TEST_F(DocumentTest, SaveOfAFileWithTwoNamesWritesBoth) {
  const auto file = folder / L"doc.txt", other = folder / L"other name.txt";
  support::WriteBytes(file, "old");
  ASSERT_TRUE(CreateHardLinkW(other.c_str(), file.c_str(), nullptr));
  app.ChooseFile(L"Open", file);
  app.WaitUntilIdle();
  TypeIntoMemo(L" new");
  app.User().Click(app.Button(L"Save"));
  EXPECT_TRUE(NoDialogIsOpen());
  EXPECT_EQ(support::FolderContents(folder.Path()),
            (support::Contents{{L"doc.txt", "old new"}, {L"other name.txt", "old new"}}));
}

class SaveKeepsModeTest : public LumtexTest, public testing::WithParamInterface<const char*> {};

// Under Wine a save over a file keeps its Linux mode, owner and group, as they were.
TEST_P(SaveKeepsModeTest, SaveOverAFileKeepsItsModeOwnerAndGroup) {
  const auto file = folder / L"doc.txt";
  support::WriteBytes(file, "old");
  const auto linux_file = e2e::LinuxPath(file);
  if (!linux_file)
    GTEST_SKIP() << "no Linux side: on Windows the save keeps the file's access list";
  const std::string mode = GetParam();
  const std::string identity = "stat -c '%a %U %G' '" + *linux_file + "'";
  const std::string before =
      e2e::LinuxCommandOutput("chmod " + mode + " '" + *linux_file + "' && " + identity).value();
  ASSERT_EQ(before.substr(0, mode.size() + 1), mode + " ") << before;
  app.ChooseFile(L"Open", file);
  app.WaitUntilIdle();
  TypeIntoMemo(L" new");
  app.User().Click(app.Button(L"Save"));
  EXPECT_TRUE(NoDialogIsOpen());
  EXPECT_EQ(support::ReadBytes(file), "old new");
  EXPECT_EQ(e2e::LinuxCommandOutput(identity).value(), before);
  EXPECT_EQ(support::FolderContents(folder.Path()), (support::Contents{{L"doc.txt", "old new"}}));
}

INSTANTIATE_TEST_SUITE_P(Modes, SaveKeepsModeTest, testing::Values("640", "600", "644", "755"),
                         [](const auto& test) { return std::string("Mode") + test.param; });
