#pragma once

namespace velko {

// True when a display is named for the program to use: the user chose a Qt
// platform that draws on screen, or an X or Wayland display is set.
bool DisplayNamed();

// Qt aborts without a display. Unless the user chose a platform, take the X
// display and fall back to drawing off screen when it is missing or gone; with
// no display named at all, go off screen at once, without Qt's complaints about
// the missing one (a run from cron would mail them every time).
void ChooseDisplayPlatform();

// After the application object exists: true when nothing it draws can be seen.
bool DrawsOffScreen();

}  // namespace velko
