// What the user types reaches the file as the bytes the edit area shows.
#include <gtest/gtest.h>

#include "Story.h"
#include "support/Files.h"

using BytesTest = LumtexTest;

// Text entering the edit area keeps to what the file can hold: a character that Windows-1250 has
// no byte for, a surrogate pair among them, shows as one "?" at once, and Save writes it so.
STORY(BytesTest, ACharacterTheFileCannotHoldShowsAndSavesAsAQuestionMark) {
  const auto file = folder / "typed.txt";
  user.Type("a中Ωb😀ł");
  EXPECT_EQ(user.EditAreaText(), "a??b?ł");
  user.ChooseFile("Save", file);
  user.WaitUntilIdle();
  EXPECT_EQ(support::ReadBytes(file), "a??b?\xB3");
}
