// The window's designed layout: each control's rectangle in the client area at 96 dpi.
#pragma once

#include "User.h"

namespace stories {

struct Placed {
  const char* control;  // as User::Click names it
  Rect rect;
};

// In tab order, from the edit area, which has the focus at the start.
inline constexpr Placed kDesignedLayout[] = {
    {kEditArea, {0, 32, 1072, 500}},  {"New", {0, 0, 75, 25}},
    {"Open", {80, 0, 75, 25}},        {"Save", {160, 0, 75, 25}},
    {"Save As...", {240, 0, 75, 25}}, {"BG Color", {368, 0, 75, 25}},
    {"Font Color", {440, 0, 75, 25}},
};

}  // namespace stories
