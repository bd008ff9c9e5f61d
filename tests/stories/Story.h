// STORY and STORY_P: a test told once, in tests/stories, and run by each test program that
// compiles it. The name is the test's name in every program. The program's own Fixture.h,
// found through its include path, provides the fixture LumtexTest with
//   void TellStory(stories::Story story);
// which runs the story against a fresh program in a fresh folder, its way: the Windows tests
// drive Lumtex.exe from the test's thread, the Qt tests run the program in their own process
// while the story acts from a thread of its own.
//
// A story's suite is LumtexTest or a class derived from it: `using DocumentTest = LumtexTest;`.
// Inside a STORY_P, the case is Suite::GetParam().
#pragma once

#include <gtest/gtest.h>

#include "Fixture.h"
#include "User.h"

#define LUMTEX_STORY(testMacro, Suite, Name)                                                    \
  static void Suite##_##Name##_Story(stories::User& user, const std::filesystem::path& folder); \
  testMacro(Suite, Name) {                                                                      \
    TellStory(Suite##_##Name##_Story);                                                          \
  }                                                                                             \
  static void Suite##_##Name##_Story([[maybe_unused]] stories::User& user,                      \
                                     [[maybe_unused]] const std::filesystem::path& folder)

#define STORY(Suite, Name) LUMTEX_STORY(TEST_F, Suite, Name)
#define STORY_P(Suite, Name) LUMTEX_STORY(TEST_P, Suite, Name)
