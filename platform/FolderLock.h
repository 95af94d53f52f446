#pragma once

#include <string>

#include "UniqueFd.h"

namespace velko {

// An exclusive lock on a folder, held until the object goes: programs that
// read, merge and replace files in the same folder take turns. The lock is a
// file in the runner's private runtime folder, named after the folder's
// device and inode, so another user can neither open it nor hold it; and it
// is waited for at most kLockWait, so that nothing can hang a run.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);

    // False (with Error() telling why) when the lock could not be taken in time.
    bool Held() const { return fd_.Get() >= 0; }
    int Error() const { return error_; }

private:
    UniqueFd fd_;
    int error_ = 0;
};

}  // namespace velko
