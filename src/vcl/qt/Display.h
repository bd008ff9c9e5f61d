// Which display the program shows its window on, found out before Qt starts: Qt ends the program
// from inside QApplication's constructor when the platform it tries cannot show a window.
#pragma once

#include <QString>

// The Qt platform to run on: "xcb" where an X server can be reached (XWayland on a Wayland
// desktop included), else "wayland" where the compositor that WAYLAND_DISPLAY names accepts a
// connection and Qt's Wayland plugin is installed. Empty where QT_QPA_PLATFORM names the platform
// and one it names can show the window: Qt then takes the user's choice. Throws an Exception
// saying why no window can show ("No display found: ...") otherwise.
QString ChooseDisplay();

// Whether the program runs on a Wayland compositor itself, not through XWayland.
bool OnNativeWayland();
