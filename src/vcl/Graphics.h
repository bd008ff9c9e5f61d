// Colours and fonts.
//
// What a backend provides: ColorToRGB, which resolves the system colours as its platform shows
// them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// A colour: an RGB value in the low three bytes (red lowest), or a system colour, marked by the
// high byte 0xFF with the system colour's index in the low byte.
using TColor = std::uint32_t;

constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor ColorFromRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return TColor{red} | TColor{green} << 8 | TColor{blue} << 16;
}

// Places and sizes on the screen, in pixels.
struct TPoint {
  int X, Y;
  bool operator==(const TPoint&) const = default;
};
struct TSize {
  int Width, Height;
  bool operator==(const TSize&) const = default;
};
struct TRect {
  int Left, Top, Width, Height;
};

// The plain RGB value of a colour, system colours resolved by the backend.
TColor ColorToRGB(TColor color);

// value * num / den, rounded to the nearest integer, halves away from zero.
int ScaleRounded(int value, int num, int den);

// The size in points of a font of `height` pixels (negative or positive) on a screen of `dpi`,
// rounded: the size a printout gives the font that the screen shows.
int FontPoints(int height, int dpi);

// The pixel height (negative, as in TFont) of a font of `height` pixels on a screen of `dpi`
// whose size in points is scaled by num / den: the points are scaled and rounded, then turned
// into pixels for the screen and rounded again.
int ScaledFontHeight(int height, int num, int den, int dpi);

// The character sets that fonts ask for, with the values Windows gives them.
enum class TFontCharset : std::uint8_t { Default = 1, EastEurope = 238 };

// A font description. Changing it notifies the control that shows it, which repaints at once.
class TFont {
 public:
  const std::string& Name() const { return name_; }
  int Height() const { return height_; }  // negative: character height in pixels
  TFontCharset Charset() const { return charset_; }
  TColor Color() const { return color_; }

  void SetName(std::string name) { Change(name_, std::move(name)); }
  void SetHeight(int height) { Change(height_, height); }
  void SetCharset(TFontCharset charset) { Change(charset_, charset); }
  void SetColor(TColor color) { Change(color_, color); }

  std::function<void()> OnChange;

 private:
  template <class T>
  void Change(T& field, T value) {
    if (field == value)
      return;
    field = std::move(value);
    if (OnChange)
      OnChange();
  }

  std::string name_ = "MS Sans Serif";
  int height_ = -11;
  TFontCharset charset_ = TFontCharset::Default;
  TColor color_ = clWindowText;
};
