#pragma once
// Locks that only their runner can take: files in a runtime folder that
// belongs to the user alone ($XDG_RUNTIME_DIR, else /run/user/<uid>, else a
// private folder of the user's in /tmp, or /run for root). A lock on a file
// that others can open (a folder everyone may read, a shared program file)
// would let any user hold it and stop the runner.

#include <chrono>
#include <string>

#include "UniqueFd.h"

namespace velko {

// How long a run waits for another process's lock before it gives up.
constexpr std::chrono::seconds kLockWait{30};

// The runner's private folder for lock files ("…/velkobackup/"), made 0700
// when missing, opened without following links and checked to be the user's
// own and closed to everyone else. A closed descriptor (errno set) when there
// is none.
UniqueFd OpenPrivateRuntimeFolder();

// Takes the exclusive lock named name (a file name) in that folder, waiting
// up to wait for a holder to let it go. A closed descriptor, errno set
// (EWOULDBLOCK when it stayed held), when it was not taken.
UniqueFd TakePrivateLock(const std::string& name, std::chrono::milliseconds wait);

}  // namespace velko
