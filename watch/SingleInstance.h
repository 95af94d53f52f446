#pragma once

#include <string>

namespace velko {

// True when no other monitor of this user watches the same settings file.
// The lock lasts until the process ends, so a second start (autostart and a
// click in the menu) cannot start every backup twice. It lives in the user's
// private runtime folder: other users, with their own settings, each have
// their monitor, and none can hold another's lock.
bool TakeSingleInstanceLock(const std::string& settingsFile);

}  // namespace velko
