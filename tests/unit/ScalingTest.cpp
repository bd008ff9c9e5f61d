// The layout's scaling to a font whose text is taller or shorter than designed: bounds by their
// edges, and the edit area's font by its size in points.
#include <gtest/gtest.h>

#include "Controls.h"
#include "Graphics.h"

namespace {

TEST(Scaling, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(ScaleRounded(13, 16, 13), 16);
  EXPECT_EQ(ScaleRounded(1, 1, 2), 1);
  EXPECT_EQ(ScaleRounded(-1, 1, 2), -1);
  EXPECT_EQ(ScaleRounded(-11, 120, 96), -14);  // -13.75
  EXPECT_EQ(ScaleRounded(5, 3, 4), 4);         // 3.75
}

TEST(Scaling, BoundsFollowTheirScaledEdges) {
  TControl control(nullptr);
  control.Left = 368;
  control.Top = 0;
  control.Width = 75;
  control.Height = 25;
  control.ScaleBounds(16, 13);
  // 368 * 16 / 13 = 452.9, the right edge 443 * 16 / 13 = 545.2, the bottom 25 * 16 / 13 = 30.8.
  EXPECT_EQ(control.Left, 453);
  EXPECT_EQ(control.Width, 545 - 453);
  EXPECT_EQ(control.Height, 31);
}

// The edit area's -19 pixels at 96 dpi are 14 points; the points are scaled and rounded first,
// then turned into the screen's pixels.
TEST(Scaling, AFontScalesByItsPoints) {
  struct Case {
    int height, num, den, dpi, scaled;
  } const cases[] = {
      {-19, 13, 13, 96, -19},   // 14 pt
      {-19, 12, 13, 96, -17},   // 12.9 -> 13 pt -> 17.3 px (scaling the pixels gives 18)
      {-19, 15, 13, 96, -21},   // 16.2 -> 16 pt -> 21.3 px (scaling the pixels gives 22)
      {-24, 16, 13, 120, -28},  // 14 pt at 120 dpi; 17.2 -> 17 pt -> 28.3 px
      {-19, 11, 13, 96, -16},   // 11.8 -> 12 pt
      {-19, 16, 13, 120, -23},  // 11 pt at 120 dpi, 13.5 -> 14 pt -> 23.3 px
      {-19, 17, 13, 120, -23},  // 14.4 -> 14 pt (scaling the pixels gives 25)
      {-19, 17, 13, 144, -26},  // 9.5 -> 10 pt at 144 dpi, 13.1 -> 13 pt -> 26 px
      {-19, 19, 13, 144, -30},  // 14.6 -> 15 pt
      {-19, 26, 13, 192, -37},  // 7.1 -> 7 pt at 192 dpi, twice that -> 14 pt -> 37.3 px
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaledFontHeight(c.height, c.num, c.den, c.dpi), c.scaled)
        << c.num << "/" << c.den << " at " << c.dpi << " dpi";
}

}  // namespace
