#pragma once

namespace velko {

// Qt aborts without a display. Unless the user chose a platform, take the X
// display and fall back to drawing off screen when it is missing or gone; with
// no display named at all, go off screen at once, without Qt's complaints about
// the missing one (a run from cron would mail them every time).
void ChooseDisplayPlatform();

// After the application object exists: true when nothing it draws can be seen.
bool DrawsOffScreen();

}  // namespace velko
