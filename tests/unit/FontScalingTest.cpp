// The edit area's font when the layout scales to the screen: its point size on the screen is
// scaled by the ratio of the measured to the designed text height, then made pixels again.
#include <gtest/gtest.h>

#include "Graphics.h"

namespace {

TEST(ScaledFontHeight, ScalesThePointSizeOnTheScreenAndRoundsEachStep) {
  const struct {
    int height, num, den, dpi;
    int scaled;
  } cases[] = {
      {-19, 13, 13, 96, -19},   // 14 points stay 14: the height comes back unchanged
      {-19, 12, 13, 96, -17},   // 14 x 12/13 = 12.9 -> 13 points; the pixels x 12/13 give -18
      {-19, 15, 13, 96, -21},   // 14 x 15/13 = 16.2 -> 16 points; the pixels x 15/13 give -22
      {-19, 11, 13, 96, -16},   // 11.8 -> 12 points
      {-19, 16, 13, 120, -23},  // 11 points at 120 dpi, x 16/13 = 13.5 -> 14 points -> 23.3
      {-19, 17, 13, 120, -23},  // 14.4 -> 14 points; the pixels x 17/13 give -25
      {-19, 17, 13, 144, -26},  // 9.5 -> 10 points at 144 dpi, x 17/13 -> 13 points -> 26
      {-19, 19, 13, 144, -30},  // 14.6 -> 15 points
      {-19, 26, 13, 192, -37},  // 7.1 -> 7 points at 192 dpi, twice that -> 14 points -> 37.3
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScaledFontHeight(c.height, c.num, c.den, c.dpi), c.scaled)
        << c.height << " x " << c.num << "/" << c.den << " at " << c.dpi << " dpi";
  }
}

}  // namespace
