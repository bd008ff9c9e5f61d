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
