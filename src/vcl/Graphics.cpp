// Colours and fonts, free of any platform: rounded scaling, and a font's height in points.
#include "Graphics.h"

#include <cstdint>
#include <cstdlib>

namespace {
constexpr int kPointsPerInch = 72;
}  // namespace

int ScaleRounded(int value, int num, int den) {
  const std::int64_t product = std::int64_t{value} * num;
  const std::int64_t half = std::abs(std::int64_t{den}) / 2;
  const bool negative = (product < 0) != (den < 0);
  const std::int64_t magnitude = (std::abs(product) + half) / std::abs(std::int64_t{den});
  return static_cast<int>(negative ? -magnitude : magnitude);
}

int FontPoints(int height, int dpi) {
  return ScaleRounded(std::abs(height), kPointsPerInch, dpi);
}

int ScaledFontHeight(int height, int num, int den, int dpi) {
  const int points = ScaleRounded(FontPoints(height, dpi), num, den);
  return -ScaleRounded(points, dpi, kPointsPerInch);
}
