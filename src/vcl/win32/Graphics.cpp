// Colours on Win32.
#include "Graphics.h"

#include <windows.h>

TColor ColorToRGB(TColor color) {
  if ((color & 0xFF000000) == clSystemColor)
    return GetSysColor(static_cast<int>(color & 0xFF));
  return color;
}
