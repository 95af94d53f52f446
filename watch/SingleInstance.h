#pragma once

namespace velko {

// True when no other monitor runs from the same program file. The lock lasts
// until the process ends, so a second start (autostart and a click in the menu)
// cannot start every backup twice.
bool TakeSingleInstanceLock();

}  // namespace velko
