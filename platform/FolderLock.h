#pragma once

#include <string>

#include "UniqueFd.h"

namespace velko {

// An exclusive lock on a folder, held until the object goes: programs that
// read, merge and replace files in the same folder take turns. On a file
// system without locks the folder is used unlocked.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);

private:
    UniqueFd fd_;
};

}  // namespace velko
