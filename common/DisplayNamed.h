#pragma once

#include <string_view>

namespace velko {

// True when a display is named for the program to use: the user chose a Qt
// platform that draws on screen, or an X or Wayland display is set. Read from
// the environment alone, before any part of Qt is loaded.
bool DisplayNamed();

// The Qt platforms that draw nothing anybody can see.
bool IsOffScreenPlatform(std::string_view name);

}  // namespace velko
