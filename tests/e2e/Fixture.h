// The fixture of most tests: a fresh Lumtex.exe in a fresh empty folder.
#pragma once

#include <gtest/gtest.h>

#include "Driver.h"

class LumtexTest : public testing::Test {
 protected:
  e2e::TempFolder folder;
  e2e::Lumtex app{folder.Path()};
};
